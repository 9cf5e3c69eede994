#pragma once

#include <wx/stattext.h>

/// A caption of the profile panel: plain static text.
class wxFlyWord : public wxStaticText {
public:
    using wxStaticText::wxStaticText;
};
