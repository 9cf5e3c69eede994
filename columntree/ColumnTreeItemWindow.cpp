/*
 * Draws a column tree's rows and turns mouse and keyboard input into changes to the owner's model
 * and into the owner's events. The owner holds the model, columns, colours, images and row height,
 * and this window reads them directly. It paints only the rows that meet the update region,
 * through the owner's DrawRow. User actions go to the model's ClickItem, NavigateTo, Expand,
 * Collapse and SelectAll; each is followed by a Refresh, and SEL_CHANGED is sent only when the
 * model reports that the selection changed. The scroll range is recomputed lazily: RowsChanged
 * marks it stale, and UpdateLayout applies it when idle or before scrolling to a row. Each Refresh
 * also tells the accessible table, when there is one, that its content changed.
 */
#include "columntree/ColumnTreeItemWindow.h"

#include "columntree/AccessibleTable.h"
#include "columntree/ColumnTreeCtrl.h"
#include "columntree/ColumnTreeHeader.h"
#include "text/WxText.h"

#include <wx/dcbuffer.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

/// Space between a cell's edges and its text.
constexpr int kCellPadding = 4;
/// Sideways scrolling step, in pixels.
constexpr int kHorizontalStep = 10;
/// The selection of the Mac drawing style stops this far from the row's right edge.
constexpr int kMacSelectionInset = 10;

}  // namespace

CColumnTreeItemWindow::CColumnTreeItemWindow(CColumnTreeCtrl* owner)
    : wxScrolledCanvas(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxBORDER_NONE | wxWANTS_CHARS | wxHSCROLL | wxVSCROLL),
      m_owner(owner) {
    // OnPaint clears with the background colour itself, so no separate erase is needed.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    // Arrows and paging are handled in OnKeyDown, which moves the current item and scrolls only as
    // far as needed. The canvas's own keyboard scrolling would move the view without moving the
    // current item.
    DisableKeyboardScrolling();
    Bind(wxEVT_PAINT, &CColumnTreeItemWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CColumnTreeItemWindow::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CColumnTreeItemWindow::OnLeftDoubleClick, this);
    Bind(wxEVT_RIGHT_DOWN, &CColumnTreeItemWindow::OnRightDown, this);
    Bind(wxEVT_KEY_DOWN, &CColumnTreeItemWindow::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CColumnTreeItemWindow::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &CColumnTreeItemWindow::OnFocusChange, this);
}

// --- Layout and scrolling ---

void CColumnTreeItemWindow::RowsChanged() {
    // Many rows are often added in a row: the scroll range is computed once, when idle.
    m_layoutStale = true;
    Refresh();
}

void CColumnTreeItemWindow::UpdateLayout() {
    if (!m_layoutStale) return;
    m_layoutStale = false;
    const int rowHeight = m_owner->m_rowHeight;
    // The vertical scroll unit is one row, so the y of the view start counts rows; ScrollToRow and
    // RowsPerPage depend on this.
    SetScrollRate(kHorizontalStep, rowHeight);
    // Example: 250 visible rows of 20 pixels give a virtual height of 5000.
    SetVirtualSize(m_owner->GetColumnsWidth(), static_cast<int>(m_owner->m_model.GetRowCount()) * rowHeight);
}

void CColumnTreeItemWindow::Refresh(bool eraseBackground, const wxRect* rect) {
    wxScrolledCanvas::Refresh(eraseBackground, rect);
    if (m_accessibleTable) m_accessibleTable->Changed();
}

void CColumnTreeItemWindow::OnInternalIdle() {
    UpdateLayout();
    wxScrolledCanvas::OnInternalIdle();
}

void CColumnTreeItemWindow::ScrollWindow(int dx, int dy, const wxRect* rect) {
    wxScrolledCanvas::ScrollWindow(dx, dy, rect);
    // The header has no scroll position of its own, so it is repainted on sideways scrolls to
    // follow ScrollOffset.
    if (dx != 0) m_owner->m_header->Refresh();
}

// The result is at least 1, so paging still moves and ScrollToRow still scrolls when the window is
// shorter than one row.
int CColumnTreeItemWindow::RowsPerPage() const { return std::max(1, GetClientSize().y / m_owner->m_rowHeight); }

