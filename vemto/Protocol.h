#pragma once

#include <string>

namespace vemto {

/// What the converter tells its caller. With the protocol on (-@), progress goes to standard
/// output as "|Time>>> <seconds>" lines and problems to standard error as "|Error>>> " and
/// "|Warning>>> " lines; other standard-output lines are status texts. Every line is flushed at
/// once. Safe to call from any thread.
class Protocol {
public:
    static void Enable(bool on);
    static bool Enabled();

    /// Seconds of input converted so far.
    static void Time(double seconds);
    static void Status(const std::string& text);
    static void Error(const std::string& text);
    /// Repeated warnings are cut short: the same text is written a few times only, and the total
    /// is bounded, so a damaged file cannot flood the caller.
    static void Warning(const std::string& text);
    /// Writes how many warnings were left out, if any.
    static void FlushSuppressed();
};

}  // namespace vemto
