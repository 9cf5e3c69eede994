#pragma once

#include <string>
#include <string_view>

// Letter case of the ASCII letters only. Option names, profile keys, extensions and DVD file names
// are ASCII, while any other byte (UTF-8 text, Latin-1 names on disc) must pass through untouched,
// whatever locale the process runs in: so no std::tolower here.

/// The text with the letters A-Z in lower case.
std::string AsciiLower(std::string text);

/// The text with the letters a-z in upper case.
std::string AsciiUpper(std::string text);

/// True when the two texts differ at most in the case of ASCII letters.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

/// Orders texts as their AsciiLower forms would be ordered, byte by byte as unsigned values
/// (shorter first where one starts the other): below 0, 0 or above 0.
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b);

/// A map or set ordering that ignores the case of ASCII letters.
struct LessIgnoringAsciiCase {
    bool operator()(std::string_view a, std::string_view b) const { return CompareIgnoringAsciiCase(a, b) < 0; }
};
