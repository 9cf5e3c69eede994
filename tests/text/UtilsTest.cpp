/*
 * Checks the text-and-time helpers of Utils against tables of inputs and expected results:
 * parse_date in its duration mode (second argument 1) and its date mode (0), mktimegm against the
 * C library's timegm, small_strptime, parse_image_size and the three time formatters. Every
 * failing check prints its input, so a changed rule shows up as the input it broke. Tests that
 * read the clock place the parse between two clock readings. The local-time test sets TZ for one
 * block and calls tzset on both sides, so later tests see the process's own zone.
 */
#include "tests/support/TempDir.h"
#include "text/Utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

namespace {

// One second in microseconds, the unit parse_date returns; for example "00:01:30.5" is 90 *
// kSecond + 500000 = 90500000.
constexpr int64_t kSecond = 1000000;

// Wall-clock time in microseconds since the epoch, on the same scale as parse_date, so a parsed
// "now" can be placed between two readings.
int64_t NowMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// One parse_date input and the microsecond value it must give.
struct TextCase {
    const char* text;
    int64_t expected;
};

// In duration mode a text is read as H:M:S with an optional fraction, or else as plain leading
// seconds; anything else gives 0. Example: "01:02:03.5" is 3723 s, so 3723000000 + 500000 =
// 3723500000.
TEST(TimeUtils, duration_text_parses_to_microseconds) {
    // clang-format off
    const TextCase cases[] = {
        {"01:02:03.5", (3600 + 120 + 3) * kSecond + 500000},
        {"00:01:30.5", 90500000},
        {"1:2:3", 3723 * kSecond},
        {"00:00:10", 10 * kSecond},
        {"-90", -90 * kSecond},
        {"-00:00:10.5", -10500000},
        {"45", 45 * kSecond},
        {"90.25", 90250000},
        {"0.1234567", 123456},  // only six fraction digits count
        {"12abc", 12 * kSecond},  // leading digits are the seconds
        {"01:02", 1 * kSecond},   // not H:M:S, so only the leading number counts
        {"24:00:00", 24 * kSecond},  // hours stop at 23; the rest falls back to plain seconds
        {"00:60:00", 0},             // minutes stop at 59; likewise
        // Neither form: 0.
        {"Full", 0},
        {"", 0},
        {"-", 0},
        {".5", 0},
        {" 45", 0},
        // Far too many seconds: held at the largest value that fits, never wrapped.
        {"99999999999999999999999", (INT64_MAX / kSecond - 1) * kSecond},
    };
    // clang-format on
    for (const TextCase& c : cases) {
        // The text is printed in quotes, so empty inputs and inputs that start with a blank can be
        // told apart. The overflow case expects INT64_MAX / kSecond - 1 = 9223372036853 whole
        // seconds.
        EXPECT_EQ(Utils::parse_date(c.text, 1), c.expected) << '"' << c.text << '"';
    }
    // A null pointer must give 0, the same as unreadable text.
    EXPECT_EQ(Utils::parse_date(nullptr, 1), 0);
}

// Date mode: a trailing Z or z means UTC, so these results do not depend on TZ. 946684800 is 1970
// to 1999, that is 30 * 365 + 7 leap days = 10957 days, times 86400.
TEST(TimeUtils, date_text_ending_in_z_is_read_as_utc) {
    const TextCase cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"1970-01-01 00:00:00.25z", 250000},
        {"2000-01-01T00:00:00Z", 946684800 * kSecond},
        {"20000101T000000Z", 946684800 * kSecond},
        {"2000-01-01t000000Z", 946684800 * kSecond},
        {"2000-02-29 12:00:00Z", 951825600 * kSecond},      // leap day of a 400-year
        {"1900-03-01 00:00:00Z", -2203891200LL * kSecond},  // 1900 has no leap day
        {"1969-12-31 23:59:59Z", -1 * kSecond},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Utils::parse_date(c.text, 0), c.expected) << '"' << c.text << '"';
    }
}

