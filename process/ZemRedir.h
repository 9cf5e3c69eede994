#pragma once

#include "process/ZemRedirect.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class ZemLogSink;
class ZemStatusSink;

/// Prefixes of the converter's standard-error lines, compared case-sensitively at the very
/// start of a line.
extern const std::string g_sError;    // "|Error>>> "
extern const std::string g_sWarning;  // "|Warning>>> "

/// The converter redirect every job uses: reads the converter's output protocol.
///
/// Standard output: a line beginning with "|Time>>> " carries the seconds of input converted so
/// far; any other line of 1 to 500 characters is the status text. Standard error: every line is
/// kept (up to about 200 per run) and, without a leading error or warning prefix, logged when
/// it has 1 to 500 characters. The kept lines are replayed by PrintLog when the job is selected
/// again.
///
/// The output hooks run on the reader thread; PrintLog and the attaching of the sinks on the
/// main thread. The lock below serialises them, and the sinks are called only while it is held,
/// so once SetLogWnd/SetStatusWnd has replaced a sink no call reaches the old one any more.
class ZemRedir : public ZemRedirect {
public:
    static constexpr size_t MAX_ERROR_LINES = 200;
    static constexpr size_t MAX_LINE_CHARACTERS = 500;

    ZemRedir();
    ~ZemRedir() override;

    void OnChildStarted(const std::string& commandLine) override;
    void OnChildStdOutWrite(const std::string& text) override;
    void OnChildStdErrWrite(const std::string& text) override;
    void OnChildTerminate(int exitCode) override;

    /// One complete standard-output line.
    void PrintStdOut(const std::string& line);
    /// One complete standard-error line (not kept; see OnChildStdErrWrite).
    void PrintStdErr(const std::string& line);
    /// Replays the kept error lines into the attached log sink, then the last status line into
    /// the attached status sink.
    void PrintLog();

    /// Attach (or, with nullptr, detach) the log window and the status bar; main thread.
    void SetLogWnd(ZemLogSink* logWnd);
    void SetStatusWnd(ZemStatusSink* statusWnd);

    /// Seconds of input converted, from the last time line; 0 before the first one.
    double GetConvertedTime() const { return m_convertedTime; }
    std::string GetLastStatusLine() const;
    std::vector<std::string> GetErrorLines() const;

    /// Splits output text into lines: "\r\n" and then every remaining "\r" become "\n", and the
    /// text is cut at each "\n"; every piece, the last one included (even when empty), is a line.
    static std::vector<std::string> SplitLines(const std::string& text);
    /// The number after a time prefix, read like atof in the C locale (so independent of the
    /// user's locale): leading white space skipped, reading stops at the first character that
    /// cannot belong to the number, no number gives 0.
    static double ParseSeconds(const std::string& text);

private:
    void PrintStdOutLocked(const std::string& line);
    void PrintStdErrLocked(const std::string& line);

    mutable std::mutex m_lock;             // guards every field below except m_convertedTime
    ZemLogSink* m_logWnd = nullptr;        // not owned; set only while this job is selected
    ZemStatusSink* m_statusWnd = nullptr;  // not owned; set only while this job is selected
    std::vector<std::string> m_errorLines;
    std::string m_lastStatusLine;

    std::atomic<double> m_convertedTime{0.0};  // written by the reader, read by the main thread
};
