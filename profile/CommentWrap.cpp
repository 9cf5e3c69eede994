#include "profile/CommentWrap.h"

namespace {

/// Splits UTF-8 text into its characters; false on a broken sequence.
bool SplitCharacters(const std::string& text, std::vector<std::string>& characters) {
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        size_t length = 0;
        if (lead < 0x80)
            length = 1;
        else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2)
            length = 2;
        else if ((lead & 0xF0) == 0xE0)
            length = 3;
        else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return false;
        if (at + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
        }
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return true;
}

bool IsLetter(const std::string& character) {
    if (character.size() != 1) return false;
    const char c = character[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool WrapComment(const std::string& text, int width, const std::string& langCode, const TextWidthFunction& measure,
                 std::vector<std::string>& lines) {
    lines.clear();
    std::vector<std::string> characters;
    if (!SplitCharacters(text, characters)) return false;
    const bool hyphenate = langCode.empty() || langCode == "enu";
    const int limit = width - 10;

    size_t next = 0;
    while (next < characters.size()) {
        std::string line;
        size_t taken = 0;
        // The first character always goes in, so a box narrower than one character still ends.
        while (next < characters.size() && (taken == 0 || measure(line) < limit)) {
            line += characters[next++];
            ++taken;
        }
        const bool cutByWidth = next < characters.size();
        if (hyphenate && cutByWidth && taken >= 2) {
            const std::string& last = characters[next - 1];
            if (IsLetter(last) && IsLetter(characters[next])) {
                const bool wordGoesOn = IsLetter(characters[next - 2]);
                line.erase(line.size() - last.size());
                line += wordGoesOn ? "-" : " ";
                --next;
            }
        }
        lines.push_back(line);
    }
    return true;
}