void CColumnTreeItemWindow::ScrollToRow(int row) {
    // A negative row, such as that of an item with no visible row, is ignored.
    if (row < 0) return;
    // The layout is applied first so the range includes rows just added; otherwise Scroll could be
    // held to the old range.
    UpdateLayout();
    int firstColumn = 0;
    int firstRow = 0;
    GetViewStart(&firstColumn, &firstRow);
    const int page = RowsPerPage();
    // Example: with the view starting at row 10 and a page of 15, rows 10 to 24 show. Row 30
    // scrolls the view to 16, so that it becomes the last row shown, while row 12 causes no
    // scroll.
    if (row < firstRow) {
        Scroll(-1, row);
    } else if (row >= firstRow + page) {
        Scroll(-1, row - page + 1);
    }
}

// --- Painting ---

int CColumnTreeItemWindow::IndentWidth() const {
    int width = 0;
    int height = 0;
    wxImageList* buttons = m_owner->m_buttonImages;
    // Custom buttons need four images, as DrawButton indexes them, and the indent is the image
    // width plus 8. Otherwise the indent is the theme's expander width plus 6. Either way it is at
    // least 16.
    if (buttons && buttons->GetImageCount() >= 4 && buttons->GetSize(0, width, height)) return std::max(16, width + 8);
    return std::max(16, wxRendererNative::Get().GetExpanderSize(const_cast<CColumnTreeItemWindow*>(this)).x + 6);
}

bool CColumnTreeItemWindow::HasButtons() const { return m_owner->HasFlag(wxTR_HAS_BUTTONS); }

void CColumnTreeItemWindow::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // Shifts the origin so rows are drawn at their unscrolled positions.
    PrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());

    const CColumnTreeModel& model = m_owner->m_model;
    const int rowHeight = m_owner->m_rowHeight;
    const int rowCount = static_cast<int>(model.GetRowCount());
    const wxRect update = GetUpdateRegion().GetBox();
    const int top = CalcUnscrolledPosition(update.GetTopLeft()).y;
    const int bottom = top + update.height;
    // Rows are at least as wide as the client area, so selections and row lines reach the right
    // edge when the columns are narrower.
    const int rowWidth = std::max(m_owner->GetColumnsWidth(), GetClientSize().x);
    // Example: rows 20 high and an update area starting at 45 with height 50 give rows 2 to 4.
    // With no rows lastRow is -1, and nothing is drawn.
    const int lastRow = std::min(rowCount - 1, (bottom - 1) / rowHeight);
    for (int row = std::max(0, top / rowHeight); row <= lastRow; ++row)
        m_owner->DrawRow(dc, model.GetRowItem(static_cast<size_t>(row)),
                         wxRect(0, row * rowHeight, rowWidth, rowHeight));
    // Drawn after the rows so it lies on top of them.
    DrawFocusIndicator(dc);
}

wxRect CColumnTreeItemWindow::GetFocusIndicatorRect() const {
    // An empty rectangle means no indicator; DrawFocusIndicator skips it.
    if (!HasFocus()) return wxRect();
    const CColumnTreeModel& model = m_owner->m_model;
    const wxSize client = GetClientSize();
    // With no rows, the whole visible area is framed, in unscrolled coordinates to match the
    // prepared DC.
    if (model.GetRowCount() == 0) return wxRect(CalcUnscrolledPosition(wxPoint(0, 0)), client);
    // Without a current row the arrows start at the first one, which therefore shows the focus.
    const int row = std::max(0, model.GetItemRow(model.GetCurrentItem()));
    const int rowHeight = m_owner->m_rowHeight;
    // Around the selection's own area, which stops short of the right edge in the Mac style.
    const int width =
        std::max(m_owner->GetColumnsWidth(), client.x) - (m_owner->m_macDrawingStyle ? kMacSelectionInset : 0);
    return wxRect(0, row * rowHeight, width, rowHeight);
}

void CColumnTreeItemWindow::DrawFocusIndicator(wxDC& dc) {
    const wxRect rect = GetFocusIndicatorRect();
    if (rect.IsEmpty()) return;
    // In the row's own text colour, which every skin sets apart from the row's background.
    const CColumnTreeModel& model = m_owner->m_model;
    const CColumnTreeItem current = model.GetCurrentItem();
    // A current item with no row is framed at row 0 by GetFocusIndicatorRect, so its own selection
    // state does not choose the colour.
    const bool selected = current.IsOk() && model.IsSelected(current) && model.GetItemRow(current) >= 0;
    const CColumnTreeCtrl::Colours& colours = m_owner->m_colours;
    const wxColour& set = selected ? colours.selectionText : colours.text;
    const wxColour colour =
        set.IsOk() ? set
                   : wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXTEXT);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SHORT_DASH));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

