/*
 * Defines, as GObject types written the C way, the accessible table and cell objects that
 * CAccessibleTable hands to the toolkit, together with the helpers it calls to make, move and
 * release them. Every callback reads live data from the CAccessibleTableSource through the `owner`
 * pointer. A null owner means a released object: it gives empty answers and a defunct state.
 * Children are numbered titles first, as (row + 1) * columns + column, and the window's shown
 * child windows follow the last cell.
 */
#include "columntree/AccessibleTableObjects.h"

#include "columntree/AccessibleTable.h"
#include "columntree/AccessibleTableSource.h"
#include "skin/Accessible.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

// GObject types written the C way: a table type deriving from the container accessible of the
// toolkit's widgets, and a cell type. Both reach their table through `owner`, which is cleared
// when they are released.

namespace {

// The parent struct must come first: the casts in AsTable treat a pointer to the GObject as a
// pointer to this struct.
struct TableObject {
    GtkContainerAccessible parent;
    CAccessibleTable* owner;
};
struct TableObjectClass {
    GtkContainerAccessibleClass parent_class;
};

// `name` is a pointer to a heap string because GObject allocates this struct without running any
// C++ constructor; init creates the string and finalize deletes it.
struct CellObject {
    AtkObject parent;
    CAccessibleTable* owner;
    /// -1 for a column title.
    int row;
    int column;
    std::string* name;
};
struct CellObjectClass {
    AtkObjectClass parent_class;
};

// Valid only on objects of the cell type, whose AtkObject lies at offset zero.
CellObject* AsCell(gpointer object) { return reinterpret_cast<CellObject*>(object); }

// The titles count as one extra row: 3 rows and 4 columns give 16 cells.
int CellCount(CAccessibleTable* owner) {
    const CAccessibleTableSource* source = owner->GetSource();
    return (source->GetRowCount() + 1) * source->GetColumnCount();
}

/// The window's shown child windows (editors over cells), which follow the cells as children.
std::vector<GtkWidget*> ShownChildWidgets(CAccessibleTable* owner) {
    std::vector<GtkWidget*> shown;
    for (wxWindow* child : owner->GetWindow()->GetChildren()) {
        // Windows without a native handle have no accessible object and are left out. The order is
        // that of GetChildren().
        if (child->IsShown() && child->GetHandle()) shown.push_back(child->GetHandle());
    }
    return shown;
}

// The title row (-1) is not counted as in the table here; callers check for it on their own.
bool IsRowInTable(CAccessibleTable* owner, int row) {
    return row >= 0 && row < owner->GetSource()->GetRowCount();
}

// Turns a screen rectangle into the coordinates the reader asked for. Screen coordinates are left
// as they are, window coordinates are taken from the top-level window, and parent coordinates from
// the table's window. A cell at (500, 300) with the top-level window at (400, 200) gives (100,
// 100) in window coordinates.
void ExtentsIn(const wxRect& screen, CAccessibleTable* owner, gint* x, gint* y, gint* width, gint* height,
               AtkCoordType type) {
    wxPoint origin;
    if (owner && type == ATK_XY_WINDOW) {
        if (wxWindow* top = wxGetTopLevelParent(owner->GetWindow())) origin = top->GetScreenPosition();
    } else if (owner && type == ATK_XY_PARENT) {
        origin = owner->GetWindow()->GetScreenPosition();
    }
    *x = screen.x - origin.x;
    *y = screen.y - origin.y;
    *width = screen.width;
    *height = screen.height;
}

// --- Cells ---

void cell_component_init(AtkComponentIface* component) {
    // Titles use the title's rectangle and rows in range use the cell's rectangle. A released or
    // out-of-range cell reports an empty rectangle.
    component->get_extents = [](AtkComponent* self, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
        CellObject* cell = AsCell(self);
        wxRect rect;
        if (cell->owner && cell->row < 0)
            rect = cell->owner->GetSource()->GetColumnTitleScreenRect(cell->column);
        else if (cell->owner && IsRowInTable(cell->owner, cell->row))
            rect = cell->owner->GetSource()->GetCellScreenRect(cell->row, cell->column);
        ExtentsIn(rect, cell->owner, x, y, width, height, type);
    };
    // The focus moves to the cell's row through the source. Title cells and released cells refuse
    // it.
    component->grab_focus = [](AtkComponent* self) -> gboolean {
        CellObject* cell = AsCell(self);
        if (!cell->owner || !IsRowInTable(cell->owner, cell->row)) return FALSE;
        cell->owner->GetSource()->FocusRow(cell->row);
        return TRUE;
    };
}

/// "activate" as Enter does; rows with rows below them also "expand or contract".
void cell_action_init(AtkActionIface* action) {
    // Titles and stale cells offer no actions; expandable rows offer a second one.
    action->get_n_actions = [](AtkAction* self) -> gint {
        CellObject* cell = AsCell(self);
        if (!cell->owner || !IsRowInTable(cell->owner, cell->row)) return 0;
        return cell->owner->GetSource()->IsRowExpandable(cell->row) ? 2 : 1;
    };
    // The names depend only on the index, so do_action is where index 1 is checked against the
    // row.
    action->get_name = [](AtkAction*, gint index) -> const gchar* {
        return index == 0 ? "activate" : index == 1 ? "expand or contract" : nullptr;
    };
    action->do_action = [](AtkAction* self, gint index) -> gboolean {
        CellObject* cell = AsCell(self);
        if (!cell->owner || !IsRowInTable(cell->owner, cell->row)) return FALSE;
        CAccessibleTableSource* source = cell->owner->GetSource();
        if (index == 0) {
            source->ActivateRow(cell->row);
            return TRUE;
        }
        // Flips the expand state: an expanded row folds and a folded row unfolds.
        if (index != 1 || !source->IsRowExpandable(cell->row)) return FALSE;
        source->SetRowExpanded(cell->row, !source->IsRowExpanded(cell->row));
        return TRUE;
    };
}

void cell_table_cell_init(AtkTableCellIface* tableCell) {
    // Row and column are written even for a released cell, and FALSE says they no longer hold. A
    // title reports row -1.
    tableCell->get_position = [](AtkTableCell* self, gint* row, gint* column) -> gboolean {
        CellObject* cell = AsCell(self);
        *row = cell->row;
        *column = cell->column;
        return cell->owner != nullptr;
    };
    tableCell->get_column_span = [](AtkTableCell*) -> gint { return 1; };
    tableCell->get_row_span = [](AtkTableCell*) -> gint { return 1; };
    // The reference added here goes to the caller; the table keeps its own.
    tableCell->get_table = [](AtkTableCell* self) -> AtkObject* {
        CellObject* cell = AsCell(self);
        return cell->owner ? static_cast<AtkObject*>(g_object_ref(cell->owner->GetAccessible())) : nullptr;
    };
    // A data cell gets its column's title cell, and a title cell gets an empty array. The array
    // unrefs its items when freed, which matches the reference added here.
    tableCell->get_column_header_cells = [](AtkTableCell* self) -> GPtrArray* {
        CellObject* cell = AsCell(self);
        GPtrArray* headers = g_ptr_array_new_with_free_func(g_object_unref);
        if (cell->owner && cell->row >= 0) g_ptr_array_add(headers, g_object_ref(cell->owner->GetCell(-1, cell->column)));
        return headers;
    };
    // There are no row headers, so this always returns an empty array.
    tableCell->get_row_header_cells = [](AtkTableCell*) -> GPtrArray* {
        return g_ptr_array_new_with_free_func(g_object_unref);
    };
}

// Defines cell_object_get_type and cell_object_parent_class, which the class callbacks below chain
// to, and hooks in the three interfaces when the type is registered.
G_DEFINE_TYPE_WITH_CODE(CellObject, cell_object, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, cell_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, cell_action_init)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE_CELL, cell_table_cell_init))