TEST(TimeUtils, date_text_without_z_is_read_as_local_time) {
    {
        // EST5 is a fixed zone five hours behind UTC, and tzset makes the C library use the new TZ
        // value before any parsing.
        qmtest::ScopedEnv zone("TZ", "EST5");  // five hours behind UTC, no summer time
        tzset();
        // Local midnight on 2000-01-01 in EST5 is 05:00 UTC, so the result is 946684800 + 18000
        // seconds.
        EXPECT_EQ(Utils::parse_date("2000-01-01 00:00:00", 0), (946684800 + 5 * 3600) * kSecond);
        // 10:00 local plus five hours is 15:00 UTC, and the .5 adds 500000 microseconds.
        EXPECT_EQ(Utils::parse_date("2000-01-01T10:00:00.5", 0), (946684800 + 15 * 3600) * kSecond + 500000);
    }
    tzset();  // back to the zone the process started with
}

TEST(TimeUtils, time_without_date_is_taken_as_today) {
    // Start of the current UTC day: the time is cut to whole seconds, rounded down to a multiple
    // of 86400, then scaled back to microseconds.
    const int64_t dayStart = NowMicroseconds() / kSecond / 86400 * 86400 * kSecond;
    const int64_t parsed = Utils::parse_date("12:30:00Z", 0);
    const int64_t expected = dayStart + (12 * 3600 + 30 * 60) * kSecond;
    // A run across midnight lands on the next day.
    EXPECT_TRUE(parsed == expected || parsed == expected + 86400 * kSecond) << parsed;
}

// In date mode each of these falls back to the current time: unreadable text, a date with no time,
// an out-of-range month or hour, a lone Z and a null pointer.
TEST(TimeUtils, date_text_whose_time_does_not_parse_gives_the_current_time) {
    const char* const texts[] = {"",  "garbage", "2023-01-15", "2023-13-01T00:00:00Z", "2023-01-15T25:00:00Z",
                                 "Z", nullptr};
    for (const char* text : texts) {
        const int64_t before = NowMicroseconds();
        const int64_t parsed = Utils::parse_date(text, 0);
        const int64_t after = NowMicroseconds();
        EXPECT_GE(parsed, before) << (text ? text : "(null)");
        EXPECT_LE(parsed, after) << (text ? text : "(null)");
    }
}

TEST(TimeUtils, mktimegm_agrees_with_the_c_library_across_centuries) {
    // Steps of 7 years from 1600 to 2400 reach leap years, century years and 400-year years in
    // changing patterns.
    for (int year = 1600; year <= 2400; year += 7) {
        for (int month = 0; month < 12; ++month) {
            struct tm fields {};
            fields.tm_year = year - 1900;
            fields.tm_mon = month;
            // Day 29 in February and day 31 elsewhere push short months into the next month, so
            // both functions must normalise the same way.
            fields.tm_mday = month == 1 ? 29 : 31;  // also rolls over into the next month
            fields.tm_hour = 23;
            fields.tm_min = 59;
            fields.tm_sec = 58;
            // timegm may normalise the struct it is given, so it gets its own copy and both
            // functions start from the same fields.
            struct tm copy = fields;
            ASSERT_EQ(Utils::mktimegm(&fields), static_cast<int64_t>(timegm(&copy))) << year << "-" << month + 1;
        }
    }
}

TEST(TimeUtils, small_strptime_leaves_fields_alone_unless_the_whole_format_matches) {
    struct tm fields {};
    fields.tm_hour = 7;
    // The hour "10" reads fine but the minutes 99 fail. tm_hour staying 7 shows that no field is
    // written until the whole format matches.
    EXPECT_EQ(Utils::small_strptime("10:99:00", "%H:%M:%S", &fields), nullptr);
    EXPECT_EQ(fields.tm_hour, 7);

    const char* text = "100%x";
    // %H takes exactly "10", which leaves "0%x", and the literal %% cannot match the "0".
    EXPECT_EQ(Utils::small_strptime(text, "%H%%", &fields), nullptr);  // "%H" takes two digits
    // %S reads 10, %M reads 00, %% matches the percent sign and x matches itself, so the result
    // points at text + 5, the end of the text.
    EXPECT_EQ(Utils::small_strptime(text, "%S%M%%x", &fields), text + 5);
    EXPECT_EQ(fields.tm_sec, 10);
    EXPECT_EQ(fields.tm_min, 0);

    // An unknown directive or a format ending in "%" never matches.
    EXPECT_EQ(Utils::small_strptime("10", "%q", &fields), nullptr);
    EXPECT_EQ(Utils::small_strptime("10", "%H%", &fields), nullptr);
}