void CColumnTreeItemWindow::PaintRow(wxDC& dc, const CColumnTreeItem& item, const wxRect& rowRect) {
    const CColumnTreeModel& model = m_owner->m_model;
    wxRendererNative& renderer = wxRendererNative::Get();
    const bool selected = model.IsSelected(item);
    const bool focused = HasFocus();
    const bool mac = m_owner->m_macDrawingStyle;

    wxRect backgroundRect = rowRect;
    // In the Mac style, the selection and backgrounds stop short of the right edge, as the focus
    // frame does.
    if (mac) backgroundRect.width -= kMacSelectionInset;
    const CColumnTreeCtrl::Colours& colours = m_owner->m_colours;
    // With a skin's selection colour, an unfocused selection is shifted toward the background:
    // darkened to 80 on a dark background and lightened to 115 on a light one.
    if (selected && colours.selection.IsOk()) {
        // Without the focus the selection stays visible, a little dimmer.
        const wxColour fill =
            focused ? colours.selection
                    : colours.selection.ChangeLightness(GetBackgroundColour().GetLuminance() < 0.5 ? 80 : 115);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(backgroundRect);
    } else if (selected) {
        renderer.DrawItemSelectionRect(this, dc, backgroundRect,
                                       focused ? wxCONTROL_SELECTED | wxCONTROL_FOCUSED : int(wxCONTROL_SELECTED));
    } else if (!mac) {
        const wxColour own = m_owner->GetItemBackgroundColour(item);
        if (own.IsOk()) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(own));
            dc.DrawRectangle(backgroundRect);
        }
    }
    if (m_owner->HasFlag(wxTR_ROW_LINES)) {
        dc.SetPen(wxPen(GetBackgroundColour().ChangeLightness(88)));
        // The line is drawn on the row's last pixel row. GetRight() + 1 is used because DrawLine
        // leaves out its end point.
        dc.DrawLine(rowRect.GetLeft(), rowRect.GetBottom(), rowRect.GetRight() + 1, rowRect.GetBottom());
    }

    const wxColour& setText = selected ? colours.selectionText : colours.text;
    dc.SetTextForeground(
        setText.IsOk() ? setText
                       : wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXTEXT));
    int x = rowRect.x;
    for (size_t column = 0; column < m_owner->m_columns.size(); ++column) {
        const CColumnTreeCtrl::Column& info = m_owner->m_columns[column];
        int left = x + kCellPadding;
        // The first column has no left padding before its indent. Space for the button is kept
        // even for items without children, so text lines up across each level. Example: indent 20
        // at level 2 puts the button at 40 to 60 and the text at 64.
        if (column == 0) {
            const int indent = IndentWidth();
            left = x + model.GetItemLevel(item) * indent;
            if (HasButtons()) {
                if (model.ItemHasChildren(item))
                    DrawButton(dc, item, wxRect(left, rowRect.y, indent, rowRect.height), selected);
                left += indent;
            }
            left += kCellPadding;
        }
        const std::string& text = model.GetItemText(item, column);
        if (!text.empty()) DrawCellText(dc, ToWx(text), left, x + info.width - kCellPadding, rowRect.y, info.alignment);
        x += info.width;
    }

    wxImageList* images = m_owner->m_images;
    // The marker is drawn over the left edge of the row, vertically centred. It appears only when
    // the item's flag is not -1 and the list holds the marker index.
    if (model.GetItemImageFlag(item) != -1 && images && images->GetImageCount() > CColumnTreeCtrl::MARKER_IMAGE) {
        int width = 0;
        int height = 0;
        images->GetSize(CColumnTreeCtrl::MARKER_IMAGE, width, height);
        images->Draw(CColumnTreeCtrl::MARKER_IMAGE, dc, rowRect.x, rowRect.y + (rowRect.height - height) / 2,
                     wxIMAGELIST_DRAW_TRANSPARENT);
    }
}

void CColumnTreeItemWindow::DrawButton(wxDC& dc, const CColumnTreeItem& item, const wxRect& area, bool selected) {
    const bool expanded = m_owner->m_model.IsExpanded(item);
    wxImageList* buttons = m_owner->m_buttonImages;
    if (buttons && buttons->GetImageCount() >= 4) {
        // The images go in the order collapsed, collapsed selected, expanded and expanded
        // selected.
        const int index = (expanded ? 2 : 0) + (selected ? 1 : 0);
        int width = 0;
        int height = 0;
        buttons->GetSize(index, width, height);
        buttons->Draw(index, dc, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2,
                      wxIMAGELIST_DRAW_TRANSPARENT);
        return;
    }
    wxRendererNative& renderer = wxRendererNative::Get();
    const wxSize size = renderer.GetExpanderSize(this);
    const wxRect button(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2, size.x, size.y);
    renderer.DrawTreeItemButton(this, dc, button, expanded ? int(wxCONTROL_EXPANDED) : 0);
}

