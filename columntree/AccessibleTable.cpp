/*
 * Keeps the accessible objects of a table the window draws itself. The table object is made only
 * when the toolkit first asks for it. Cells are cached in m_cells by (row, column), with row -1
 * for the titles. Changed() merges calls into one CallAfter, and Update() compares a fresh Read()
 * with m_told, which is what readers were last told. From that it sends signals for the removed
 * and inserted block of rows, for changed texts and states, for the selection and for the focus. A
 * cell's index among the table's children is (row + 1) * columns + column, so the titles take the
 * first `columns` indices.
 */
#include "columntree/AccessibleTable.h"

#include "columntree/AccessibleTableObjects.h"
#include "columntree/AccessibleTableSource.h"

#include <atk/atk.h>
#include <wx/window.h>

#include <algorithm>

CAccessibleTable::CAccessibleTable(wxWindow* window, CAccessibleTableSource& source)
    : m_window(window), m_source(&source) {
    // From here on, the toolkit's request for the window's accessible object is answered by this
    // table.
    AnswerWithAccessibleTable(m_window, this);
}

CAccessibleTable::~CAccessibleTable() {
    // The answer is withdrawn first, so that no request reaches a table that is going away. Each
    // released object loses its owner and is marked defunct.
    AnswerWithAccessibleTable(m_window, nullptr);
    for (auto& cell : m_cells) ReleaseAccessibleObject(cell.second);
    m_cells.clear();
    if (m_accessible) ReleaseAccessibleObject(m_accessible);
}

AtkObject* CAccessibleTable::GetAccessible() {
    if (m_accessible) return m_accessible;
    m_accessible = NewAccessibleTableObject(m_window, this);
    // The starting snapshot that later Update() calls compare against.
    if (m_accessible) m_told = Read();
    return m_accessible;
}

AtkObject* CAccessibleTable::GetCell(int row, int column) {
    // Row -1 is accepted as the title row. Anything outside the rows and columns gives null and is
    // not cached.
    if (row < -1 || row >= m_source->GetRowCount() || column < 0 || column >= m_source->GetColumnCount())
        return nullptr;
    auto found = m_cells.find({row, column});
    if (found != m_cells.end()) return found->second;
    // A cell needs the table as its parent, so asking for a cell builds the table first.
    AtkObject* table = GetAccessible();
    if (!table) return nullptr;
    AtkObject* cell = NewAccessibleCellObject(table, this, row, column);
    m_cells[{row, column}] = cell;
    return cell;
}

void CAccessibleTable::DropCell(int row, int column) {
    const auto found = m_cells.find({row, column});
    if (found == m_cells.end()) return;
    AtkObject* cell = found->second;
    m_cells.erase(found);
    // The cell is erased from the map before it is released, so the map never holds a released
    // object.
    ReleaseAccessibleObject(cell);
}

void CAccessibleTable::LabelWindow(wxWindow* window, const std::string& name, int row, int column) {
    if (!window || !window->GetHandle()) return;
    AtkObject* accessible = AccessibleObjectOf(window);
    atk_object_set_name(accessible, AccessibleSpokenText(name).c_str());
    // The label relation only matters to a reader, who has asked for the table by now.
    if (!m_accessible) return;
    // An earlier labelled-by relation is removed first, so the window is labelled by this cell
    // alone even if it was placed over another cell before.
    AtkRelationSet* relations = atk_object_ref_relation_set(accessible);
    if (AtkRelation* old = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY))
        atk_relation_set_remove(relations, old);
    // Only the reference taken by atk_object_ref_relation_set is dropped here; the removal has
    // already taken effect on the object's own set.
    g_object_unref(relations);
    if (AtkObject* cell = GetCell(row, column)) atk_object_add_relationship(accessible, ATK_RELATION_LABELLED_BY, cell);
}

void CAccessibleTable::Changed() {
    // Nobody asked yet: there is nobody to tell.
    if (!m_accessible || m_updatePending) return;
    // Any further calls before the callback runs add nothing, so they lead to a single Update().
    m_updatePending = true;
    CallAfter([this] { Update(); });
}