void cell_object_init(CellObject* cell) {
    cell->owner = nullptr;
    cell->row = 0;
    cell->column = 0;
    // GObject fills instances with zeros and runs no C++ constructor, so the string is created
    // here and deleted in finalize.
    cell->name = new std::string;
}

void cell_object_class_init(CellObjectClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = [](GObject* object) {
        // The string is deleted before chaining to the parent's finalize.
        delete AsCell(object)->name;
        G_OBJECT_CLASS(cell_object_parent_class)->finalize(object);
    };
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    // A name set from outside wins. Otherwise the text is read from the source on every call and
    // kept in the cell's own string, so the returned pointer stays valid until the next call. A
    // row that has left the table returns its last text.
    atk->get_name = [](AtkObject* self) -> const gchar* {
        CellObject* cell = AsCell(self);
        if (self->name) return self->name;  // set by someone else
        if (!cell->owner) return "";
        CAccessibleTableSource* source = cell->owner->GetSource();
        if (cell->row < 0) {
            *cell->name = AccessibleSpokenText(source->GetColumnTitle(cell->column));
        } else if (IsRowInTable(cell->owner, cell->row)) {
            *cell->name = AccessibleSpokenText(source->GetCellText(cell->row, cell->column));
        }
        return cell->name->c_str();
    };
    // Follows the numbering of ref_child: with 4 columns, title 2 is index 2 and row 0 column 2 is
    // index 6.
    atk->get_index_in_parent = [](AtkObject* self) -> gint {
        CellObject* cell = AsCell(self);
        if (!cell->owner) return -1;
        return (cell->row + 1) * cell->owner->GetSource()->GetColumnCount() + cell->column;
    };
    // A released cell, or a row cell whose row is past the end, is marked defunct and gets no
    // other states.
    atk->ref_state_set = [](AtkObject* self) -> AtkStateSet* {
        AtkStateSet* states = ATK_OBJECT_CLASS(cell_object_parent_class)->ref_state_set(self);
        CellObject* cell = AsCell(self);
        if (!cell->owner || (cell->row >= 0 && !IsRowInTable(cell->owner, cell->row))) {
            atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
            return states;
        }
        CAccessibleTableSource* source = cell->owner->GetSource();
        wxWindow* window = cell->owner->GetWindow();
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        // Marked transient, since these objects are made on request and dropped when their row
        // goes.
        atk_state_set_add_state(states, ATK_STATE_TRANSIENT);
        if (window->IsEnabled()) {
            atk_state_set_add_state(states, ATK_STATE_ENABLED);
            atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
        }
        // Titles stop here: they show whenever the window does, and they take no selection or
        // focus.
        if (cell->row < 0) {
            if (window->IsShownOnScreen()) atk_state_set_add_state(states, ATK_STATE_SHOWING);
            return states;
        }
        // A row cell is showing only if its rectangle meets the window's client area on screen, so
        // rows scrolled out of view are not.
        const wxRect shown(window->GetScreenPosition(), window->GetClientSize());
        if (window->IsShownOnScreen() && shown.Intersects(source->GetCellScreenRect(cell->row, cell->column)))
            atk_state_set_add_state(states, ATK_STATE_SHOWING);
        atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
        // An empty cell takes no focus: a reader would have nothing to say for it.
        if (cell->column == 0 || !AccessibleSpokenText(source->GetCellText(cell->row, cell->column)).empty())
            atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
        if (source->IsRowSelected(cell->row)) atk_state_set_add_state(states, ATK_STATE_SELECTED);
        // Only the first cell of the current row is focused, and only while the window holds the
        // keyboard. This matches the focus events sent by Update().
        if (cell->column == 0 && AccessibleHasKeyboard(window) && source->GetCurrentRow() == cell->row)
            atk_state_set_add_state(states, ATK_STATE_FOCUSED);
        if (source->IsRowExpandable(cell->row)) {
            atk_state_set_add_state(states, ATK_STATE_EXPANDABLE);
            if (source->IsRowExpanded(cell->row)) atk_state_set_add_state(states, ATK_STATE_EXPANDED);
        }
        return states;
    };
    atk->ref_relation_set = [](AtkObject* self) -> AtkRelationSet* {
        AtkRelationSet* relations = ATK_OBJECT_CLASS(cell_object_parent_class)->ref_relation_set(self);
        CellObject* cell = AsCell(self);
        // The tree's levels, as readers find them: a row's first cell is a child of its
        // parent row's first cell.
        if (cell->owner && cell->column == 0 && IsRowInTable(cell->owner, cell->row) &&
            cell->owner->GetSource()->IsTree() &&
            !atk_relation_set_contains(relations, ATK_RELATION_NODE_CHILD_OF)) {
            // Top-level rows have parent -1 and hang under the table itself. The contains check in
            // the condition keeps repeated calls from adding the relation again.
            const int parentRow = cell->owner->GetSource()->GetParentRow(cell->row);
            AtkObject* parent = parentRow >= 0 ? cell->owner->GetCell(parentRow, 0) : cell->owner->GetAccessible();
            if (parent) atk_relation_set_add_relation_by_type(relations, ATK_RELATION_NODE_CHILD_OF, parent);
        }
        return relations;
    };
}

