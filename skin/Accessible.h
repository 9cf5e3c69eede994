#pragma once

#include <wx/string.h>

#include <functional>

class AButton;
class wxWindow;
typedef struct _AtkObject AtkObject;
typedef struct _GtkWidget GtkWidget;

// What a screen reader learns about windows the skins draw, through the toolkit's
// accessibility objects.

/// Gives the button's widget an accessible that reads as a push button (a toggle button, checked
/// while selected, for a two-state page button), named with its caption or else its tool tip,
/// greyed (not enabled, sensitive or focusable) while the button is disabled, with one action,
/// "press", that clicks it. It asks the button each time, so it follows language and caption.
void AttachButtonAccessible(AButton* button);
/// Before the button goes: a reader still holding its accessible gets nothing more from it.
void DetachButtonAccessible(AButton* button);
/// Tells a listening reader what changed (name, greyed, checked) since it was last told.
void NoteButtonChanges(AButton* button);

/// Names `field` after `label` (its text without mnemonics) and links the two both ways, so
/// that a reader says the label on reaching the field. A combo box thus reads as its label, not
/// as its value. Call again when the label's text changes.
void LabelFieldBy(wxWindow* field, wxWindow* label);
/// Names a window that has no label beside it.
void NameForReaders(wxWindow* window, const wxString& name);
/// "0:42 of 3:10" in the language's words, with the times as the player writes them.
wxString PositionOfLengthText(long positionSeconds, long lengthSeconds);
/// Lets a slider tell its value as text (a time, say) rather than as a bare number, which a
/// reader would speak as a percentage. `valueText` is asked each time; empty leaves the number.
/// Name it with NameForReaders afterwards.
void DescribeSliderValue(wxWindow* slider, std::function<wxString()> valueText);

/// Makes the widget answer a reader's first request for its accessible with `answer(owner)`
/// (a drawn table, say, that is built only when somebody reads it); null from `answer` gives
/// the toolkit's own. A null `answer` undoes it.
using AccessibleAnswer = AtkObject* (*)(void* owner);
void AnswerAccessibleWith(GtkWidget* widget, AccessibleAnswer answer, void* owner);
