// How the converter reads option values written by profiles of every era.
#include "vemto/ValueParsing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

using namespace vemto;

namespace {

// Turns an optional into text, or "none", so EXPECT_EQ can compare two optionals and print both
// when they differ.
template <typename Value>
std::string Shown(const std::optional<Value>& value) {
    return value ? std::to_string(*value) : std::string("none");
}

// A ratio is shown as num/den without reducing it, so comparing Shown strings needs the exact
// fraction: 50/2 does not match 25/1.
std::string Shown(const std::optional<AVRational>& value) {
    return value ? std::to_string(value->num) + "/" + std::to_string(value->den) : std::string("none");
}

/// Both none, or both numbers that agree to a millionth of their size.
void ExpectSameNumber(const std::optional<double>& actual, const std::optional<double>& expected) {
    // Asserted first, so *actual is never read when it is absent.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << Shown(actual);
    if (!expected) return;
    // The tolerance grows with the value but never drops below 1e-6: 1e20 allows 1e14, while 0.5
    // allows 1e-6.
    EXPECT_NEAR(*actual, *expected, 1e-6 * std::max(1.0, std::fabs(*expected)));
}

void ExpectSameRatio(const std::optional<AVRational>& actual, const std::optional<AVRational>& expected) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << Shown(actual);
    if (!expected) return;
    // A zero or negative denominator fails here before av_q2d could turn it into an infinite or
    // NaN value.
    ASSERT_GT(actual->den, 0);
    // An absolute tolerance of 1e-4: 17777/10000 passes against 16/9, since they differ by about
    // 0.00008.
    EXPECT_NEAR(av_q2d(*actual), av_q2d(*expected), 1e-4) << Shown(actual);
}

}  // namespace

// Blank text or "auto" in any letter case, with blanks around it, means not set; anything longer
// or different does not.
TEST(ConverterValues, auto_or_nothing_means_not_set) {
    for (const char* value : {"", "  ", "\t", "Auto", "AUTO", "auto", " Auto "})
        EXPECT_TRUE(IsAuto(value)) << '"' << value << '"';
    for (const char* value : {"Automatic", "0", "Auto (x)", "none", "-"})
        EXPECT_FALSE(IsAuto(value)) << '"' << value << '"';
}

// Trimmed strips spaces, tabs, CR and LF at both ends; IsTrue takes 1, true, yes and on in any
// case once trimmed, but not other numbers or extra words.
TEST(ConverterValues, blanks_and_letter_case) {
    EXPECT_EQ(Trimmed("  a b\t\r\n"), "a b");
    EXPECT_EQ(Trimmed(" \t "), "");
    EXPECT_EQ(Trimmed("x"), "x");
    EXPECT_EQ(AsciiLower("MPEG4-Part_2 ÄÖ"), "mpeg4-part_2 ÄÖ") << "only ASCII letters change; UTF-8 bytes stay as they are";
    for (const char* value : {"1", "true", "Yes", " ON ", "TRUE"}) EXPECT_TRUE(IsTrue(value)) << value;
    for (const char* value : {"0", "no", "off", "", "2", "yes please"}) EXPECT_FALSE(IsTrue(value)) << value;
}

// Both readers stop at the first character that cannot continue the number. LeadingInteger stops
// at the dot, so "29.97" gives 29, and needs a digit first, so ".5" gives none. Neither reads an
// exponent, so "1e3" gives 1.
TEST(ConverterValues, leading_numbers_ignore_a_description) {
    struct Case {
        const char* text;
        std::optional<double> number;
        std::optional<int64_t> integer;
    };
    // clang-format off
    const Case cases[] = {
        {"2 (Stereo)", 2, 2},
        {"1 (Mono)", 1, 1},
        {"768", 768, 768},
        {"29.97", 29.97, 29},
        {" 12 ", 12, 12},
        {".5", 0.5, std::nullopt},
        {"5.", 5, 5},
        {"-3", -3, -3},
        {"+4", 4, 4},
        {"-1.5", -1.5, -1},
        {"1e3", 1, 1},
        {"abc", std::nullopt, std::nullopt},
        {"(2) Stereo", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"- 3", std::nullopt, std::nullopt},
        {"Auto", std::nullopt, std::nullopt},
        // The largest and smallest whole numbers that fit, and the first ones that do not.
        {"9223372036854775807", 9223372036854775807.0, INT64_MAX},
        {"-9223372036854775807", -9223372036854775807.0, -INT64_MAX},
        {"9223372036854775808", 9223372036854775808.0, std::nullopt},
        {"99999999999999999999", 1e20, std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + '"');
        // A decimal value can be as big as 1e20; the whole number gives none once it passes
        // INT64_MAX.
        ExpectSameNumber(LeadingNumber(c.text), c.number);
        EXPECT_EQ(Shown(LeadingInteger(c.text)), Shown(c.integer));
    }
}

