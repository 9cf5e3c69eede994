#pragma once

#include <wx/gdicmn.h>

#include <cstdint>
#include <string>

/// What a window that draws a table (or a tree of rows with columns) tells screen readers.
/// Rows are the rows shown now, counted from 0 at the top; a row that is scrolled away is still
/// a row. Every question is asked again each time, so answers may change between calls.
class CAccessibleTableSource {
public:
    virtual ~CAccessibleTableSource() = default;

    /// What the table is called (a reader says it when the table takes the focus).
    virtual std::string GetTableName() const = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    /// Tells the rows apart, so that a row keeps its cells when rows above it come and go.
    virtual uint64_t GetRowKey(int row) const = 0;
    virtual std::string GetColumnTitle(int column) const = 0;
    /// The cell's text as it is shown, whole (not cut to the column's width).
    virtual std::string GetCellText(int row, int column) const = 0;
    /// Screen rectangles; an empty one when there is none.
    virtual wxRect GetCellScreenRect(int row, int column) const = 0;
    virtual wxRect GetColumnTitleScreenRect(int column) const = 0;

    virtual bool IsMultipleSelection() const = 0;
    virtual bool IsRowSelected(int row) const = 0;
    /// Selects or unselects a row for a reader, as the user's own selection would (the owner
    /// hears of it the same way).
    virtual void SetRowSelected(int row, bool selected) = 0;
    /// The row keyboard moves start from, -1 for none.
    virtual int GetCurrentRow() const = 0;
    /// Selects the row alone, makes it current and gives the table the keyboard.
    virtual void FocusRow(int row) = 0;
    /// What Enter (or a double click) does to the row.
    virtual void ActivateRow(int row) = 0;

    /// Trees: rows with rows below them can be expanded.
    virtual bool IsTree() const { return false; }
    /// The shown row above this one in the tree, -1 for a row of the first level.
    virtual int GetParentRow(int) const { return -1; }
    virtual bool IsRowExpandable(int) const { return false; }
    virtual bool IsRowExpanded(int) const { return false; }
    virtual void SetRowExpanded(int, bool) {}
};
