#pragma once

#include <string>

/// Where a converter's log lines go while its job is the selected one (the log window).
///
/// Both calls come from the job's reader thread as well as from the main thread, while the
/// converter holds its own lock: an implementation guards its buffer with a lock of its own,
/// returns quickly, never touches a widget here and never calls back into the converter.
class ZemLogSink {
public:
    virtual ~ZemLogSink() = default;

    /// One line, with its "\n" already appended.
    virtual void AddLog(const std::string& line) = 0;
    /// A new run of the attached converter begins.
    virtual void Clear() = 0;
};
