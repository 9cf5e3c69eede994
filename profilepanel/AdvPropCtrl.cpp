/*
 * Lays out an option grid above a comment box whose height is twelve times its header height, and
 * lets the user move the boundary by dragging the box's header bar. Mouse events on the panel
 * drive the drag: pressing on the bar captures the mouse, each later event asks
 * ComputeBoundaryDrag for new heights, and releasing or losing capture ends it. Selecting a grid
 * row starts its editor and shows the row's help text in the comment box. Language and skin
 * changes rebuild the font, texts and layout.
 */
#include "profilepanel/AdvPropCtrl.h"

#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/DRMItemData.h"
#include "profile/OptionGridRules.h"
#include "profilepanel/CommentCtrl.h"
#include "profilepanel/DRMListCtrl.h"
#include "lang/LangText.h"
#include "skin/Accessible.h"
#include "skin/SkinColour.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"

#include <algorithm>

namespace {

/// Expand buttons, no connecting lines, lines between rows, a hidden root, editable labels and
/// full-row highlighting; one row selected at a time.
constexpr long GRID_STYLE =
    wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_ROW_LINES | wxTR_HIDE_ROOT | wxTR_EDIT_LABELS | wxTR_FULL_ROW_HIGHLIGHT;

/// A column's title in the language in use; the English word where the language has none.
std::string ColumnTitle(uint32_t id, const char* english) {
    const std::string title = g_language.GetString(id);
    return title.empty() ? english : title;
}

}  // namespace

CAdvPropCtrl::CAdvPropCtrl(wxWindow* parent)
    : wxPanel(parent, ID_PANEL, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL) {
    CreateChildren();
    PlaceChildren();
    Bind(wxEVT_SIZE, &CAdvPropCtrl::OnSize, this);
    // While the mouse is captured during a drag, these events reach the panel even over the grid.
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
          wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
          wxEVT_MOUSEWHEEL}) {
        Bind(type, &CAdvPropCtrl::OnMouse, this);
    }
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CAdvPropCtrl::OnCaptureLost, this);
    // Bound to the grid's id, so only the grid's selection and activation events arrive here.
    Bind(wxEVT_COLUMNTREE_SEL_CHANGED, &CAdvPropCtrl::OnTreeItemChanged, this, CDRMListCtrl::ID_GRID);
    Bind(wxEVT_COLUMNTREE_ITEM_ACTIVATED, &CAdvPropCtrl::OnTreeItemActivated, this, CDRMListCtrl::ID_GRID);
}

void CAdvPropCtrl::CreateChildren() {
    m_grid = new CDRMListCtrl(this, CDRMListCtrl::ID_GRID, GRID_STYLE);
    InitListCtrl(m_grid);
    ApplyFont();
    m_comment = new wxCommentCtrl(this);
    // With header height 10, PlaceChildren gives the comment box 120 pixels.
    m_comment->SetHeaderHeight(10);
}

void CAdvPropCtrl::InitListCtrl(CDRMListCtrl* grid) {
    grid->AddColumn(ColumnTitle(kText_NameColumn, "name"), 110, wxALIGN_LEFT, false);
    grid->AddColumn(ColumnTitle(kText_ValueColumn, "value"), 90, wxALIGN_LEFT, true);
    grid->SetAccessibleName(g_language.GetString(kText_OptionGridTable));
    // The root is hidden by wxTR_HIDE_ROOT, so its empty label never shows.
    grid->AddRoot("");
    grid->ExpandAll();
}

