#include "ui/SkinListTableSource.h"

#include "text/WxText.h"
#include "ui/ChooseDlg.h"

#include <wx/listctrl.h>

#include <cstdint>

wxWindow* CSkinListTableSource::RowsWindow(wxListCtrl& list) {
    // The list draws its rows in a child window of its own, next to the one of its header,
    // which takes no focus.
    for (wxWindow* child : list.GetChildren()) {
        if (child->AcceptsFocus()) return child;
    }
    return &list;
}

std::string CSkinListTableSource::GetTableName() const { return GetColumnTitle(0); }

int CSkinListTableSource::GetRowCount() const { return m_list.GetItemCount(); }

int CSkinListTableSource::GetColumnCount() const { return m_list.GetColumnCount(); }

uint64_t CSkinListTableSource::GetRowKey(int row) const {
    // A row's data is the index of its skin, which no other row shares.
    return static_cast<uint64_t>(m_list.GetItemData(row)) + 1;
}

std::string CSkinListTableSource::GetColumnTitle(int column) const {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    if (column < 0 || !m_list.GetColumn(column, item)) return std::string();
    return FromWx(item.GetText());
}

std::string CSkinListTableSource::GetCellText(int row, int column) const {
    if (row < 0 || row >= m_list.GetItemCount()) return std::string();
    return FromWx(m_list.GetItemText(row, column));
}

wxRect CSkinListTableSource::GetCellScreenRect(int row, int column) const {
    wxRect rect;
    if (row < 0 || row >= m_list.GetItemCount() || !m_list.GetSubItemRect(row, column, rect)) return wxRect();
    rect.SetPosition(m_list.ClientToScreen(rect.GetPosition()));
    return rect;
}

wxRect CSkinListTableSource::GetColumnTitleScreenRect(int column) const {
    if (column < 0 || column >= m_list.GetColumnCount()) return wxRect();
    int x = 0;
    for (int before = 0; before < column; ++before) x += m_list.GetColumnWidth(before);
    // The header ends where the first row starts.
    wxRect first;
    const int height = m_list.GetItemCount() > 0 && m_list.GetItemRect(0, first) ? first.y : 0;
    return wxRect(m_list.ClientToScreen(wxPoint(x, 0)), wxSize(m_list.GetColumnWidth(column), height));
}

bool CSkinListTableSource::IsRowSelected(int row) const {
    return row >= 0 && row < m_list.GetItemCount() && m_list.GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}

void CSkinListTableSource::SetRowSelected(int row, bool selected) {
    // One skin is always in use: a row is only ever unselected by selecting another.
    if (selected) m_dialog.SelectRow(row);
}

int CSkinListTableSource::GetCurrentRow() const {
    return static_cast<int>(m_list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
}

void CSkinListTableSource::FocusRow(int row) {
    m_dialog.SelectRow(row);
    m_list.SetFocus();
}

void CSkinListTableSource::ActivateRow(int row) {
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, m_list.GetId());
    event.SetEventObject(&m_list);
    event.m_itemIndex = row;
    m_list.GetEventHandler()->ProcessEvent(event);
}
