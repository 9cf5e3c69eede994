#include "vemto/Protocol.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace vemto {

namespace {

constexpr int kSameWarningLimit = 3;
constexpr int kWarningLimit = 60;

std::atomic<bool> g_protocol{false};
std::mutex g_outputLock;
// Guarded by g_outputLock.
std::map<std::string, int> g_warningCounts;
int g_warningsWritten = 0;
int g_warningsLeftOut = 0;
double g_lastTime = 0;  // the latest time line written

void WriteLine(FILE* stream, const std::string& prefix, const std::string& text) {
    std::lock_guard<std::mutex> lock(g_outputLock);
    std::fputs(prefix.c_str(), stream);
    // A line is one line: the caller splits at line ends.
    for (char c : text) std::fputc(c == '\n' || c == '\r' ? ' ' : c, stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void Protocol::Enable(bool on) { g_protocol = on; }
bool Protocol::Enabled() { return g_protocol; }

void Protocol::Time(double seconds) {
    if (!g_protocol) return;
    {
        // Time lines only rise: the progress estimate and the final count come from different
        // measures, and a reader takes a smaller time for the conversion going backwards.
        std::lock_guard<std::mutex> lock(g_outputLock);
        if (seconds < g_lastTime) seconds = g_lastTime;
        g_lastTime = seconds;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", seconds < 0 ? 0.0 : seconds);
    WriteLine(stdout, "|Time>>> ", text);
}

void Protocol::Status(const std::string& text) { WriteLine(stdout, "", text); }

void Protocol::Error(const std::string& text) { WriteLine(stderr, g_protocol ? "|Error>>> " : "vemto: error: ", text); }

void Protocol::Warning(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(g_outputLock);
        if (++g_warningCounts[text] > kSameWarningLimit || g_warningsWritten >= kWarningLimit) {
            ++g_warningsLeftOut;
            return;
        }
        ++g_warningsWritten;
    }
    WriteLine(stderr, g_protocol ? "|Warning>>> " : "vemto: warning: ", text);
}

void Protocol::FlushSuppressed() {
    int leftOut = 0;
    {
        std::lock_guard<std::mutex> lock(g_outputLock);
        leftOut = g_warningsLeftOut;
        g_warningsLeftOut = 0;
    }
    if (leftOut > 0)
        WriteLine(stderr, g_protocol ? "|Warning>>> " : "vemto: warning: ",
                  std::to_string(leftOut) + " more warnings like the ones above were left out");
}

}  // namespace vemto
