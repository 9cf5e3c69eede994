/*
 * Cuts a set of blank characters from the ends of a text and returns a new string.
 */
#include "base/Trim.h"

std::string Trimmed(std::string_view text, std::string_view blanks) {
    const size_t first = text.find_first_not_of(blanks);
    // Once a non-blank is found, the last non-blank is at or after it, so the length below is at
    // least 1.
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(blanks) + 1 - first));
}

std::string TrimmedStart(std::string_view text, std::string_view blanks) {
    const size_t first = text.find_first_not_of(blanks);
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimmedEnd(std::string_view text, std::string_view blanks) {
    const size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}