// --- The table ---

TableObject* AsTable(gpointer object) { return reinterpret_cast<TableObject*>(object); }

// Turns a child index back into a row: with 4 columns, index 6 gives row 0 and index 2 gives -1 (a
// title). Indices past the cells, and any index when there are no columns, also give -1. Callers
// take any negative value as no row, so title children cannot be selected.
int RowOfChild(CAccessibleTable* owner, int index) {
    const int columns = owner->GetSource()->GetColumnCount();
    if (columns <= 0 || index < 0 || index >= CellCount(owner)) return -1;
    return index / columns - 1;
}

/// The row of the index-th selected row, -1 for none.
int SelectedRow(CAccessibleTable* owner, int index) {
    CAccessibleTableSource* source = owner->GetSource();
    // `index` counts selected rows only, and it is decremented only on a selected row. With rows 1
    // and 4 selected, index 1 gives row 4.
    for (int row = 0; row < source->GetRowCount(); ++row) {
        if (source->IsRowSelected(row) && index-- == 0) return row;
    }
    return -1;
}

void table_interface_init(AtkTableIface* table) {
    // Only data rows are served here; titles are reached through get_column_header. The added
    // reference goes to the caller.
    table->ref_at = [](AtkTable* self, gint row, gint column) -> AtkObject* {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner || !IsRowInTable(owner, row)) return nullptr;
        AtkObject* cell = owner->GetCell(row, column);
        return cell ? static_cast<AtkObject*>(g_object_ref(cell)) : nullptr;
    };
    // Uses the same numbering as ref_child; anything out of range gives -1.
    table->get_index_at = [](AtkTable* self, gint row, gint column) -> gint {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner || !IsRowInTable(owner, row) || column < 0 || column >= owner->GetSource()->GetColumnCount())
            return -1;
        return (row + 1) * owner->GetSource()->GetColumnCount() + column;
    };
    table->get_row_at_index = [](AtkTable* self, gint index) -> gint {
        CAccessibleTable* owner = AsTable(self)->owner;
        return owner ? RowOfChild(owner, index) : -1;
    };
    // Works for any index among the cells, titles included: with 4 columns, index 6 is column 2.
    table->get_column_at_index = [](AtkTable* self, gint index) -> gint {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner || index < 0 || index >= CellCount(owner)) return -1;
        return index % owner->GetSource()->GetColumnCount();
    };
    table->get_n_rows = [](AtkTable* self) -> gint {
        CAccessibleTable* owner = AsTable(self)->owner;
        return owner ? owner->GetSource()->GetRowCount() : 0;
    };
    table->get_n_columns = [](AtkTable* self) -> gint {
        CAccessibleTable* owner = AsTable(self)->owner;
        return owner ? owner->GetSource()->GetColumnCount() : 0;
    };
    table->get_column_header = [](AtkTable* self, gint column) -> AtkObject* {
        CAccessibleTable* owner = AsTable(self)->owner;
        // No reference is added here; the table keeps the cell.
        return owner ? owner->GetCell(-1, column) : nullptr;
    };
    // Reads the title through the header cell's name, so both always give the same text.
    table->get_column_description = [](AtkTable* self, gint column) -> const gchar* {
        CAccessibleTable* owner = AsTable(self)->owner;
        AtkObject* header = owner ? owner->GetCell(-1, column) : nullptr;
        return header ? atk_object_get_name(header) : nullptr;
    };
    table->is_row_selected = [](AtkTable* self, gint row) -> gboolean {
        CAccessibleTable* owner = AsTable(self)->owner;
        return owner && IsRowInTable(owner, row) && owner->GetSource()->IsRowSelected(row);
    };
    // Selection works by row: every cell of a selected row counts as selected, whatever its
    // column.
    table->is_selected = [](AtkTable* self, gint row, gint) -> gboolean {
        CAccessibleTable* owner = AsTable(self)->owner;
        return owner && IsRowInTable(owner, row) && owner->GetSource()->IsRowSelected(row);
    };
    // Columns are never selected.
    table->is_column_selected = [](AtkTable*, gint) -> gboolean { return FALSE; };
    table->get_selected_columns = [](AtkTable*, gint** selected) -> gint {
        *selected = nullptr;
        return 0;
    };
    // The array comes from g_new for the caller to free. When nothing is selected it is null and
    // the count is 0.
    table->get_selected_rows = [](AtkTable* self, gint** selected) -> gint {
        *selected = nullptr;
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner) return 0;
        std::vector<gint> rows;
        for (int row = 0; row < owner->GetSource()->GetRowCount(); ++row) {
            if (owner->GetSource()->IsRowSelected(row)) rows.push_back(row);
        }
        if (rows.empty()) return 0;
        *selected = g_new(gint, rows.size());
        std::copy(rows.begin(), rows.end(), *selected);
        return static_cast<gint>(rows.size());
    };
    // Rows outside the table are refused with FALSE; otherwise the change goes to the list through
    // the source.
    table->add_row_selection = [](AtkTable* self, gint row) -> gboolean {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner || !IsRowInTable(owner, row)) return FALSE;
        owner->GetSource()->SetRowSelected(row, true);
        return TRUE;
    };
    table->remove_row_selection = [](AtkTable* self, gint row) -> gboolean {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner || !IsRowInTable(owner, row)) return FALSE;
        owner->GetSource()->SetRowSelected(row, false);
        return TRUE;
    };
}

