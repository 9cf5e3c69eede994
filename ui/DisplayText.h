#pragma once

#include <wx/strconv.h>
#include <wx/string.h>

#include <string>

/// Text from outside the application (converter output, file names) for showing on screen. It
/// should be UTF-8 but need not be: where ToWx would give an empty string for one stray byte,
/// this keeps every valid character and writes each invalid byte as a "\ooo" octal escape.
inline wxString ToDisplayText(const std::string& text) {
    const wxString converted = wxString::FromUTF8(text.data(), text.size());
    if (!converted.empty() || text.empty()) return converted;
    static const wxMBConvUTF8 lenient(wxMBConvUTF8::MAP_INVALID_UTF8_TO_OCTAL);
    return wxString(text.data(), lenient, text.size());
}
