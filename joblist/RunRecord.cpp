#include "joblist/RunRecord.h"

#include "joblist/JobQueue.h"
#include "joblist/MediaItemData.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "process/ZemExecute.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <utility>

namespace fs = std::filesystem;

namespace {

/// `text` with control characters as blanks: a file name or a converter's message must not
/// break a record into lines of its own.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

/// The language's text `id` with each `{name}` replaced by its value; a value whose
/// placeholder the text lacks is appended, so that a translation never loses it.
std::string Filled(uint32_t id, std::initializer_list<std::pair<const char*, std::string>> values) {
    std::string text = g_language.GetString(id);
    for (const auto& [name, value] : values) {
        const std::string placeholder = std::string("{") + name + "}";
        const size_t at = text.find(placeholder);
        if (at == std::string::npos)
            text += (text.empty() ? "" : " ") + OneLine(value);
        else
            text.replace(at, placeholder.size(), OneLine(value));
    }
    return text;
}

/// Whether a shell takes `word` as it is.
bool IsPlainWord(const std::string& word) {
    if (word.empty()) return false;
    for (const char c : word) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string("_@%+=:,./-").find(c) != std::string::npos;
        if (!plain) return false;
    }
    return true;
}

std::string ShellWord(const std::string& word) {
    if (IsPlainWord(word)) return word;
    bool control = false;
    for (const char c : word) control = control || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (!control) {
        std::string quoted = "'";
        for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }
    // A line break inside plain quotes would split the record; $'...' keeps it on one line.
    std::string quoted = "$'";
    for (const char c : word) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

/// Whether the application had to kill the converter because it did not end after a stop.
/// A stopped converter that had to be killed because it did not close its file in time.
bool ConverterWasKilled(const MediaItemData& job) {
    return job.converter && !job.converter->IsChildRunning() && job.converter->WasKilledAfterGrace();
}

}  // namespace

namespace RunRecord {

std::string TimeText(std::time_t time) {
    std::tm local{};
    char text[32] = "";
    if (!::localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return "?";
    return text;
}

std::string SizeText(int64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes < 0 ? 0 : bytes) + " B";
    const char* units[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    size_t unit = 0;
    for (value /= 1000; value >= 999.95 && unit + 1 < sizeof units / sizeof *units; ++unit) value /= 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string SpeedText(double mediaSeconds, double activeSeconds) {
    if (!(mediaSeconds >= 0.01) || !(activeSeconds >= 0.05)) return std::string();
    const double speed = mediaSeconds / activeSeconds;
    char text[32];
    std::snprintf(text, sizeof text, speed >= 100 ? "%.0f" : speed >= 0.1 ? "%.1f" : "%.2f", speed);
    return text;
}

std::string ShellCommand(const std::string& commandLine) {
    std::string executable;
    std::vector<std::string> arguments;
    if (!SplitCommandLine(commandLine, executable, arguments)) return OneLine(commandLine);
    std::string command = ShellWord(executable);
    for (const std::string& argument : arguments) command += " " + ShellWord(argument);
    return command;
}

std::string StartLines(std::time_t started, const std::string& sourcePath, const std::string& commandLine) {
    return "[" + TimeText(started) + "] " + Filled(kText_RunStarted, {{"file", sourcePath}}) + "\n  " +
           ShellCommand(commandLine) + "\n";
}

std::string EndLine(const JobRunEnd& end) {
    std::string line = "[" + TimeText(end.ended) + "] ";
    switch (end.outcome) {
    case JobOutcome::Done: line += Filled(kText_RunDone, {{"file", end.sourceName}}); break;
    case JobOutcome::Failed:
        line += end.reason.empty() ? Filled(kText_RunFailed, {{"file", end.sourceName}})
                                   : Filled(kText_RunFailedBecause, {{"file", end.sourceName}, {"reason", end.reason}});
        break;
    case JobOutcome::Stopped: line += Filled(kText_RunStopped, {{"file", end.sourceName}}); break;
    case JobOutcome::Killed: line += Filled(kText_RunKilled, {{"file", end.sourceName}}); break;
    }
    if (!end.outputName.empty())
        line += ", " + Filled(kText_RunOutput, {{"output", end.outputName}, {"size", SizeText(end.outputBytes)}});
    const std::string speed = SpeedText(end.mediaSeconds, end.activeSeconds);
    if (!speed.empty()) line += ", " + Filled(kText_RunSpeed, {{"speed", speed}});
    return line + "\n";
}

JobOutcome OutcomeOf(const MediaItemData& job) {
    switch (job.status) {
    case JOB_DONE: return JobOutcome::Done;
    case JOB_FAILED: return JobOutcome::Failed;
    default:
        // Stopped by the user, queued again after a stop, or ended with the application.
        return ConverterWasKilled(job) ? JobOutcome::Killed : JobOutcome::Stopped;
    }
}

JobRunEnd EndOf(const MediaItemData& job, std::time_t ended, std::chrono::steady_clock::time_point now) {
    JobRunEnd end;
    end.ended = ended;
    end.outcome = OutcomeOf(job);
    end.sourceName = fs::path(job.sourcePath).filename().string();
    if (end.outcome == JobOutcome::Failed) end.reason = CJobQueue::FailureReason(job);
    // A failed or killed converter leaves no output: a file under the target name then is
    // not this run's.
    if ((end.outcome == JobOutcome::Done || end.outcome == JobOutcome::Stopped) && !job.targetPath.empty()) {
        std::error_code error;
        const uintmax_t bytes = fs::file_size(job.targetPath, error);
        if (!error && fs::is_regular_file(job.targetPath, error)) {
            end.outputName = fs::path(job.targetPath).filename().string();
            end.outputBytes = static_cast<int64_t>(bytes);
        }
    }
    const bool started = job.converter && job.converter->GetProcessId() > 0;
    if (started) {
        end.mediaSeconds = job.converter->GetConvertedTime();
        // A converter that wrote no time line still converted the whole job when it succeeded.
        if (end.outcome == JobOutcome::Done && end.mediaSeconds < 0.01) end.mediaSeconds = CJobQueue::JobLength(job);
        end.activeSeconds = CJobQueue::ActiveSeconds(job, now);
    }
    return end;
}

}  // namespace RunRecord
