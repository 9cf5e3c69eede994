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
///     dvd_title <number> <seconds> <angles>
///     end
///
/// one stream line per stream, in each kind's order, and for a DVD title set one dvd_title line
/// per program chain, in the title set's order. The codec text is the rest of its line.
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
    State m_state = State::Reading;
    bool m_started = false;
    int m_result = 0;
    size_t m_lines = 0;
};

/// The most lines a report may have; a file claiming more streams than that is garbage anyway.
constexpr size_t kMaxLines = 4096;

}  // namespace ProbeReport