// Takes a snapshot of everything Update() compares: the titles, and each row's key, texts and
// states.
CAccessibleTable::State CAccessibleTable::Read() const {
    State state;
    const int columns = m_source->GetColumnCount();
    for (int column = 0; column < columns; ++column) state.titles.push_back(m_source->GetColumnTitle(column));
    const int rows = m_source->GetRowCount();
    // A negative row count from the source is read as no rows.
    state.rows.resize(static_cast<size_t>(std::max(rows, 0)));
    for (int row = 0; row < rows; ++row) {
        RowState& shown = state.rows[static_cast<size_t>(row)];
        shown.key = m_source->GetRowKey(row);
        for (int column = 0; column < columns; ++column) shown.texts.push_back(m_source->GetCellText(row, column));
        shown.selected = m_source->IsRowSelected(row);
        shown.expandable = m_source->IsRowExpandable(row);
        // The expanded flag is kept only for expandable rows, so a flag on a leaf never shows up
        // as a change.
        shown.expanded = shown.expandable && m_source->IsRowExpanded(row);
    }
    // The current row counts as focused only while the window holds the keyboard. A current row
    // past the end is read as none: with 5 rows, current row 5 gives -1 and focusedKey stays 0.
    if (AccessibleHasKeyboard(m_window)) state.focusedRow = m_source->GetCurrentRow();
    if (state.focusedRow >= rows) state.focusedRow = -1;
    if (state.focusedRow >= 0) state.focusedKey = state.rows[static_cast<size_t>(state.focusedRow)].key;
    return state;
}