// Numbers below 100000 are kbit/s unless a k or M follows: "99999" gives 99999000 but "100000"
// stays 100000 bit/s. Fractions scale too, "0.5" giving 500. Zero, negatives, a value as small as
// 0.1 bit/s from "0.0001", and huge values give none.
TEST(ConverterValues, bit_rates_are_kilobits_unless_suffixed_or_large) {
    struct Case {
        const char* text;
        std::optional<int64_t> bitsPerSecond;
    };
    // clang-format off
    const Case cases[] = {
        {"1500", 1500000},
        {"1500k", 1500000},
        {"1500K", 1500000},
        {"1500 k", 1500000},
        {"1.5M", 1500000},
        {"2m", 2000000},
        {"128 (kbit/s)", 128000},
        {"64.5", 64500},
        {"0.5", 500},
        // 100000 and above are bit/s already; just below is still kbit/s.
        {"99999", 99999000},
        {"100000", 100000},
        {"8000000", 8000000},
        {"20000000", 20000000},
        {"20000k", 20000000},
        {"20M", 20000000},
        {"Auto", std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"0k", std::nullopt},
        {"0.0001", std::nullopt},
        {"-64", std::nullopt},
        {"fast", std::nullopt},
        {"k", std::nullopt},
        // Beyond any encoder's reach.
        {"100000M", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Shown(BitRate(c.text)), Shown(c.bitsPerSecond)) << '"' << c.text << '"';
}

// Width and height may be split by x, X, * or :, or come from a name such as hd720 or qcif; each
// side must be 1 to 16384 and blanks around the separator are refused.
TEST(ConverterValues, sizes_by_number_or_name) {
    struct Case {
        const char* text;
        bool read;
        int width, height;
    };
    // clang-format off
    const Case cases[] = {
        {"640x480", true, 640, 480},
        {"640X480", true, 640, 480},
        {"640*480", true, 640, 480},
        {"640:480", true, 640, 480},
        {" 320x240 ", true, 320, 240},
        {"768x576 (PAL)", true, 768, 576},
        {"hd720", true, 1280, 720},
        {"HD1080", true, 1920, 1080},
        {"pal", true, 720, 576},
        {"ntsc", true, 720, 480},
        {"qcif", true, 176, 144},
        {"16cif", true, 1408, 1152},
        {"uhd2160", true, 3840, 2160},
        {"1x1", true, 1, 1},
        {"16384x16384", true, 16384, 16384},
        {"16385x16", false, 0, 0},
        {"16x16385", false, 0, 0},
        {"99999999999x2", false, 0, 0},
        {"0x480", false, 0, 0},
        {"640x0", false, 0, 0},
        {"640", false, 0, 0},
        {"640x", false, 0, 0},
        {"x480", false, 0, 0},
        {"-640x480", false, 0, 0},
        {"640 x 480", false, 0, 0},
        {"Auto", false, 0, 0},
        {"", false, 0, 0},
        {"hd", false, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + '"');
        // -7 is a sentinel that shows whether a refused size wrote to the outputs.
        int width = -7, height = -7;
        ASSERT_EQ(ParseSize(c.text, width, height), c.read);
        if (c.read) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        } else {
            EXPECT_EQ(width, -7) << "a refused size leaves the old one";
            EXPECT_EQ(height, -7);
        }
    }
}

