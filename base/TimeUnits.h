#pragma once

#include <cstdint>

// Times pass between the parts of the program in three units: seconds as a double (the clocks,
// the converter's settings), microseconds as an int64_t (profiles' start and length, the media
// libraries' AV_TIME_BASE, the DVD reader's stamps) and milliseconds (the DVD library's clock).
// Every conversion between them goes through here, so that each states how it rounds.
//
// From seconds to a whole count the fraction is dropped, towards zero, as a cast to an integer
// drops it: -1.9 ms is -1 ms, not -2. A count beyond the 64-bit range is held at its end, and
// a NaN gives 0. Between whole counts, a larger unit drops the fraction towards zero likewise.

inline constexpr int64_t kMicrosecondsPerSecond = 1000000;
inline constexpr int64_t kMillisecondsPerSecond = 1000;
inline constexpr int64_t kMicrosecondsPerMillisecond = 1000;

/// Seconds of a count of microseconds.
double SecondsFromMicroseconds(double microseconds);

/// Seconds of a count of milliseconds.
double SecondsFromMilliseconds(double milliseconds);

/// Microseconds of `seconds`, the fraction of a microsecond dropped towards zero.
int64_t MicrosecondsFromSeconds(double seconds);

/// Milliseconds of `seconds`, the fraction of a millisecond dropped towards zero.
int64_t MillisecondsFromSeconds(double seconds);

/// Whole seconds of a count of microseconds, towards zero: -1500000 gives -1.
int64_t WholeSecondsFromMicroseconds(int64_t microseconds);

/// The microseconds past the whole seconds (WholeSecondsFromMicroseconds), with the sign of
/// `microseconds`: -1500000 gives -500000.
int64_t MicrosecondsPastWholeSecond(int64_t microseconds);

/// Whole milliseconds of a count of microseconds, towards zero.
int64_t MillisecondsFromMicroseconds(int64_t microseconds);

/// Microseconds of a count of milliseconds, held at the ends of the 64-bit range.
int64_t MicrosecondsFromMilliseconds(int64_t milliseconds);
