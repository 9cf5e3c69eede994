#include "base/TimeUnits.h"

#include <cmath>
#include <limits>

namespace {

/// `value` with its fraction dropped towards zero, held inside the 64-bit range (a cast of a
/// double outside it would be undefined).
int64_t WholeTowardsZero(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

}  // namespace

double SecondsFromMicroseconds(double microseconds) {
    return microseconds / static_cast<double>(kMicrosecondsPerSecond);
}

double SecondsFromMilliseconds(double milliseconds) {
    return milliseconds / static_cast<double>(kMillisecondsPerSecond);
}

int64_t MicrosecondsFromSeconds(double seconds) {
    return WholeTowardsZero(seconds * static_cast<double>(kMicrosecondsPerSecond));
}

int64_t MillisecondsFromSeconds(double seconds) {
    return WholeTowardsZero(seconds * static_cast<double>(kMillisecondsPerSecond));
}

int64_t WholeSecondsFromMicroseconds(int64_t microseconds) { return microseconds / kMicrosecondsPerSecond; }

int64_t MicrosecondsPastWholeSecond(int64_t microseconds) { return microseconds % kMicrosecondsPerSecond; }

int64_t MillisecondsFromMicroseconds(int64_t microseconds) { return microseconds / kMicrosecondsPerMillisecond; }

int64_t MicrosecondsFromMilliseconds(int64_t milliseconds) {
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max() / kMicrosecondsPerMillisecond;
    if (milliseconds > kMost) return std::numeric_limits<int64_t>::max();
    if (milliseconds < -kMost) return std::numeric_limits<int64_t>::min();
    return milliseconds * kMicrosecondsPerMillisecond;
}
