#pragma once

#include <string>
#include <string_view>

/// The blanks the C locale's std::isspace knows: space, tab, line feed, vertical tab, form feed
/// and carriage return. Other bytes, a UTF-8 no-break space among them, are kept.
inline constexpr std::string_view kAsciiBlanks = " \t\n\v\f\r";

/// The text without the characters of `blanks` at either end.
std::string Trimmed(std::string_view text, std::string_view blanks = kAsciiBlanks);

/// The text without the characters of `blanks` at its start.
std::string TrimmedStart(std::string_view text, std::string_view blanks = kAsciiBlanks);

/// The text without the characters of `blanks` at its end.
std::string TrimmedEnd(std::string_view text, std::string_view blanks = kAsciiBlanks);
