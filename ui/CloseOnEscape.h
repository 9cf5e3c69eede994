#pragma once

#include <wx/dialog.h>

/// Makes Escape close `dialog` as its close box does, for dialogs without a Cancel button (the
/// toolkit presses a Cancel button on Escape and does nothing without one).
inline void CloseOnEscape(wxDialog* dialog) {
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
            dialog->Close();
        else
            event.Skip();
    });
}
