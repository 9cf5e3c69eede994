#pragma once

// Reading a window the way a screen reader does, through the toolkit's accessibility objects
// (which answer in-process without the screen reader bus).

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace qmtest {

/// The object a reader is given for the window (the one that takes the focus for scrolled windows).
inline AtkObject* AccessibleOf(wxWindow* window) { return gtk_widget_get_accessible(window->GetConnectWidget()); }

inline std::string NameOf(AtkObject* object) {
    const char* name = object ? atk_object_get_name(object) : nullptr;
    return name ? name : "";
}

inline bool HasState(AtkObject* object, AtkStateType state) {
    AtkStateSet* states = atk_object_ref_state_set(object);
    const bool has = atk_state_set_contains_state(states, state);
    g_object_unref(states);
    return has;
}

/// The cell's name, as the table hands it out.
inline std::string CellName(AtkObject* table, int row, int column) {
    AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, column);
    const std::string name = NameOf(cell);
    if (cell) g_object_unref(cell);
    return name;
}

/// Every row's cell names.
inline std::vector<std::vector<std::string>> TableRows(AtkObject* table) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < atk_table_get_n_rows(ATK_TABLE(table)); ++row) {
        rows.emplace_back();
        for (int column = 0; column < atk_table_get_n_columns(ATK_TABLE(table)); ++column)
            rows.back().push_back(CellName(table, row, column));
    }
    return rows;
}

/// The names of the object's children, as a reader walking the tree finds them.
inline std::vector<std::string> ChildNames(AtkObject* object) {
    std::vector<std::string> names;
    for (int index = 0; index < atk_object_get_n_accessible_children(object); ++index) {
        AtkObject* child = atk_object_ref_accessible_child(object, index);
        names.push_back(NameOf(child));
        if (child) g_object_unref(child);
    }
    return names;
}

/// The first object below `object` (itself included) with the role, walking children as a
/// reader walks the tree; tables are not entered. Null when there is none.
inline AtkObject* FindRole(AtkObject* object, AtkRole role, int depth = 0) {
    if (!object || depth > 40) return nullptr;
    if (atk_object_get_role(object) == role) return object;
    if (ATK_IS_TABLE(object)) return nullptr;
    for (int index = 0; index < atk_object_get_n_accessible_children(object); ++index) {
        AtkObject* child = atk_object_ref_accessible_child(object, index);
        AtkObject* found = FindRole(child, role, depth + 1);
        if (child) g_object_unref(child);
        if (found) return found;
    }
    return nullptr;
}

}  // namespace qmtest
