/*
 * Changes and compares letter case one byte at a time, touching only A-Z and a-z, so every other
 * byte passes through unchanged.
 */
#include "base/AsciiCase.h"

namespace {

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string AsciiLower(std::string text) {
    for (char& c : text) c = LowerLetter(c);
    return text;
}

std::string AsciiUpper(std::string text) {
    for (char& c : text) c = UpperLetter(c);
    return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Sizes are checked first, so texts of different lengths skip the loop.
    return a.size() == b.size() && CompareIgnoringAsciiCase(a, b) == 0;
}

int CompareIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The shared start is compared first, and if it is equal the shorter text orders first: "ab"
    // against "AbC" gives -1.
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t index = 0; index < common; ++index) {
        // As unsigned bytes, the way std::string compares, so UTF-8 sorts after ASCII.
        const auto left = static_cast<unsigned char>(LowerLetter(a[index]));
        const auto right = static_cast<unsigned char>(LowerLetter(b[index]));
        if (left != right) return left < right ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
