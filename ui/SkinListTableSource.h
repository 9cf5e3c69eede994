#pragma once

#include "columntree/AccessibleTableSource.h"

class CChooseDlg;
class wxListCtrl;
class wxWindow;

/// The skin chooser's list as screen readers are told it (see CAccessibleTable): a row per
/// skin, one column. A reader's selection picks the skin as a click does.
class CSkinListTableSource : public CAccessibleTableSource {
public:
    CSkinListTableSource(CChooseDlg& dialog, wxListCtrl& list) : m_dialog(dialog), m_list(list) {}

    std::string GetTableName() const override;
    int GetRowCount() const override;
    int GetColumnCount() const override;
    uint64_t GetRowKey(int row) const override;
    std::string GetColumnTitle(int column) const override;
    std::string GetCellText(int row, int column) const override;
    wxRect GetCellScreenRect(int row, int column) const override;
    wxRect GetColumnTitleScreenRect(int column) const override;
    bool IsMultipleSelection() const override { return false; }
    bool IsRowSelected(int row) const override;
    void SetRowSelected(int row, bool selected) override;
    int GetCurrentRow() const override;
    void FocusRow(int row) override;
    void ActivateRow(int row) override;

    /// The window of the rows, which takes the keyboard for the list.
    static wxWindow* RowsWindow(wxListCtrl& list);

private:
    CChooseDlg& m_dialog;
    wxListCtrl& m_list;
};
