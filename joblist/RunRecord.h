#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

class MediaItemData;

/// How a job's converter run ended, as the run log tells it.
enum class JobOutcome {
    Done,
    Failed,   ///< with the converter's reason, when it gave one
    Stopped,  ///< by the user; the converter closed a shorter but whole file
    Killed,   ///< by the application, after a stop the converter did not finish in time
};

/// What the end of one run says.
struct JobRunEnd {
    std::time_t ended = 0;
    JobOutcome outcome = JobOutcome::Done;
    std::string sourceName;  ///< the source's file name
    std::string reason;      ///< why it failed (empty when unknown or not failed)
    std::string outputName;  ///< the output's file name; empty when the run left no output
    int64_t outputBytes = 0;
    double mediaSeconds = 0;   ///< seconds of media converted
    double activeSeconds = 0;  ///< wall seconds the converter ran, pauses left out
};

/// The lines the run log keeps for a job: one record when its converter starts (the time, the
/// source and the command line as a shell would take it) and one line when its run ends (the
/// time, how it ended, the output and the average speed). Texts come from the current language;
/// every line ends with "\n". Plain functions, main thread (they read the language table).
namespace RunRecord {

/// "[2026-12-16 03:45:12] Started: <source path>" and the indented command line.
std::string StartLines(std::time_t started, const std::string& sourcePath, const std::string& commandLine);
/// "[time] Done: <source name>, output: <name> (<size>), 2.4× real time", and the like.
std::string EndLine(const JobRunEnd& end);

/// What the end of `job`'s latest run says, read when it has ended (its converter is gone).
JobRunEnd EndOf(const MediaItemData& job, std::time_t ended, std::chrono::steady_clock::time_point now);
/// How `job`'s latest run ended, from its state and its converter's.
JobOutcome OutcomeOf(const MediaItemData& job);

/// Local time as "2026-12-16 03:45:12".
std::string TimeText(std::time_t time);
/// "834 B", "12.3 kB", "12.3 MB", "1.2 GB" (powers of 1000).
std::string SizeText(int64_t bytes);
/// Media seconds per wall second as "2.4"; empty when either is too small to tell.
std::string SpeedText(double mediaSeconds, double activeSeconds);
/// A converter command line (see SplitCommandLine) written so that a shell runs the same
/// program with the same arguments: each word that a shell would change is put in single
/// quotes. A line without a converter is returned as it is.
std::string ShellCommand(const std::string& commandLine);

}  // namespace RunRecord