void selection_interface_init(AtkSelectionIface* selection) {
    // Selecting a child selects its row.
    selection->add_selection = [](AtkSelection* self, gint index) -> gboolean {
        CAccessibleTable* owner = AsTable(self)->owner;
        const int row = owner ? RowOfChild(owner, index) : -1;
        if (row < 0) return FALSE;
        owner->GetSource()->SetRowSelected(row, true);
        return TRUE;
    };
    // Clears one row at a time and touches only rows that are selected.
    selection->clear_selection = [](AtkSelection* self) -> gboolean {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner) return FALSE;
        for (int row = 0; row < owner->GetSource()->GetRowCount(); ++row) {
            if (owner->GetSource()->IsRowSelected(row)) owner->GetSource()->SetRowSelected(row, false);
        }
        return TRUE;
    };
    // `index` counts selected rows, as in SelectedRow, and the row's first cell stands for the
    // row. The added reference goes to the caller.
    selection->ref_selection = [](AtkSelection* self, gint index) -> AtkObject* {
        CAccessibleTable* owner = AsTable(self)->owner;
        const int row = owner ? SelectedRow(owner, index) : -1;
        AtkObject* cell = row >= 0 ? owner->GetCell(row, 0) : nullptr;
        return cell ? static_cast<AtkObject*>(g_object_ref(cell)) : nullptr;
    };
    // Counts selected rows, not cells: two selected rows of four columns give 2.
    selection->get_selection_count = [](AtkSelection* self) -> gint {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner) return 0;
        int count = 0;
        for (int row = 0; row < owner->GetSource()->GetRowCount(); ++row) count += owner->GetSource()->IsRowSelected(row);
        return count;
    };
    // Takes a child index, unlike remove_selection below, which takes an index among the selected
    // rows.
    selection->is_child_selected = [](AtkSelection* self, gint index) -> gboolean {
        CAccessibleTable* owner = AsTable(self)->owner;
        const int row = owner ? RowOfChild(owner, index) : -1;
        return row >= 0 && owner->GetSource()->IsRowSelected(row);
    };
    selection->remove_selection = [](AtkSelection* self, gint index) -> gboolean {
        CAccessibleTable* owner = AsTable(self)->owner;
        const int row = owner ? SelectedRow(owner, index) : -1;
        if (row < 0) return FALSE;
        owner->GetSource()->SetRowSelected(row, false);
        return TRUE;
    };
    // Refused when the list allows only one selected row; otherwise every row not yet selected is
    // selected.
    selection->select_all_selection = [](AtkSelection* self) -> gboolean {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner || !owner->GetSource()->IsMultipleSelection()) return FALSE;
        for (int row = 0; row < owner->GetSource()->GetRowCount(); ++row) {
            if (!owner->GetSource()->IsRowSelected(row)) owner->GetSource()->SetRowSelected(row, true);
        }
        return TRUE;
    };
}

