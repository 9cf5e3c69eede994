#include "ui/ChooseDlg.h"

#include "columntree/AccessibleTable.h"
#include "lang/LangText.h"
#include "lang/ZemLanguage.h"
#include "settings/AppPref.h"
#include "skin/PictureFile.h"
#include "skin/SkinInfo.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"
#include "ui/SkinListTableSource.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

namespace {

constexpr int kListSize = 180;
constexpr int kBoxWidth = 240;
constexpr int kBoxHeight = 180;
constexpr int kButtonWidth = 65;

/// Title, column title and preview box caption; the English words where the language file
/// has none.
wxString Text(uint32_t id, const char* english) {
    const wxString text = LangString(id);
    return text.empty() ? wxString(english) : text;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CChooseDlg, wxDialog)
    EVT_LIST_ITEM_SELECTED(CChooseDlg::ID_SKIN_LIST, CChooseDlg::OnSelected)
    // The list takes Enter for itself (and a double click): both mean OK, as elsewhere in the dialog.
    EVT_LIST_ITEM_ACTIVATED(CChooseDlg::ID_SKIN_LIST, CChooseDlg::OnActivated)
    EVT_BUTTON(CChooseDlg::ID_CANCEL, CChooseDlg::OnCancel)
    EVT_BUTTON(CChooseDlg::ID_OK, CChooseDlg::OnOK)
    EVT_CLOSE(CChooseDlg::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

CChooseDlg::CChooseDlg(wxWindow* parent)
    : wxDialog(parent, 1, Text(kText_ChooseSkin, "Choose Skin"), wxDefaultPosition, wxSize(500, 500),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    CreateChildren();
}

CChooseDlg::~CChooseDlg() {
    m_accessibleTable.reset();
    if (m_list) m_list->Destroy();
    m_list = nullptr;
    g_skinMgr.Clear();
}

void CChooseDlg::CreateChildren() {
    m_list = new wxListCtrl(this, ID_SKIN_LIST, wxDefaultPosition, wxSize(kListSize, kListSize),
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->DeleteAllItems();
    m_accessibleSource = std::make_unique<CSkinListTableSource>(*this, *m_list);
    wxWindow* rows = CSkinListTableSource::RowsWindow(*m_list);
    m_accessibleTable = std::make_unique<CAccessibleTable>(rows, *m_accessibleSource);
    // What a reader is told changes with the rows, the selection and the focus. The table is
    // gone first when the chooser closes, while the list still reports.
    auto changed = [this](wxEvent& event) {
        if (m_accessibleTable) m_accessibleTable->Changed();
        event.Skip();
    };
    for (const auto type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED})
        m_list->Bind(type, changed);
    rows->Bind(wxEVT_SET_FOCUS, changed);
    rows->Bind(wxEVT_KILL_FOCUS, changed);
    // OK stands left of Cancel, and Tab goes the same way.
    m_ok = new wxButton(this, ID_OK, LangString(kText_Ok));
    m_cancel = new wxButton(this, ID_CANCEL, LangString(kText_Cancel));
    m_previewBox = new wxStaticBox(this, wxID_ANY, Text(kText_Preview, "Preview"));
    m_preview = new wxStaticBitmap(this, wxID_ANY, wxBitmap());
    SetEscapeId(ID_CANCEL);
    SetAffirmativeId(ID_OK);
    FillList();
    m_accessibleTable->Changed();
    PlaceChildren();
}

void CChooseDlg::FillList() {
    g_skinMgr.Clear();
    const unsigned count = g_skinMgr.LoadSkinList();
    m_startingSkin = g_skinMgr.GetSkinPath();
    m_startingStoredSkin = g_pref.GetString("last_skin", "Preferences", "");
    m_list->InsertColumn(0, Text(kText_ChooseSkin, "Choose Skin"), wxLIST_FORMAT_LEFT, kListSize - 1);
    long current = -1;
    for (unsigned index = 0; index < count; ++index) {
        auto skin = std::make_unique<CSkinInfo>();
        skin->SetLanguage(&g_language);
        skin->Load(g_skinMgr.GetSkinPath(static_cast<int>(index)));
        if (!skin->IsLoaded()) continue;
        const long row = m_list->InsertItem(m_list->GetItemCount(), ToWx(skin->GetName()));
        m_list->SetItemData(row, static_cast<long>(m_skins.size()));
        if (current < 0 && ToWx(skin->GetFolder()).CmpNoCase(ToWx(m_startingSkin)) == 0) current = row;
        m_skins.push_back(std::move(skin));
    }
    if (m_list->GetItemCount() == 0) return;
    if (current < 0) current = 0;
    m_filling = true;
    m_list->SetItemState(current, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(current);
    m_filling = false;
    LoadPreview(GetRowFolder(current));
}

std::string CChooseDlg::GetRowFolder(long row) const {
    if (row < 0 || row >= m_list->GetItemCount()) return std::string();
    const auto index = static_cast<size_t>(m_list->GetItemData(row));
    return index < m_skins.size() ? m_skins[index]->GetFolder() : std::string();
}

void CChooseDlg::LoadPreview(const std::string& folder) {
    // A skin without a preview shows none; that is not worth a message.
    wxBitmap picture;
    if (!folder.empty()) picture = LoadSkinBitmap(folder + "/preview.gif", wxBITMAP_TYPE_GIF, GetContentScaleFactor());
    m_preview->SetBitmap(picture.IsOk() ? picture : wxBitmap());
}

void CChooseDlg::PlaceChildren() {
    // The chooser is laid out for its client area: the list and the preview box side by side,
    // the buttons centred under the preview.
    const int clientWidth = 480;
    m_list->SetSize(2 * m_marginX, m_marginY, kListSize, kListSize);
    m_list->SetColumnWidth(0, kListSize - 1);
    const int boxX = clientWidth - 2 * m_marginX - kBoxWidth;
    m_previewBox->SetSize(boxX, m_marginY, kBoxWidth, kBoxHeight);
    // Logical: on a scaled display the control hands out its picture at the display's scale.
    const wxSize picture = m_preview->GetBitmap().IsOk() ? m_preview->GetBitmap().GetLogicalSize() : wxSize(0, 0);
    const int pictureX = boxX + (kBoxWidth - picture.x) / 2;
    const int pictureY = m_marginY + (kBoxHeight - picture.y) / 2 + 5;
    m_preview->SetSize(pictureX, pictureY, picture.x, picture.y);

    const int buttonHeight = std::max(m_ok->GetBestSize().y, m_cancel->GetBestSize().y);
    const int buttonWidth = std::max({kButtonWidth, m_ok->GetBestSize().x, m_cancel->GetBestSize().x});
    const int buttonsY = 2 * m_marginY + kBoxHeight;
    const int centre = boxX + kBoxWidth / 2;
    const int okX = centre - 5 - buttonWidth;
    m_ok->SetSize(okX, buttonsY, buttonWidth, buttonHeight);
    m_cancel->SetSize(okX + buttonWidth + 10, buttonsY, buttonWidth, buttonHeight);
    SetClientSize(clientWidth, buttonsY + buttonHeight + m_marginY);
    CentreOnScreen();
}

void CChooseDlg::SelectRow(long row) {
    if (row < 0 || row >= m_list->GetItemCount()) return;
    m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The native list reports the change itself; a list that does not gets it reported here.
    if (m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == row &&
        GetRowFolder(row) != g_skinMgr.GetSkinPath()) {
        wxListEvent event(wxEVT_LIST_ITEM_SELECTED, ID_SKIN_LIST);
        event.m_itemIndex = row;
        OnSelected(event);
    }
}

void CChooseDlg::OnSelected(wxListEvent& event) {
    if (m_filling) return;
    const std::string folder = GetRowFolder(event.GetIndex());
    if (folder.empty()) return;
    LoadPreview(folder);
    PlaceChildren();
    ApplySkin();
}

bool CChooseDlg::ApplySkin() {
    const std::string folder = GetRowFolder(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    if (folder.empty()) return false;
    g_pref.PutString("last_skin", folder, "Preferences");
    g_skinMgr.LoadSkin(folder);
    return true;
}

void CChooseDlg::Cancel() {
    if (!m_startingSkin.empty() && g_skinMgr.GetSkinPath() != m_startingSkin) g_skinMgr.LoadSkin(m_startingSkin);
    // Each row chosen was stored at once; cancelling takes those choices back for the next start
    // too. An empty value reads as the default skin, as a missing one does.
    if (g_pref.GetString("last_skin", "Preferences", "") != m_startingStoredSkin)
        g_pref.PutString("last_skin", m_startingStoredSkin, "Preferences");
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void CChooseDlg::OnOK(wxCommandEvent&) {
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

void CChooseDlg::OnActivated(wxListEvent&) {
    wxCommandEvent ok(wxEVT_BUTTON, ID_OK);
    OnOK(ok);
}

void CChooseDlg::OnCancel(wxCommandEvent&) { Cancel(); }

void CChooseDlg::OnClose(wxCloseEvent&) { Cancel(); }