// Decimals close to an NTSC rate become the exact x000/1001 fraction, while a written fraction
// such as 2997/100 stays as given. The Shown comparison needs the reduced form, e.g. 12.5 as 25/2.
// Rates must be above 0 and no more than 1000.
TEST(ConverterValues, frame_rates_with_exact_ntsc_fractions) {
    struct Case {
        const char* text;
        std::optional<AVRational> rate;
    };
    // clang-format off
    const Case cases[] = {
        {"25", AVRational{25, 1}},
        {"25 (PAL)", AVRational{25, 1}},
        {"12.5", AVRational{25, 2}},
        {"30", AVRational{30, 1}},
        {"29.97", AVRational{30000, 1001}},
        {"29.970", AVRational{30000, 1001}},
        {"29.97002997", AVRational{30000, 1001}},
        {"23.98", AVRational{24000, 1001}},
        {"23.976", AVRational{24000, 1001}},
        {"47.952", AVRational{48000, 1001}},
        {"59.94", AVRational{60000, 1001}},
        {"119.88", AVRational{120000, 1001}},
        {"30000/1001", AVRational{30000, 1001}},
        {"2997/100", AVRational{2997, 100}},
        {"ntsc", AVRational{30000, 1001}},
        {"PAL", AVRational{25, 1}},
        {"film", AVRational{24, 1}},
        {"ntsc-film", AVRational{24000, 1001}},
        {"1000", AVRational{1000, 1}},
        {"Auto", std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"-25", std::nullopt},
        {"1000.5", std::nullopt},
        {"25/0", std::nullopt},
        {"0/1", std::nullopt},
        {"/25", std::nullopt},
        {"fast", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Shown(FrameRate(c.text)), Shown(c.rate)) << '"' << c.text << '"';
}

// One to three clock fields are read: "1:30" gives 90 and "01:02:03" gives 3600 + 120 + 3 = 3723.
// Unlike LeadingNumber, any text left after the time, a unit or an exponent included, gives none.
TEST(ConverterValues, times_in_seconds_or_clock_form) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // clang-format off
    const Case cases[] = {
        {"00:01:02.5", 62.5},
        {"01:02:03", 3723},
        {"1:30", 90},
        {"90", 90},
        {"2.40", 2.4},
        {"0.00", 0},
        {" 5 ", 5},
        {".5", 0.5},
        {"-1.5", -1.5},
        {"-00:00:01", -1},
        {"Full", std::nullopt},
        {"Auto", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"1::2", std::nullopt},
        {":30", std::nullopt},
        {"1:", std::nullopt},
        {"12abc", std::nullopt},
        {"1e3", std::nullopt},
        {"10 s", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + '"');
        ExpectSameNumber(TimeSeconds(c.text), c.seconds);
    }
}

// A ratio or a decimal is accepted: 32:18 reduces to 16/9 and 2.35 becomes 47/20. Ratios that are
// zero, negative, as large as 101, or extremely flat or tall give none.
TEST(ConverterValues, aspect_ratios_as_ratio_or_number) {
    struct Case {
        const char* text;
        std::optional<AVRational> ratio;
    };
    // clang-format off
    const Case cases[] = {
        {"16:9", AVRational{16, 9}},
        {"4/3", AVRational{4, 3}},
        {"32:18", AVRational{16, 9}},
        {"2.35", AVRational{47, 20}},
        {"1.7777", AVRational{16, 9}},
        {"1", AVRational{1, 1}},
        {"Auto", std::nullopt},
        {"0:1", std::nullopt},
        {"16:0", std::nullopt},
        {"-16:9", std::nullopt},
        {"wide", std::nullopt},
        {"101", std::nullopt},
        // A ratio so flat or so tall that no picture could be shown with it; it must not come
        // back as 0/1, which downstream means "unknown".
        {"1:100000", std::nullopt},
        {"100000:1", std::nullopt},
        {"0.00001", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + '"');
        ExpectSameRatio(AspectRatio(c.text), c.ratio);
    }
}

// Exactly six hexadecimal digits in any case, with an optional # or 0x prefix and blanks around
// them; five or seven digits, names and signs give none.
TEST(ConverterValues, colours_as_six_hexadecimal_digits) {
    struct Case {
        const char* text;
        std::optional<uint32_t> colour;
    };
    const Case cases[] = {
        {"FFFFFF", 0xFFFFFFu},    {"ff0000", 0xFF0000u},    {"#00Ff00", 0x00FF00u},  {"0x0000FF", 0x0000FFu},
        {" 123456 ", 0x123456u},  {"000000", 0u},           {"FFFFF", std::nullopt}, {"1234567", std::nullopt},
        {"GGGGGG", std::nullopt}, {"", std::nullopt},       {"#", std::nullopt},     {"0x", std::nullopt},
        {"white", std::nullopt},  {"-12345", std::nullopt},
    };
    // Colours are compared as decimal text through Shown, so 0xFF0000 shows up as 16711680 in a
    // failure message.
    for (const Case& c : cases) EXPECT_EQ(Shown(Colour(c.text)), Shown(c.colour)) << '"' << c.text << '"';
}
