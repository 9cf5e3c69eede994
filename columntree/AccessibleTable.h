#pragma once

#include <wx/event.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CAccessibleTableSource;
class wxWindow;
struct _AtkObject;

/// Makes a window that draws its rows itself read as a table by screen readers: the window's
/// own accessible object (asked for through the toolkit) becomes a table (a tree table for
/// trees) whose children are the column titles, then every cell row by row, then the window's
/// shown child windows (editors placed over cells). Cells have names (their text), states
/// (selected, focused for the current row, expandable and expanded), extents and actions.
///
/// Nothing is built until something asks the window for its accessible object, so without a
/// screen reader this costs nothing. Changed() reports what changed to the reader once idle,
/// comparing with what it was told before: rows added and removed, texts, the selection, the
/// expand state and the current row.
///
/// Must stay true: the object lives no longer than the window it was made for, and the source
/// outlives the object; readers that still hold cells afterwards find them defunct.
class CAccessibleTable : public wxEvtHandler {
public:
    /// `window` is the one that takes the keyboard focus when the table has it.
    CAccessibleTable(wxWindow* window, CAccessibleTableSource& source);
    ~CAccessibleTable() override;
    CAccessibleTable(const CAccessibleTable&) = delete;
    CAccessibleTable& operator=(const CAccessibleTable&) = delete;

    /// Something shown may have changed: readers hear of it when idle.
    void Changed();
    /// Tells readers what changed now.
    void Update();

    /// The table object, made on the first call (the toolkit's answer for the window).
    _AtkObject* GetAccessible();
    /// The object of a cell (row -1: the column's title), made on the first call and kept until
    /// its row goes away; null outside the table. The table keeps the reference.
    _AtkObject* GetCell(int row, int column);

    /// Names a window placed over a cell (an editor) and ties it to the cell as its label.
    void LabelWindow(wxWindow* window, const std::string& name, int row, int column);

    CAccessibleTableSource* GetSource() const { return m_source; }
    wxWindow* GetWindow() const { return m_window; }
    /// Kept so that the name handed to the toolkit stays valid between calls.
    std::string& NameBuffer() { return m_nameBuffer; }

private:
    struct RowState {
        uint64_t key = 0;
        std::vector<std::string> texts;
        bool selected = false;
        bool expandable = false;
        bool expanded = false;
    };
    struct State {
        std::vector<std::string> titles;
        std::vector<RowState> rows;
        /// The current row while the window has the focus, else -1.
        int focusedRow = -1;
        uint64_t focusedKey = 0;
    };

    State Read() const;
    void DropCell(int row, int column);

    wxWindow* m_window;
    CAccessibleTableSource* m_source;
    _AtkObject* m_accessible = nullptr;
    std::map<std::pair<int, int>, _AtkObject*> m_cells;
    State m_told;
    bool m_updatePending = false;
    std::string m_nameBuffer;
};
