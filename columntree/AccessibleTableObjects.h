#pragma once

#include <string>

class CAccessibleTable;
class wxWindow;
struct _AtkObject;

// The toolkit's accessibility objects behind CAccessibleTable: the table object, which answers
// every question by asking the table's source, and the cell objects. Objects cut off from their
// table (released) read as defunct, so that a reader still holding one never reaches freed
// memory.

/// From now on the toolkit answers for the window with `table`'s object (null: with its own
/// object again).
void AnswerWithAccessibleTable(wxWindow* window, CAccessibleTable* table);
_AtkObject* NewAccessibleTableObject(wxWindow* window, CAccessibleTable* table);
/// A cell of the table object (row -1: the column's title).
_AtkObject* NewAccessibleCellObject(_AtkObject* tableObject, CAccessibleTable* table, int row, int column);
/// The cell's row moved, its object stays.
void MoveAccessibleCell(_AtkObject* cell, int row);
/// Cuts the object off its table and drops the reference to it.
void ReleaseAccessibleObject(_AtkObject* object);
/// The toolkit's object for any window.
_AtkObject* AccessibleObjectOf(wxWindow* window);

/// A text as a reader says it: without the blanks that pad some cells.
std::string AccessibleSpokenText(const std::string& text);
/// The window holds the keyboard focus.
bool AccessibleHasKeyboard(wxWindow* window);
