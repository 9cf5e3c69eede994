#pragma once

#include "joblist/ZemFileInfo.h"

#include <string>

/// The probe's result as the probe's helper program hands it to the application: plain text
/// lines, numbers written without regard to the locale, every number exact (a frame rate comes
/// back as the very same float):
///
///     probe <result, 0 or 1>
///     duration <hours> <minutes> <seconds> <microseconds>
///     bit_rate <bits per second>
///     video <width> <height> <frame rate> <bit rate> <aspect num> <aspect den> <codec text>
///     audio <channels> <bit rate> <sample rate> <codec text>
///     data <bit rate> <codec text>
///     track <default> <cover art> <rotation> <flipped> <subtitle kind>
///     language <text>
///     title <text>
///     dvd_title <number> <seconds> <angles>
///     end
///
/// one stream line per stream, in each kind's order. The codec text is the rest of its line.
/// A stream line may be followed by its "track" line (flags as 0 or 1; left out when every one
/// of its numbers is 0), "language" and "title" lines (left out when empty); these describe the
/// stream line before them, and numbers that do not belong to its kind (a sound track's rotation)
/// must be 0. Language and title are the rest of their lines with "\", line feed and carriage
/// return written as "\\", "\n" and "\r", so that any name comes back unchanged. One "dvd_title"
/// line per program chain of a DVD title set, in the title set's order.
/// The path is not part of it: the application knows which file it asked about.
namespace ProbeReport {

/// The report of a probe that gave `result` and `info`. A line break inside a codec text (which
/// no codec text has) becomes "?", so that it cannot end the line.
std::string Format(int result, const _ZemFileInfo& info);

/// Reads one report line by line. Anything that is not a line of a report, in its place,
/// makes the whole report garbage.
class Reader {
public:
    enum class State { Reading, Done, Garbage };

    /// Takes the next line (without its "\n"); `info` gets the facts (its path is left alone).
    State Take(const std::string& line, _ZemFileInfo& info);
    State GetState() const { return m_state; }
    /// The probe's result once the report is done.
    int Result() const { return m_result; }

private:
    void StartStream(char kind);

    State m_state = State::Reading;
    bool m_started = false;
    int m_result = 0;
    size_t m_lines = 0;
    /// The stream line that "track", "language" and "title" lines describe: 'v', 'a' or 'd', or
    /// 0 before any; and whether each of those lines came for it already.
    char m_lastStream = 0;
    bool m_trackSeen = false, m_languageSeen = false, m_titleSeen = false;
};

/// The most lines a report may have; a file claiming more streams than that is garbage anyway.
constexpr size_t kMaxLines = 4096;

}  // namespace ProbeReport