// Derives from the toolkit's container accessible, which ties the object to the widget and
// supplies the default name and state set the callbacks fall back on.
G_DEFINE_TYPE_WITH_CODE(TableObject, table_object, GTK_TYPE_CONTAINER_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE, table_interface_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, selection_interface_init))

void table_object_init(TableObject* table) { table->owner = nullptr; }

void table_object_class_init(TableObjectClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    // A name set from outside, or a released table, falls back to the parent class. Otherwise the
    // source's table name is copied into the owner's buffer, so the pointer outlives this call.
    atk->get_name = [](AtkObject* self) -> const gchar* {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (self->name || !owner) return ATK_OBJECT_CLASS(table_object_parent_class)->get_name(self);
        owner->NameBuffer() = owner->GetSource()->GetTableName();
        return owner->NameBuffer().c_str();
    };
    atk->get_role = [](AtkObject* self) -> AtkRole {
        CAccessibleTable* owner = AsTable(self)->owner;
        return owner && owner->GetSource()->IsTree() ? ATK_ROLE_TREE_TABLE : ATK_ROLE_TABLE;
    };
    // All cells, titles included, then one child for each shown child window.
    atk->get_n_children = [](AtkObject* self) -> gint {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner) return 0;
        return CellCount(owner) + static_cast<gint>(ShownChildWidgets(owner).size());
    };
    atk->ref_child = [](AtkObject* self, gint index) -> AtkObject* {
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner || index < 0) return nullptr;
        const int columns = owner->GetSource()->GetColumnCount();
        const int cells = CellCount(owner);
        if (index < cells) {
            // index / columns - 1 sends the first `columns` indices to the titles (row -1). With
            // no columns, cells is 0, so this branch is never reached and the division cannot be
            // by zero.
            AtkObject* cell = owner->GetCell(index / columns - 1, index % columns);
            return cell ? static_cast<AtkObject*>(g_object_ref(cell)) : nullptr;
        }
        const std::vector<GtkWidget*> children = ShownChildWidgets(owner);
        // An index past both the cells and the shown windows gives null.
        if (static_cast<size_t>(index - cells) >= children.size()) return nullptr;
        return static_cast<AtkObject*>(g_object_ref(gtk_widget_get_accessible(children[index - cells])));
    };
    atk->ref_state_set = [](AtkObject* self) -> AtkStateSet* {
        AtkStateSet* states = ATK_OBJECT_CLASS(table_object_parent_class)->ref_state_set(self);
        CAccessibleTable* owner = AsTable(self)->owner;
        if (!owner) {
            atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
            return states;
        }
        // Marked as managing its descendants: cells are made on request, and the focus is
        // announced through active-descendant-changed.
        atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
        if (owner->GetSource()->IsMultipleSelection()) atk_state_set_add_state(states, ATK_STATE_MULTISELECTABLE);
        return states;
    };
}

}  // namespace