void CColumnTreeItemWindow::DrawCellText(wxDC& dc, const wxString& text, int left, int right, int top, int alignment) {
    const int available = right - left;
    // A column too narrow for its padding shows no text.
    if (available <= 0) return;
    const wxString shown = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, available, wxELLIPSIZE_FLAGS_NONE);
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetTextExtent(shown, &width, &height);
    int x = left;
    // Other alignments draw from the left. The clip below holds back text still too wide after
    // ellipsizing.
    if (alignment & wxALIGN_RIGHT) {
        x = right - width;
    } else if (alignment & wxALIGN_CENTRE_HORIZONTAL) {
        x = left + (available - width) / 2;
    }
    wxDCClipper clip(dc, wxRect(left, top, available, m_owner->m_rowHeight));
    dc.DrawText(shown, x, top + (m_owner->m_rowHeight - height) / 2);
}

// --- Mouse ---

bool CColumnTreeItemWindow::IsOnButton(const CColumnTreeItem& item, const wxPoint& point) const {
    // Mirrors the layout in PaintRow: the button is one indent wide at level times indent, limited
    // to the first column. The point is in client coordinates, so it is unscrolled first.
    if (!HasButtons() || !m_owner->m_model.ItemHasChildren(item)) return false;
    const int indent = IndentWidth();
    const int left = m_owner->m_model.GetItemLevel(item) * indent;
    const int x = CalcUnscrolledPosition(point).x;
    return x >= left && x < left + indent && x < m_owner->GetColumnWidth(0);
}

void CColumnTreeItemWindow::SelectionChangedByUser(bool changed, const CColumnTreeItem& item, int column,
                                                   const wxPoint& point) {
    // The current item may have moved even when the selection did not.
    Refresh();
    if (changed) m_owner->SendEvent(wxEVT_COLUMNTREE_SEL_CHANGED, item, column, point);
}

void CColumnTreeItemWindow::ToggleExpanded(const CColumnTreeItem& item) {
    CColumnTreeModel& model = m_owner->m_model;
    // Only Collapse returns whether the selection changed, and only then is SEL_CHANGED sent;
    // expanding sends nothing.
    if (model.IsExpanded(item)) {
        const bool changed = model.Collapse(item);
        m_owner->RowsChanged();
        SelectionChangedByUser(changed, item, 0, wxDefaultPosition);
    } else {
        model.Expand(item);
        m_owner->RowsChanged();
    }
}

void CColumnTreeItemWindow::OnLeftDown(wxMouseEvent& event) {
    // The focus moves first, so the selection is drawn in its focused look.
    SetFocus();
    int column = -1;
    const wxPoint point = event.GetPosition();
    const CColumnTreeItem item = m_owner->HitTest(point, &column);
    CColumnTreeModel& model = m_owner->m_model;
    if (!item.IsOk()) {
        // A plain click on empty space clears the selection, as in file lists.
        if (!event.CmdDown() && !event.ShiftDown()) SelectionChangedByUser(model.UnselectAll(), item, column, point);
        return;
    }
    // A click on a button toggles the item and does not pass the click to the model.
    if (IsOnButton(item, point)) {
        ToggleExpanded(item);
        return;
    }
    const bool changed = model.ClickItem(item, event.CmdDown(), event.ShiftDown());
    // Brings a partly shown clicked row fully into view.
    ScrollToRow(model.GetItemRow(item));
    SelectionChangedByUser(changed, item, column, point);
}

void CColumnTreeItemWindow::OnLeftDoubleClick(wxMouseEvent& event) {
    int column = -1;
    const wxPoint point = event.GetPosition();
    const CColumnTreeItem item = m_owner->HitTest(point, &column);
    // A double click on empty space does nothing.
    if (!item.IsOk()) return;
    if (IsOnButton(item, point)) {
        ToggleExpanded(item);
        return;
    }
    m_owner->SendEvent(wxEVT_COLUMNTREE_ITEM_ACTIVATED, item, column, point);
}

