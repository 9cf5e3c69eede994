// Which typed values the option grid takes: exactly those the converter reads for the option.
#include "profile/OptionValueCheck.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: an option name, a typed value, and whether IsValidOptionValue must accept
// it.
struct ValueCase {
    const char* option;
    const char* value;
    bool valid;
};

// clang-format off
const ValueCase kCases[] = {
    {"s", "640x480", true},        {"s", "768x576 (PAL)", true}, {"s", "qcif", true},   {"s", "Auto", true},
    {"s", "abc", false},           {"s", "640x", false},         {"s", "x480", false},
    {"b", "768", true},            {"b", "1.5M", true},          {"b", "fast", false},  {"b", "0", false},
    {"ab", "128", true},           {"ab", "-5", false},
    {"r", "25", true},             {"r", "29.97", true},         {"r", "30000/1001", true}, {"r", "ntsc", true},
    {"r", "quick", false},         {"r", "0", false},
    {"aspect", "16:9", true},      {"aspect", "1.3333", true},   {"aspect", "wide", false},
    {"ss", "00:01:30", true},      {"ss", "90.5", true},         {"ss", "1:2:3:4", false}, {"ss", "-3", false},
    {"t", "Full", true},           {"t", "00:00:10.00", true},   {"t", "ten", false},
    {"padcolor", "FF8000", true},  {"padcolor", "orange", false},
    {"croptop", "16", true},       {"croptop", "-2", false},     {"croptop", "9000", false},
    {"ar", "44100", true},         {"ar", "44", false},
    {"title", "anything at all", true}, {"vcodec", "whatever", true},
};
// clang-format on

TEST(OptionValueCheck, takes_what_the_converter_reads_and_refuses_the_rest) {
    // Each case is checked on its own, and the streamed message names the option and its quoted
    // value so a failing row can be found among the many. Options with no checked kind, such as
    // title and vcodec, accept any text.
    for (const ValueCase& c : kCases)
        EXPECT_EQ(c.valid, IsValidOptionValue(c.option, c.value)) << c.option << " = \"" << c.value << "\"";
}

// A nonzero hint id marks an option whose values are checked. "g" is listed here although it has
// no row in kCases, while title, which accepts anything, must give 0.
TEST(OptionValueCheck, every_checked_kind_has_a_hint_and_unchecked_options_none) {
    for (const char* option : {"s", "b", "r", "aspect", "ss", "padcolor", "croptop", "ar", "g"})
        EXPECT_NE(0u, GetOptionValueHintId(option)) << option;
    EXPECT_EQ(0u, GetOptionValueHintId("title"));
}

}  // namespace
