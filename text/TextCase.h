#pragma once

#include <algorithm>
#include <string>

// Letter case of the ASCII letters only: option names, profile keys, extensions and the like
// are ASCII, and UTF-8 text must pass through unchanged.

inline std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

inline bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}