std::string AccessibleSpokenText(const std::string& text) {
    // The list pads some cells with blanks for their looks.
    const size_t first = text.find_first_not_of(" \t");
    // Only spaces and tabs are cut. A cell of blanks alone speaks as empty, which also keeps it
    // from being focusable in the cell state set.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool AccessibleHasKeyboard(wxWindow* window) {
    // Asked of the toolkit's widget: for the rows window of a list, the window objects name the
    // list as focused while the rows window holds the keyboard.
    GtkWidget* widget = window->GetConnectWidget();
    // A window without a toolkit widget counts as not holding the keyboard.
    return widget && gtk_widget_has_focus(widget);
}

void AnswerWithAccessibleTable(wxWindow* window, CAccessibleTable* table) {
    GtkWidget* widget = window->GetConnectWidget();
    if (!widget) return;
    const AccessibleAnswer answer = [](void* owner) { return static_cast<CAccessibleTable*>(owner)->GetAccessible(); };
    // Passes AnswerAccessibleWith a callback that returns the table's object, which is built on
    // the first call. A null table passes a null callback, which withdraws the answer.
    AnswerAccessibleWith(widget, table ? answer : nullptr, table);
}

AtkObject* NewAccessibleTableObject(wxWindow* window, CAccessibleTable* table) {
    GtkWidget* widget = window->GetConnectWidget();
    if (!widget) return nullptr;
    // The widget property ties the object to the window's widget. The object comes back with one
    // reference, which the table keeps until ReleaseAccessibleObject.
    AtkObject* object = ATK_OBJECT(g_object_new(table_object_get_type(), "widget", widget, nullptr));
    AsTable(object)->owner = table;
    atk_object_initialize(object, widget);
    return object;
}

