#pragma once

#include <wx/string.h>

#include <string>

// Text is UTF-8 in std::string everywhere inside the application; these convert at the
// toolkit's boundary.
inline wxString ToWx(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

inline std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}
