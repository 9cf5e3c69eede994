#pragma once

#include "process/ZemLogSink.h"
#include "process/ZemRedirect.h"
#include "process/ZemStatusSink.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace qmtest {

/// A redirect that records every hook call, and notes any line that arrives once the child
/// already counts as ended (which must never happen).
class RecordingRedirect : public ZemRedirect {
public:
    ~RecordingRedirect() override { TerminateChildProcess(); }

    void OnChildStdOutWrite(const std::string& line) override { Record(m_out, line); }
    void OnChildStdErrWrite(const std::string& line) override { Record(m_err, line); }
    void OnChildTerminate(int exitCode) override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_endReports;
    }

    std::vector<std::string> Out() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_out;
    }
    std::vector<std::string> Err() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_err;
    }
    bool HasOutLine(const std::string& line) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::find(m_out.begin(), m_out.end(), line) != m_out.end();
    }
    int EndReports() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_endReports;
    }
    bool LineAfterEnd() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lineAfterEnd;
    }

private:
    void Record(std::vector<std::string>& lines, const std::string& line) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!IsChildRunning()) m_lineAfterEnd = true;
        lines.push_back(line);
    }

    mutable std::mutex m_lock;  // guards the fields below: reader, waiter and test thread
    std::vector<std::string> m_out;
    std::vector<std::string> m_err;
    int m_endReports = 0;
    bool m_lineAfterEnd = false;
};

/// A log window stand-in: keeps its lines like the real one's buffer.
class RecordingLog : public ZemLogSink {
public:
    void AddLog(const std::string& line) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back(line);
    }
    void Clear() override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.clear();
        ++m_clears;
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    int Clears() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_clears;
    }

private:
    mutable std::mutex m_lock;  // guards the fields below
    std::vector<std::string> m_lines;
    int m_clears = 0;
};

/// A status bar stand-in: keeps every text posted to it.
class RecordingStatus : public ZemStatusSink {
public:
    void PostStatusText(const std::string& text) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_texts.push_back(text);
    }
    std::vector<std::string> Texts() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_texts;
    }

private:
    mutable std::mutex m_lock;  // guards m_texts
    std::vector<std::string> m_texts;
};

}  // namespace qmtest
