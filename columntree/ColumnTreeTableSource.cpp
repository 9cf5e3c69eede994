/*
 * Answers a screen reader's table questions from a CColumnTreeCtrl, turning row numbers into items
 * through Item. Negative rows and columns are stopped here before reaching the tree. Changes a
 * reader asks for go to the tree's model, then the item window is refreshed. When the model
 * reports a change, the tree sends the same event it sends for user input.
 */
#include "columntree/ColumnTreeTableSource.h"

#include "columntree/ColumnTreeCtrl.h"
#include "columntree/ColumnTreeHeader.h"
#include "columntree/ColumnTreeItemWindow.h"

CColumnTreeItem CColumnTreeTableSource::Item(int row) const {
    // A negative row gives an empty item without asking the tree; rows at or past the end are left
    // to GetRowItem.
    return row < 0 ? CColumnTreeItem() : m_tree.GetRowItem(static_cast<size_t>(row));
}

std::string CColumnTreeTableSource::GetTableName() const {
    const std::string& name = m_tree.GetAccessibleName();
    // With no accessible name set, the first column's title names the table.
    return name.empty() ? m_tree.GetColumnText(0) : name;
}

int CColumnTreeTableSource::GetRowCount() const { return static_cast<int>(m_tree.GetRowCount()); }

int CColumnTreeTableSource::GetColumnCount() const { return static_cast<int>(m_tree.GetColumnCount()); }

uint64_t CColumnTreeTableSource::GetRowKey(int row) const { return m_tree.GetItemKey(Item(row)); }

std::string CColumnTreeTableSource::GetColumnTitle(int column) const {
    return column < 0 ? std::string() : m_tree.GetColumnText(static_cast<size_t>(column));
}

std::string CColumnTreeTableSource::GetCellText(int row, int column) const {
    if (column < 0) return std::string();
    return m_tree.GetItemText(Item(row), static_cast<size_t>(column));
}

wxRect CColumnTreeTableSource::GetCellScreenRect(int row, int column) const {
    wxRect rect;
    if (column < 0 || !m_tree.GetCellRect(Item(row), static_cast<size_t>(column), rect)) return wxRect();
    // GetCellRect gives the rect in the item window's client coordinates; only its corner is moved
    // to the screen, and the size stays.
    rect.SetPosition(m_tree.m_itemWindow->ClientToScreen(rect.GetPosition()));
    return rect;
}

wxRect CColumnTreeTableSource::GetColumnTitleScreenRect(int column) const {
    // Out-of-range columns give an empty rect before any header geometry is read.
    if (column < 0 || static_cast<size_t>(column) >= m_tree.GetColumnCount()) return wxRect();
    // The titles scroll sideways with the rows.
    const int x = m_tree.m_itemWindow->CalcScrolledPosition(wxPoint(m_tree.GetColumnX(column), 0)).x;
    // The title spans the header's full client height.
    return wxRect(m_tree.m_header->ClientToScreen(wxPoint(x, 0)),
                  wxSize(m_tree.GetColumnWidth(column), m_tree.m_header->GetClientSize().y));
}

bool CColumnTreeTableSource::IsMultipleSelection() const { return m_tree.m_model.HasMultipleSelection(); }

bool CColumnTreeTableSource::IsRowSelected(int row) const { return m_tree.IsSelected(Item(row)); }

void CColumnTreeTableSource::SetRowSelected(int row, bool selected) {
    const CColumnTreeItem item = Item(row);
    if (!item.IsOk()) return;
    // SelectItem reports whether anything changed; the window is refreshed either way, but the
    // event is sent only on a change.
    const bool changed = m_tree.m_model.SelectItem(item, selected);
    m_tree.m_itemWindow->Refresh();
    if (changed) m_tree.SendEvent(wxEVT_COLUMNTREE_SEL_CHANGED, item, -1, wxDefaultPosition);
}

int CColumnTreeTableSource::GetCurrentRow() const { return m_tree.GetItemRow(m_tree.GetCurrentItem()); }

void CColumnTreeTableSource::FocusRow(int row) {
    const CColumnTreeItem item = Item(row);
    if (!item.IsOk()) return;
    // Focusing goes through the model as a click, which can move the selection as well, hence the
    // selection-change event below.
    const bool changed = m_tree.m_model.ClickItem(item, false, false);
    m_tree.m_itemWindow->SetFocus();
    m_tree.m_itemWindow->ScrollToRow(row);
    m_tree.m_itemWindow->Refresh();
    if (changed) m_tree.SendEvent(wxEVT_COLUMNTREE_SEL_CHANGED, item, -1, wxDefaultPosition);
}

void CColumnTreeTableSource::ActivateRow(int row) {
    const CColumnTreeItem item = Item(row);
    if (item.IsOk()) m_tree.SendEvent(wxEVT_COLUMNTREE_ITEM_ACTIVATED, item, -1, wxDefaultPosition);
}

bool CColumnTreeTableSource::IsTree() const {
    const CColumnTreeItem root = m_tree.GetRootItem();
    // With the root shown it is the single top row, so the table is a tree only when the root has
    // children. With the root hidden, some top-level item must have children.
    if (!m_tree.m_model.IsRootHidden()) return m_tree.ItemHasChildren(root);
    for (CColumnTreeItem item = m_tree.GetFirstChild(root); item.IsOk(); item = m_tree.GetNextSibling(item)) {
        if (m_tree.ItemHasChildren(item)) return true;
    }
    return false;
}

int CColumnTreeTableSource::GetParentRow(int row) const { return m_tree.GetItemRow(m_tree.GetItemParent(Item(row))); }

bool CColumnTreeTableSource::IsRowExpandable(int row) const { return m_tree.ItemHasChildren(Item(row)); }

bool CColumnTreeTableSource::IsRowExpanded(int row) const {
    const CColumnTreeItem item = Item(row);
    return m_tree.ItemHasChildren(item) && m_tree.IsExpanded(item);
}

void CColumnTreeTableSource::SetRowExpanded(int row, bool expanded) {
    const CColumnTreeItem item = Item(row);
    if (!m_tree.ItemHasChildren(item)) return;
    if (expanded) {
        // Expanding uses the tree's own Expand; only collapsing is done on the model here, because
        // it can move the selection.
        m_tree.Expand(item);
        return;
    }
    // Selected rows that fold away hand their selection to the folded row, as a click on its
    // button does.
    const bool changed = m_tree.m_model.Collapse(item);
    m_tree.RowsChanged();
    if (changed) m_tree.SendEvent(wxEVT_COLUMNTREE_SEL_CHANGED, item, 0, wxDefaultPosition);
}