// Named sizes map to fixed dimensions, and WxH or W*H text is read with anything after the height
// ignored.
TEST(TimeUtils, frame_size_parses_names_and_width_by_height) {
    struct SizeCase {
        const char* text;
        int width;
        int height;
    };
    const SizeCase good[] = {
        {"qcif", 176, 144},    {"ntsc-film", 352, 240},     {"4cif", 704, 576},    {"spal", 768, 576},
        {"320x240", 320, 240}, {"128x96 (sqcif)", 128, 96}, {"640*480", 640, 480}, {"1x1", 1, 1},
    };
    for (const SizeCase& c : good) {
        int width = -7;
        int height = -7;
        EXPECT_EQ(Utils::parse_image_size(&width, &height, c.text), 0) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }

    // These fail: zero or negative sides, a missing side, names in the wrong case, a doubled
    // separator, and sides too big for an int (2^32 is 4294967296). Each failure must leave both
    // outputs at the -7 marker.
    const char* const bad[] = {"Auto", "0x240",    "320x0",         "320",         "", "x240", "-320x240",
                               "QCIF", "320xx240", "99999999999x2", "2x4294967296"};
    for (const char* text : bad) {
        int width = -7;
        int height = -7;
        EXPECT_EQ(Utils::parse_image_size(&width, &height, text), -1) << text;
        EXPECT_EQ(width, -7) << text;  // untouched on failure
        EXPECT_EQ(height, -7) << text;
    }
    int width = 0;
    // A null output pointer or a null text gives -1.
    EXPECT_EQ(Utils::parse_image_size(&width, nullptr, "qcif"), -1);
    EXPECT_EQ(Utils::parse_image_size(&width, &width, nullptr), -1);
}

TEST(TimeUtils, times_format_as_hours_minutes_seconds) {
    EXPECT_EQ(Utils::ToTime(0), "00:00:00");
    // 3725999999 microseconds is 3725.999999 s; the fraction is cut off, not rounded, so the
    // result is 01:02:05.
    EXPECT_EQ(Utils::ToTime(wxLongLong(3725999999LL)), "01:02:05");  // fraction dropped
    // Hours do not wrap at 24 and may take more than two digits.
    EXPECT_EQ(Utils::ToTime(wxLongLong(100LL * 3600 * kSecond)), "100:00:00");
    EXPECT_EQ(Utils::ToTime(wxLongLong(-5 * kSecond)), "-00:00:05");
    // INT64_MIN has no positive int64 counterpart, so only the sign is checked.
    EXPECT_EQ(Utils::ToTime(wxLongLong(INT64_MIN)).front(), '-');

    EXPECT_EQ(Utils::ToTimeEx(3725), "01:02:05");
    EXPECT_EQ(Utils::ToTimeEx(59), "00:00:59");
    EXPECT_EQ(Utils::ToTimeEx(360000), "100:00:00");
    EXPECT_EQ(Utils::ToTimeEx(-3725), "-01:02:05");
    // -2147483648 s: 596523 * 3600 = 2147482800, which leaves 848 s, that is 14 min 8 s.
    EXPECT_EQ(Utils::ToTimeEx(INT_MIN), "-596523:14:08");

    // As a screen reader says a position: no leading hours or zeros.
    const std::pair<int, const char*> spoken[] = {{0, "0:00"}, {42, "0:42"}, {190, "3:10"}, {3599, "59:59"},
                                                  {3600, "1:00:00"}, {360005, "100:00:05"}, {-5, "0:00"}};
    // ToShortTime leaves out the hours under one hour and does not pad the leading field; negative
    // seconds show as 0:00.
    for (const auto& [seconds, text] : spoken) EXPECT_EQ(Utils::ToShortTime(seconds), text) << seconds;

    // What the trim dialog stores reads back as the same start time.
    EXPECT_EQ(Utils::parse_date(Utils::ToTimeEx(3725).c_str(), 1), 3725 * kSecond);
}

}  // namespace