void CColumnTreeItemWindow::OnRightDown(wxMouseEvent& event) {
    SetFocus();
    int column = -1;
    const wxPoint point = event.GetPosition();
    const CColumnTreeItem item = m_owner->HitTest(point, &column);
    // A right click on an unselected item selects it with a plain click first. On an already
    // selected item, the selection is kept so the menu acts on all of it.
    if (item.IsOk() && !m_owner->m_model.IsSelected(item))
        SelectionChangedByUser(m_owner->m_model.ClickItem(item, false, false), item, column, point);
    // The menu event is sent even over empty space, with an invalid item.
    m_owner->SendEvent(wxEVT_COLUMNTREE_ITEM_MENU, item, column, point);
}

// --- Keyboard ---

void CColumnTreeItemWindow::MoveToRow(int row, const wxKeyEvent& event) {
    // Callers pass only rows from 0 to the last one; each checks rowCount first.
    const CColumnTreeItem item = m_owner->m_model.GetRowItem(static_cast<size_t>(row));
    const bool changed = m_owner->m_model.NavigateTo(item, event.CmdDown(), event.ShiftDown());
    ScrollToRow(row);
    SelectionChangedByUser(changed, item, -1, wxDefaultPosition);
}

void CColumnTreeItemWindow::OnKeyDown(wxKeyEvent& event) {
    CColumnTreeModel& model = m_owner->m_model;
    const int rowCount = static_cast<int>(model.GetRowCount());
    const CColumnTreeItem current = model.GetCurrentItem();
    const int currentRow = model.GetItemRow(current);
    const int lastRow = rowCount - 1;

    switch (event.GetKeyCode()) {
    case WXK_TAB:
        // Tab moves the focus between controls; a key that is not used as navigation is passed on.
        if (!HandleAsNavigationKey(event)) event.Skip();
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        // With no current row, Up and Down both go to the first row.
        if (rowCount > 0) MoveToRow(currentRow < 0 ? 0 : std::max(0, currentRow - 1), event);
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        if (rowCount > 0) MoveToRow(currentRow < 0 ? 0 : std::min(lastRow, currentRow + 1), event);
        return;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        if (rowCount > 0) MoveToRow(0, event);
        return;
    case WXK_END:
    case WXK_NUMPAD_END:
        if (rowCount > 0) MoveToRow(lastRow, event);
        return;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        // A page moves one row less than a page, so one row stays in view. Example: a 10-row page
        // from row 25 goes to 16.
        if (rowCount > 0) MoveToRow(std::max(0, currentRow - (RowsPerPage() - 1)), event);
        return;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        // With no current row, paging down counts from row 0.
        if (rowCount > 0) MoveToRow(std::min(lastRow, std::max(0, currentRow) + RowsPerPage() - 1), event);
        return;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        // Collapse an open item, or else go to its parent.
        if (currentRow < 0) return;
        if (model.ItemHasChildren(current) && model.IsExpanded(current)) {
            ToggleExpanded(current);
        } else if (model.GetItemRow(model.GetItemParent(current)) >= 0) {
            MoveToRow(model.GetItemRow(model.GetItemParent(current)), event);
        }
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        // Open a closed item, or else go to its first child.
        if (currentRow < 0 || !model.ItemHasChildren(current)) return;
        if (!model.IsExpanded(current)) {
            ToggleExpanded(current);
        } else {
            MoveToRow(model.GetItemRow(model.GetFirstChild(current)), event);
        }
        return;
    case WXK_SPACE:
        if (currentRow >= 0)
            SelectionChangedByUser(model.ClickItem(current, event.CmdDown(), false), current, -1, wxDefaultPosition);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (currentRow >= 0) m_owner->SendEvent(wxEVT_COLUMNTREE_ITEM_ACTIVATED, current, -1, wxDefaultPosition);
        return;
    case 'A':
        // Ctrl+A selects all only when the model allows several selected items; otherwise the key
        // is passed on.
        if (event.GetModifiers() == wxMOD_CMD && model.HasMultipleSelection()) {
            SelectionChangedByUser(model.SelectAll(), current, -1, wxDefaultPosition);
            return;
        }
        break;
    default: break;
    }
    // Keys not handled here go on to the parent and to accelerators.
    event.Skip();
}

void CColumnTreeItemWindow::OnFocusChange(wxFocusEvent& event) {
    // Selected rows look different with and without the focus, which also shows on the
    // current row.
    Refresh();
    event.Skip();
}
