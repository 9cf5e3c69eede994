#include "profile/CommentWrap.h"

#include <cstdint>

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

/// The code point of one UTF-8 character (already checked by SplitCharacters).
uint32_t CodePoint(const std::string& character) {
    const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(character[k])); };
    switch (character.size()) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

/// Letters of the alphabetic scripts: Latin (with its accented letters), Greek and Cyrillic.
bool IsLetter(const std::string& character) {
    const uint32_t c = CodePoint(character);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;  // × and ÷ are signs
    return (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) || (c >= 0x400 && c <= 0x52F);
}

}  // namespace

bool WrapComment(const std::string& text, int width, const std::string& langCode, const TextWidthFunction& measure,
                 std::vector<std::string>& lines) {
    lines.clear();
    std::vector<std::string> characters;
    if (!SplitCharacters(text, characters)) return false;
    // Languages written with an alphabet cut words with a hyphen; Chinese, Japanese and Korean
    // text may be cut between any two characters.
    const bool hyphenate = langCode != "chs" && langCode != "cht" && langCode != "jpn" && langCode != "kor";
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