void CAdvPropCtrl::ApplyFont() {
    // Japanese gets 10 points, every other language 11; the weight comes from the current skin.
    const int points = g_language.GetLangCode() == "jpn" ? 10 : 11;
    wxFont font(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    font.SetNumericWeight(SkinTextWeight(CSkinInfo(g_skinMgr.GetSkinPath())));
    m_grid->SetFont(font);
}

void CAdvPropCtrl::PlaceChildren() {
    // Returns until CreateChildren has made the comment box.
    if (!m_comment) return;
    const wxSize client = GetClientSize();
    // For a client 400 high with header height 10, the grid gets 280 and the comment box sits at y
    // 280 with height 120.
    const int commentHeight = 12 * m_comment->GetHeaderHeight();
    // Before the panel has its size the grid gets none, never a negative one.
    m_grid->SetSize(m_grid->GetPosition().x, m_grid->GetPosition().y, client.x, std::max(0, client.y - commentHeight));
    m_comment->SetSize(0, client.y - commentHeight, client.x, commentHeight);
    Refresh();
}

void CAdvPropCtrl::SetProfile(CProfile* profile) { m_grid->SetDummyProfile(profile); }

void CAdvPropCtrl::RefreshProfileList(const ProfileList& list) { m_grid->RefreshProfileList(list); }

void CAdvPropCtrl::LoadSkin(const std::string& skinFolder) {
    ApplyFont();
    m_grid->ReloadSkin();
    m_comment->LoadSkin(skinFolder);
    PlaceChildren();
}

void CAdvPropCtrl::RefreshLanguage() {
    ApplyFont();
    m_grid->SetColumnText(0, ColumnTitle(kText_NameColumn, "name"));
    m_grid->SetColumnText(1, ColumnTitle(kText_ValueColumn, "value"));
    m_grid->SetAccessibleName(g_language.GetString(kText_OptionGridTable));
    // The empty list redraws the profile shown last, so its rows take the new language's text.
    m_grid->RefreshProfileList(ProfileList());
    m_comment->RefreshLanguage();
    NameForReaders(m_comment, LangString(kText_OptionHelpName));
}

void CAdvPropCtrl::SetEditLock(bool locked) { m_grid->SetEditLock(locked); }

bool CAdvPropCtrl::IsEditLocked() const { return m_grid->IsEditLocked(); }

void CAdvPropCtrl::SetTrimListener(wxEvtHandler* listener) { m_grid->SetTrimListener(listener); }

void CAdvPropCtrl::OnSize(wxSizeEvent& event) {
    // Skipped so the default size handling still runs.
    event.Skip();
    PlaceChildren();
}

void CAdvPropCtrl::OnMouse(wxMouseEvent& event) {
    const wxRect bar = m_comment->GetHeaderRect();
    const bool overBar = bar.Contains(event.GetPosition());
    if (overBar)
        SetCursor(wxCursor(wxCURSOR_SIZENS));
    else if (!m_dragging)
        SetCursor(wxNullCursor);
    // The comment box shows the resize cursor too, since the bar is drawn on it.
    m_comment->SetCursor(overBar || m_dragging ? wxCursor(wxCURSOR_SIZENS) : wxNullCursor);

    if (event.LeftDown() && overBar && !m_dragging) {
        m_dragging = true;
        // The drag is measured from the bar's top as it stood when pressed.
        m_dragStart = bar.y;
        // Held until the button goes up, so that the drag goes on over the grid.
        if (!HasCapture()) CaptureMouse();
        return;
    }
    if (event.LeftUp() && m_dragging) {
        EndDrag();
        return;
    }
    // Any other event while dragging, motion or wheel alike, moves the boundary to the pointer's
    // y.
    if (!m_dragging) return;
    int gridHeight = 0, commentHeight = 0;
    const wxSize grid = m_grid->GetSize();
    const wxSize comment = m_comment->GetSize();
    // When it refuses, both sizes stay as they are.
    if (!ComputeBoundaryDrag(event.GetY(), m_dragStart, grid.y, comment.y, m_comment->GetHeaderHeight(), gridHeight,
                             commentHeight)) {
        return;
    }
    // The grid keeps its width and is assumed to start at the top, so the comment box goes right
    // below it.
    m_grid->SetSize(grid.x, gridHeight);
    m_comment->SetSize(0, gridHeight, comment.x, commentHeight);
    // The next event measures from the new boundary, not the drag's start.
    m_dragStart = gridHeight;
}

void CAdvPropCtrl::EndDrag() {
    m_dragging = false;
    m_dragStart = 0;
    // Released only when held, since a lost capture has already reset the drag.
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxNullCursor);
    m_comment->SetCursor(wxNullCursor);
}

// Capture is already gone here, so only the drag state is reset; cursors stay until the next mouse
// event.
void CAdvPropCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_dragging = false;
    m_dragStart = 0;
}

void CAdvPropCtrl::OnTreeItemChanged(CColumnTreeEvent& event) {
    const CColumnTreeItem row = event.GetItem();
    // Called before the validity check, so OnBeginEdit also sees an invalid row.
    m_grid->OnBeginEdit(row);
    if (!row.IsOk()) return;
    // Rows without wxDRMItemData leave the previous comment showing.
    if (const auto* data = dynamic_cast<wxDRMItemData*>(m_grid->GetItemData(row))) {
        m_comment->SetComment(m_grid->GetItemText(row, 0), data->GetComment());
    }
}

void CAdvPropCtrl::OnTreeItemActivated(CColumnTreeEvent& event) {
    // Falls back to the current selection when the event carries no valid item.
    const CColumnTreeItem row = event.GetItem().IsOk() ? event.GetItem() : m_grid->GetSelection();
    m_grid->OnBeginEdit(row);
}
