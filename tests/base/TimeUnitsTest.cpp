/*
 * Checks conversions between seconds, milliseconds and microseconds against tables of inputs and
 * expected counts, streaming the input after a failed check so the failing row can be told apart.
 * The cases fix three rules: fractions are cut toward zero, results beyond the int64 range
 * (infinity included) are held at its ends, and NaN gives zero.
 */
#include "base/TimeUnits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The ends of the int64 range, where the converters are expected to stop instead of overflowing.
constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();

struct FromSeconds {
    double seconds;
    int64_t microseconds;
    int64_t milliseconds;
};

TEST(TimeUnits, seconds_to_whole_counts_drop_the_fraction_towards_zero) {
    // clang-format off
    const FromSeconds cases[] = {
        {0, 0, 0},
        {90.5, 90500000, 90500},
        {1.0000019, 1000001, 1000},
        {-1.0000019, -1000001, -1000},   // towards zero, not down: -1.9 ms is -1 ms
        {-0.0009, -900, 0},
        {1e300, kMost, kMost},           // held at the ends of the range, never undefined
        {-1e300, kLeast, kLeast},
        {std::numeric_limits<double>::infinity(), kMost, kMost},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    // clang-format on
    for (const FromSeconds& c : cases) {
        EXPECT_EQ(MicrosecondsFromSeconds(c.seconds), c.microseconds) << c.seconds;
        EXPECT_EQ(MillisecondsFromSeconds(c.seconds), c.milliseconds) << c.seconds;
    }
}

struct FromMicroseconds {
    int64_t microseconds;
    int64_t wholeSeconds;
    int64_t pastWholeSecond;
    int64_t milliseconds;
};

// Remainders keep the input's sign, as C++ % does: -1500000 microseconds is -1 second and -500000
// past it. The kLeast row takes its expectations from the language's own / and %.
TEST(TimeUnits, microseconds_to_larger_units_drop_the_fraction_towards_zero) {
    // clang-format off
    const FromMicroseconds cases[] = {
        {0, 0, 0, 0},
        {1999999, 1, 999999, 1999},
        {-1500000, -1, -500000, -1500},
        {-999, 0, -999, 0},
        {kLeast, kLeast / 1000000, kLeast % 1000000, kLeast / 1000},
    };
    // clang-format on
    for (const FromMicroseconds& c : cases) {
        EXPECT_EQ(WholeSecondsFromMicroseconds(c.microseconds), c.wholeSeconds) << c.microseconds;
        EXPECT_EQ(MicrosecondsPastWholeSecond(c.microseconds), c.pastWholeSecond) << c.microseconds;
        EXPECT_EQ(MillisecondsFromMicroseconds(c.microseconds), c.milliseconds) << c.microseconds;
    }
}

TEST(TimeUnits, counts_to_seconds_and_back) {
    EXPECT_DOUBLE_EQ(SecondsFromMicroseconds(-2500000), -2.5);
    EXPECT_DOUBLE_EQ(SecondsFromMilliseconds(1500), 1.5);
    EXPECT_EQ(MicrosecondsFromMilliseconds(-1500), -1500000);
    // kMost / 100 times 1000 would overshoot the range about tenfold; the result is expected to
    // stop at kMost.
    EXPECT_EQ(MicrosecondsFromMilliseconds(kMost / 100), kMost);  // held, never wrapped
    EXPECT_EQ(MicrosecondsFromMilliseconds(kLeast / 100), kLeast);
}

}  // namespace
