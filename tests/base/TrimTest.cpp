/*
 * Checks that trimming removes characters from both ends, the start or the end of a string, and
 * only there. By default only ASCII whitespace counts, so a UTF-8 no-break space and an embedded
 * null stay; a second argument names the characters to remove instead.
 */
#include "base/Trim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TrimCase {
    std::string text;
    std::string both;
    std::string start;
    std::string end;
};

TEST(Trim, drops_ascii_blanks_at_the_ends_only) {
    // clang-format off
    const TrimCase cases[] = {
        {"", "", "", ""},
        {" \t\n\v\f\r", "", "", ""},
        {"  2 (Stereo)\r\n", "2 (Stereo)", "2 (Stereo)\r\n", "  2 (Stereo)"},
        {"a", "a", "a", "a"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // UTF-8 no-break space stays
        {std::string(" \0 ", 3), std::string("\0", 1), std::string("\0 ", 2), std::string(" \0", 2)},
    };
    // clang-format on
    for (const TrimCase& c : cases) {
        // Quoting the text in the failure message makes leading and trailing blanks visible.
        EXPECT_EQ(Trimmed(c.text), c.both) << '"' << c.text << '"';
        EXPECT_EQ(TrimmedStart(c.text), c.start) << '"' << c.text << '"';
        EXPECT_EQ(TrimmedEnd(c.text), c.end) << '"' << c.text << '"';
    }
}

TEST(Trim, trims_only_the_blanks_named) {
    EXPECT_EQ(Trimmed(" \tvalue\r", " \t"), "value\r");
    // The set is read character by character, not as a prefix: "*." strips any leading or trailing
    // '*' or '.', and an empty set strips nothing.
    EXPECT_EQ(Trimmed("*.mp4", "*."), "mp4");
    EXPECT_EQ(Trimmed("value", ""), "value");
}

}  // namespace