void CAccessibleTable::Update() {
    // Cleared first, so a Changed() call made while this runs schedules a new update.
    m_updatePending = false;
    if (!m_accessible) return;
    State now = Read();
    const int columns = static_cast<int>(now.titles.size());
    const std::vector<RowState>& before = m_told.rows;
    const std::vector<RowState>& after = now.rows;
    const int oldRows = static_cast<int>(before.size());
    const int newRows = static_cast<int>(after.size());

    auto cached = [this](int row, int column) -> AtkObject* {
        const auto found = m_cells.find({row, column});
        return found == m_cells.end() ? nullptr : found->second;
    };

    if (columns != static_cast<int>(m_told.titles.size())) {
        // Another set of columns: every child is another one.
        std::vector<std::pair<int, int>> keys;
        for (const auto& cell : m_cells) keys.push_back(cell.first);
        for (const auto& key : keys) DropCell(key.first, key.second);
        // All cells are dropped and the whole model is reported again. No row-by-row diff is
        // attempted, because every child index depends on the column count.
        g_signal_emit_by_name(m_accessible, "model-changed");
        m_told = std::move(now);
        return;
    }

    // A renamed title is reported only if a reader already holds its header object.
    for (int column = 0; column < columns; ++column) {
        if (now.titles[column] == m_told.titles[column]) continue;
        if (AtkObject* header = cached(-1, column)) g_object_notify(G_OBJECT(header), "accessible-name");
    }

    // Rows come and go in one block at a time (added, deleted, folded, unfolded): the rows
    // before and after the block keep their cells, those of the block are replaced.
    int prefix = 0;
    while (prefix < std::min(oldRows, newRows) && before[prefix].key == after[prefix].key) ++prefix;
    // The suffix is limited to what the prefix leaves of the shorter list, so the two never
    // overlap. Keys A B C D before and A X Y C D after give prefix 1, suffix 2, oldBlock 1 (B) and
    // newBlock 2 (X Y).
    int suffix = 0;
    while (suffix < std::min(oldRows, newRows) - prefix &&
           before[oldRows - 1 - suffix].key == after[newRows - 1 - suffix].key)
        ++suffix;
    const int oldBlock = oldRows - prefix - suffix;
    const int newBlock = newRows - prefix - suffix;
    bool selectionChanged = false;

    // The old block is removed last cell first, each one at the child index it had. Going
    // backwards keeps the index of every cell not yet announced valid. A cell no reader asked for
    // is announced with null.
    for (int row = prefix + oldBlock - 1; row >= prefix; --row) {
        selectionChanged = selectionChanged || before[row].selected;
        for (int column = columns - 1; column >= 0; --column) {
            g_signal_emit_by_name(m_accessible, "children-changed::remove", (row + 1) * columns + column,
                                  cached(row, column));
            DropCell(row, column);
        }
    }
    if (oldBlock > 0) g_signal_emit_by_name(m_accessible, "row-deleted", prefix, oldBlock);
    // When the block changed size, cached cells after it shift by the difference. In the example
    // above, a cached cell at old row 2 becomes row 3 and is told its new row.
    if (newBlock != oldBlock) {
        std::map<std::pair<int, int>, AtkObject*> moved;
        for (const auto& cell : m_cells) {
            // Cells of the old block were dropped above, so the cells that land here are the
            // prefix's, and they keep their rows.
            if (cell.first.first < prefix + oldBlock) {
                moved.insert(cell);
                continue;
            }
            const int row = cell.first.first + newBlock - oldBlock;
            MoveAccessibleCell(cell.second, row);
            moved[{row, cell.first.second}] = cell.second;
        }
        m_cells.swap(moved);
    }
    if (newBlock > 0) {
        // Inserted cells are announced with null; their objects are made only when a reader asks
        // for them.
        g_signal_emit_by_name(m_accessible, "row-inserted", prefix, newBlock);
        for (int row = prefix; row < prefix + newBlock; ++row) {
            selectionChanged = selectionChanged || after[row].selected;
            for (int column = 0; column < columns; ++column)
                g_signal_emit_by_name(m_accessible, "children-changed::add", (row + 1) * columns + column, nullptr);
        }
    }

    // For rows kept on both sides, changes are sent only to cells a reader holds. A change of
    // selection is still noted even when no cell is cached.
    auto compare = [&](const RowState& was, const RowState& is, int row) {
        for (int column = 0; column < columns; ++column) {
            AtkObject* cell = cached(row, column);
            if (!cell) continue;
            if (was.texts[column] != is.texts[column]) g_object_notify(G_OBJECT(cell), "accessible-name");
            if (was.selected != is.selected) atk_object_notify_state_change(cell, ATK_STATE_SELECTED, is.selected);
            if (was.expandable != is.expandable)
                atk_object_notify_state_change(cell, ATK_STATE_EXPANDABLE, is.expandable);
            if (was.expanded != is.expanded) atk_object_notify_state_change(cell, ATK_STATE_EXPANDED, is.expanded);
        }
        selectionChanged = selectionChanged || was.selected != is.selected;
    };
    for (int row = 0; row < prefix; ++row) compare(before[row], after[row], row);
    // Suffix rows are compared at their new index, because their cached cells have already moved
    // there.
    for (int row = 0; row < suffix; ++row)
        compare(before[prefix + oldBlock + row], after[prefix + newBlock + row], prefix + newBlock + row);
    if (selectionChanged) g_signal_emit_by_name(m_accessible, "selection-changed");

    // The focus follows the current row, so that arrowing through the rows speaks each one.
    const bool focusMoved = now.focusedKey != m_told.focusedKey || (now.focusedRow < 0) != (m_told.focusedRow < 0);
    // The old key is saved before m_told is overwritten. The old focused cell is then found by key
    // among the new rows, since its row may have moved.
    const uint64_t focusedBefore = m_told.focusedKey;
    m_told = std::move(now);
    if (!focusMoved) return;
    // Skipped when the old key is 0, which is the value Read() leaves when no row had the focus.
    for (int row = 0; row < newRows && focusedBefore; ++row) {
        if (m_told.rows[row].key != focusedBefore) continue;
        if (AtkObject* cell = cached(row, 0)) atk_object_notify_state_change(cell, ATK_STATE_FOCUSED, FALSE);
        break;
    }
    // GetCell may make the cell here, so the reader gets an object for the new focused row even if
    // it never asked for one.
    if (AtkObject* cell = m_told.focusedRow >= 0 ? GetCell(m_told.focusedRow, 0) : nullptr) {
        g_signal_emit_by_name(m_accessible, "active-descendant-changed", cell);
        atk_object_notify_state_change(cell, ATK_STATE_FOCUSED, TRUE);
    }
}
