#include "base/AsciiCase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct CaseFold {
    std::string text;
    std::string lower;
    std::string upper;
};

TEST(AsciiCase, folds_ascii_letters_and_leaves_every_other_byte) {
    // clang-format off
    const CaseFold cases[] = {
        {"", "", ""},
        {"VTS_01_0.IFO", "vts_01_0.ifo", "VTS_01_0.IFO"},
        {"Mp4 @[`{", "mp4 @[`{", "MP4 @[`{"},  // the neighbours of A-Z and a-z stay
        {"Ümlaut ÉTÉ", "Ümlaut ÉtÉ", "ÜMLAUT ÉTÉ"},  // UTF-8 letters keep their case and bytes
        {"\xC9\xE9", "\xC9\xE9", "\xC9\xE9"},          // Latin-1 É and é, as a disc may name them
        {std::string("A\0b", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    // clang-format on
    for (const CaseFold& c : cases) {
        EXPECT_EQ(AsciiLower(c.text), c.lower) << c.text;
        EXPECT_EQ(AsciiUpper(c.text), c.upper) << c.text;
        EXPECT_TRUE(EqualsIgnoringAsciiCase(c.lower, c.upper)) << c.text;
    }
}

struct Comparison {
    const char* a;
    const char* b;
    int expected;  // the sign of the comparison
};

TEST(AsciiCase, compares_ignoring_only_ascii_case) {
    // clang-format off
    const Comparison cases[] = {
        {"IsSysProfile", "issysprofile", 0},
        {"abc", "ABD", -1},
        {"ab", "AB c", -1},                 // a text that starts the other comes first
        {"Z", "a", 1},                      // by letter, not by the case's byte value
        {"_", "a", -1},                     // '_' lies between the capitals and the small letters
        {"\xC3\xA9", "\xC3\x89", 1},        // é and É differ: only ASCII folds
        {"z", "\xC3\xA9", -1},              // bytes compare unsigned, so UTF-8 sorts after ASCII
    };
    // clang-format on
    for (const Comparison& c : cases) {
        const int sign = CompareIgnoringAsciiCase(c.a, c.b);
        EXPECT_EQ((sign > 0) - (sign < 0), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.expected == 0) << c.a << " / " << c.b;
    }
}

TEST(AsciiCase, map_with_the_ordering_finds_a_key_in_any_case) {
    std::map<std::string, int, LessIgnoringAsciiCase> keys{{"Name", 1}, {"name2", 2}};
    EXPECT_EQ(keys.count("NAME"), 1u);
    EXPECT_FALSE(keys.emplace("nAmE", 3).second);
    EXPECT_EQ(keys.at("NAME2"), 2);
}

}  // namespace