// Made with one reference, which the table's cell map holds. The role tells a title (row -1) from
// a data cell, and the table object becomes the cell's parent.
AtkObject* NewAccessibleCellObject(AtkObject* tableObject, CAccessibleTable* table, int row, int column) {
    auto* cell = AsCell(g_object_new(cell_object_get_type(), nullptr));
    cell->owner = table;
    cell->row = row;
    cell->column = column;
    AtkObject* object = ATK_OBJECT(cell);
    object->role = row < 0 ? ATK_ROLE_COLUMN_HEADER : ATK_ROLE_TABLE_CELL;
    atk_object_set_parent(object, tableObject);
    return object;
}

AtkObject* AccessibleObjectOf(wxWindow* window) { return gtk_widget_get_accessible(window->GetHandle()); }

// Only the stored row changes, so a reader holding the object keeps it as rows before it come and
// go.
void MoveAccessibleCell(AtkObject* cell, int row) { AsCell(cell)->row = row; }

// The owner is cleared first, so a reader that still holds its own reference gets empty answers
// and a defunct state. A table also lets go of its widget. The reference the table held is dropped
// last.
void ReleaseAccessibleObject(AtkObject* object) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(object, cell_object_get_type())) {
        AsCell(object)->owner = nullptr;
    } else {
        AsTable(object)->owner = nullptr;
        gtk_accessible_set_widget(GTK_ACCESSIBLE(object), nullptr);
    }
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(object);
}
