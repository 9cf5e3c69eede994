#pragma once

#include "columntree/AccessibleTableSource.h"
#include "columntree/ColumnTreeModel.h"

class CColumnTreeCtrl;

/// The rows of a column tree as screen readers are told them (see CAccessibleTable): one row
/// per shown item, one cell per column, the tree's own selection, current item and expand state.
/// What a reader does to the rows (select, focus, expand) is reported to the tree's owner with
/// the same events as the user's own doing.
class CColumnTreeTableSource : public CAccessibleTableSource {
public:
    explicit CColumnTreeTableSource(CColumnTreeCtrl& tree) : m_tree(tree) {}

    std::string GetTableName() const override;
    int GetRowCount() const override;
    int GetColumnCount() const override;
    uint64_t GetRowKey(int row) const override;
    std::string GetColumnTitle(int column) const override;
    std::string GetCellText(int row, int column) const override;
    wxRect GetCellScreenRect(int row, int column) const override;
    wxRect GetColumnTitleScreenRect(int column) const override;
    bool IsMultipleSelection() const override;
    bool IsRowSelected(int row) const override;
    void SetRowSelected(int row, bool selected) override;
    int GetCurrentRow() const override;
    void FocusRow(int row) override;
    void ActivateRow(int row) override;
    bool IsTree() const override;
    int GetParentRow(int row) const override;
    bool IsRowExpandable(int row) const override;
    bool IsRowExpanded(int row) const override;
    void SetRowExpanded(int row, bool expanded) override;

private:
    CColumnTreeItem Item(int row) const;

    CColumnTreeCtrl& m_tree;
};
