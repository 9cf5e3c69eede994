/*
 * Turns a converter's output into status and log text. Standard output lines carrying the time
 * prefix set the converted time; other showable ones become the last status line and go to the
 * status sink. Standard error lines are kept, up to a limit, and go to the log sink without their
 * error or warning prefix. Every public call takes m_lock and the Locked helpers expect it held,
 * so the sinks are called under the lock.
 */
#include "process/ZemRedir.h"

#include "process/ZemLogSink.h"
#include "process/ZemStatusSink.h"

#include <cstdlib>
#include <locale.h>

const std::string g_sError = "|Error>>> ";
const std::string g_sWarning = "|Warning>>> ";

namespace {

const std::string kTimePrefix = "|Time>>> ";

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// Characters of UTF-8 text: every byte that does not continue a character.
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

bool HasShowableLength(const std::string& text) {
    const size_t count = CharacterCount(text);
    // Empty lines, such as the last piece of a write that ends in a newline, are never shown.
    return count >= 1 && count <= ZemRedir::MAX_LINE_CHARACTERS;
}

}  // namespace

ZemRedir::ZemRedir() = default;

ZemRedir::~ZemRedir() {
    // The reader's hooks use this object's members: the child must be gone before they are.
    TerminateChildProcess();
}

// A new run clears what the previous run left and empties both sinks.
void ZemRedir::OnChildStarted(const std::string& commandLine) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_convertedTime = 0.0;
    m_lastStatusLine.clear();
    m_errorLines.clear();
    if (m_logWnd) m_logWnd->Clear();
    if (m_statusWnd) m_statusWnd->PostStatusText(std::string());
}

void ZemRedir::OnChildStdOutWrite(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const std::string& line : SplitLines(text)) PrintStdOutLocked(line);
}

void ZemRedir::OnChildStdErrWrite(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The limit is checked once per write, before its lines are added, so every line of a write
    // that passes the check is stored.
    if (m_errorLines.size() >= MAX_ERROR_LINES) return;
    for (const std::string& line : SplitLines(text)) {
        m_errorLines.push_back(line);
        PrintStdErrLocked(line);
    }
}

void ZemRedir::OnChildTerminate(int exitCode) { SetExitCode(exitCode); }

void ZemRedir::PrintStdOut(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_lock);
    PrintStdOutLocked(line);
}

void ZemRedir::PrintStdErr(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_lock);
    PrintStdErrLocked(line);
}

void ZemRedir::PrintLog() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const std::string& line : m_errorLines) PrintStdErrLocked(line);
    // A copy, because PrintStdOutLocked assigns m_lastStatusLine from its argument.
    const std::string lastStatus = m_lastStatusLine;
    PrintStdOutLocked(lastStatus);
}

void ZemRedir::SetLogWnd(ZemLogSink* logWnd) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_logWnd = logWnd;
}

void ZemRedir::SetStatusWnd(ZemStatusSink* statusWnd) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_statusWnd = statusWnd;
}

std::string ZemRedir::GetLastStatusLine() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastStatusLine;
}

std::vector<std::string> ZemRedir::GetErrorLines() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_errorLines;
}

std::vector<std::string> ZemRedir::SplitLines(const std::string& text) {
    // Always at least one element, and a break at the end gives a trailing empty line: "a\r\nb\n"
    // gives "a", "b" and "". Each write is split on its own, with nothing carried over to the
    // next.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

double ZemRedir::ParseSeconds(const std::string& text) {
    // The user's locale may write decimals with a comma; the converter always uses a point.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!cLocale) return std::atof(text.c_str());
    return ::strtod_l(text.c_str(), nullptr, cLocale);
}

void ZemRedir::PrintStdOutLocked(const std::string& line) {
    // For "|Time>>> 12.5" the converted time becomes 12.5, and the line is neither shown nor kept
    // as status.
    if (StartsWith(line, kTimePrefix)) {
        m_convertedTime = ParseSeconds(line.substr(kTimePrefix.size()));
        return;
    }
    if (!HasShowableLength(line)) return;
    m_lastStatusLine = line;
    if (m_statusWnd) m_statusWnd->PostStatusText(line);
}

void ZemRedir::PrintStdErrLocked(const std::string& line) {
    std::string text = line;
    if (StartsWith(line, g_sError))
        text = line.substr(g_sError.size());
    else if (StartsWith(line, g_sWarning))
        text = line.substr(g_sWarning.size());
    // The length is checked on the text without its prefix, so a bare prefix shows nothing.
    if (HasShowableLength(text) && m_logWnd) m_logWnd->AddLog(text + "\n");
}
