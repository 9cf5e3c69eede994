/*
 * Moves conversion jobs through their statuses and reports to a CJobQueueHost. Encode,
 * EncodeSelected and the Stop and Pause calls change statuses. Tick, called over and over, then
 * acts on them: it starts waiting jobs while fewer than m_maximum run, resumes, notices ended
 * converters or lost sources, and cleans up their hidden outputs. m_running counts live
 * converters. m_runActive, m_runConverted and m_runFailed track one run, whose totals go once to
 * RunFinished. The time-left, percentage and gauge helpers compare a converter's converted time
 * with JobLength or the probed durations.
 */
#include "joblist/JobQueue.h"

#include "base/TimeUnits.h"
#include "joblist/ConvertCommand.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "settings/OutputFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Uses the error_code overload, so a path that cannot be checked counts as absent instead of
// throwing.
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool InStatus(const MediaItemData& job, std::initializer_list<int> statuses) {
    return std::find(statuses.begin(), statuses.end(), job.status) != statuses.end();
}

// Adds up the probed length in seconds: 1 h 2 min 3 s gives 3723 plus the microseconds part.
double WholeDuration(const _ZemFileInfo& info) {
    return info.hours * 3600.0 + info.minutes * 60.0 + info.seconds + SecondsFromMicroseconds(info.microseconds);
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

/// Whether `name` is the converter's hidden output for `target` of process `pid`:
/// ".<target's file name>.vemto-<pid>.part", the file-name part possibly cut short.
bool IsLeftoverOf(const std::string& name, const std::string& targetName, long pid) {
    const std::string suffix = ".vemto-" + std::to_string(pid) + ".part";
    // The length test leaves room for the leading dot plus at least one stem character. For pid 42
    // the suffix is ".vemto-42.part".
    if (name.size() <= suffix.size() + 1 || name[0] != '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stem = name.substr(1, name.size() - suffix.size() - 1);
    // Only a prefix of the target's name is required, so both ".clip.mp4.vemto-42.part" and the
    // shortened ".clip.m.vemto-42.part" match target "clip.mp4".
    return targetName.compare(0, stem.size(), stem) == 0;
}

}  // namespace

CJobQueue::CJobQueue(CJobQueueHost& host) : m_host(host) {}

// Text that is not a number gives 0, and that clamps to 1, as "0" and "-5" do. A huge number
// saturates and then clamps to kMostAtOnce.
int CJobQueue::ProgressNumFromText(const std::string& text) {
    errno = 0;
    const long long number = std::strtoll(text.c_str(), nullptr, 10);  // saturates on overflow
    return static_cast<int>(std::clamp<long long>(number, 1, kMostAtOnce));
}

void CJobQueue::SetMaxProgressNum(int maximum) {
    maximum = std::clamp(maximum, 1, kMostAtOnce);
    m_maximum = maximum;
}

// True for a converter process still alive after its job left the running states, such as a
// stopped job whose converter is still closing its file.
bool CJobQueue::HasClosingConverters(const JobList& jobs) {
    return std::any_of(jobs.begin(), jobs.end(), [](const MediaItemData* job) {
        return job && job->converter && job->converter->IsChildRunning() &&
               !InStatus(*job, {JOB_CONVERTING, JOB_PAUSED, JOB_RESUMING});
    });
}

bool CJobQueue::IsBusy(const MediaItemData& job) {
    return InStatus(job, {JOB_CONVERTING, JOB_PAUSED, JOB_RESUMING}) ||
           (job.converter && job.converter->IsChildRunning());
}

// Converting and resuming jobs always count. The flag decides whether waiting jobs count (true) or
// paused ones do (false).
bool CJobQueue::IsEncoding(const JobList& jobs, bool includeWaiting) {
    return std::any_of(jobs.begin(), jobs.end(), [includeWaiting](const MediaItemData* job) {
        return job && (InStatus(*job, {JOB_CONVERTING, JOB_RESUMING}) ||
                       job->status == (includeWaiting ? JOB_WAITING : JOB_PAUSED));
    });
}

// Only a converting job with a live child is suspended; pausedSince feeds ActiveSeconds. A waiting
// job just leaves the queue.
void CJobQueue::Pause(MediaItemData& job) {
    if (job.status == JOB_CONVERTING && job.converter && job.converter->IsChildRunning()) {
        if (job.converter->SuspendChildProcess()) {
            job.status = JOB_PAUSED;
            job.pausedSince = Clock::now();
        } else {
            m_host.ShowPauseFailed();
        }
    } else if (job.status == JOB_WAITING) {
        job.status = JOB_READY;
    }
}

// A paused job becomes resuming, so Tick continues its converter instead of starting a new one.
// Ready, stopped and failed jobs become waiting; done jobs do so only with redoFinished.
void CJobQueue::Queue(const JobList& jobs, bool redoFinished) {
    for (MediaItemData* job : jobs) {
        if (!job || InStatus(*job, {JOB_CONVERTING, JOB_UNUSABLE}) || (job->status == JOB_DONE && !redoFinished))
            continue;
        job->status = job->status == JOB_PAUSED ? JOB_RESUMING : JOB_WAITING;
    }
}

// Works as a toggle: if anything is converting, resuming or waiting, every job is paused;
// otherwise the jobs are queued. The redo question is asked only when nothing is converting,
// resuming or paused and some job is done. Cancel leaves everything as it was.
bool CJobQueue::Encode(const JobList& jobs) {
    bool redoFinished = false;
    if (!IsEncoding(jobs, false) && std::any_of(jobs.begin(), jobs.end(), [](const MediaItemData* job) {
            return job && job->status == JOB_DONE;
        })) {
        const CJobQueueHost::RedoAnswer answer = m_host.AskConvertFinishedAgain();
        if (answer == CJobQueueHost::RedoAnswer::Cancel) return IsEncoding(jobs, true);
        redoFinished = answer == CJobQueueHost::RedoAnswer::Yes;
    }
    if (IsEncoding(jobs, true)) {
        for (MediaItemData* job : jobs)
            if (job) Pause(*job);
    } else {
        Queue(jobs, redoFinished);
    }
    const bool active = IsEncoding(jobs, true);
    BeginRun(active);
    m_host.EncodingStateChanged(active);
    return active;
}

// Counts reset only when a new run begins, so jobs queued into a running run add to the same
// totals.
void CJobQueue::BeginRun(bool active) {
    if (!active || m_runActive) return;
    m_runActive = true;
    m_runConverted = 0;
    m_runFailed = 0;
}

// Always reports encoding as active, even when Queue changed nothing; the next Tick then finds
// nothing active and ends the run.
bool CJobQueue::EncodeSelected(const JobList& selected) {
    bool redoFinished = false;
    if (std::any_of(selected.begin(), selected.end(),
                    [](const MediaItemData* job) { return job && job->status == JOB_DONE; })) {
        const CJobQueueHost::RedoAnswer answer = m_host.AskConvertFinishedAgain();
        if (answer == CJobQueueHost::RedoAnswer::Cancel) return false;
        redoFinished = answer == CJobQueueHost::RedoAnswer::Yes;
    }
    Queue(selected, redoFinished);
    BeginRun(true);
    m_host.EncodingStateChanged(true);
    return true;
}

void CJobQueue::PauseSelected(const JobList& jobs, const JobList& selected) {
    for (MediaItemData* job : selected)
        if (job) Pause(*job);
    if (!IsEncoding(jobs, true)) m_host.EncodingStateChanged(false);
}

// A paused job is stopped too. m_running never drops below zero.
void CJobQueue::StopJob(MediaItemData& job) {
    if (InStatus(job, {JOB_CONVERTING, JOB_PAUSED, JOB_RESUMING})) {
        // Asked to stop, not judged: the converter closes a shorter but whole file, which the
        // job keeps. It may take a moment; the window does not wait for it.
        if (job.converter) job.converter->StopChildProcess();
        job.status = JOB_STOPPED;
        m_running = std::max(0, m_running - 1);
    } else if (job.status == JOB_WAITING) {
        job.status = JOB_READY;
    }
}

bool CJobQueue::Stop(const JobList& jobs) {
    if (IsEncoding(jobs, true) && !m_host.AskStopAll()) return false;
    for (MediaItemData* job : jobs)
        if (job) StopJob(*job);
    m_runActive = false;  // ended by the user, who needs no notice of it
    m_host.EncodingStateChanged(false);
    return true;
}

void CJobQueue::StopSelected(const JobList& jobs, const JobList& selected) {
    for (MediaItemData* job : selected)
        if (job) StopJob(*job);
    if (!IsEncoding(jobs, true)) m_host.EncodingStateChanged(false);
    // The run ends only when nothing is converting, resuming, waiting or paused.
    if (!IsEncoding(jobs, true) && !IsEncoding(jobs, false)) m_runActive = false;
}

// A missing converter gives -1 and so fails the job. A killed converter stops it without counting.
// Another nonzero code leaves an already stopped job as it is, so only real failures raise
// m_runFailed.
void CJobQueue::EndHandling(const JobList& jobs, MediaItemData& job) {
    const int exitCode = job.converter ? job.converter->GetExitCode() : -1;
    if (exitCode == 0) {
        job.status = JOB_DONE;
        ++m_runConverted;
    } else if (exitCode == ZemRedirect::KILLED_EXIT_CODE) {
        job.status = JOB_STOPPED;
    } else if (job.status != JOB_STOPPED) {
        // Nothing to delete: what the converter wrote is its hidden file, which it removes
        // itself; a file under the target name is the user's and stays (see
        // RemoveConverterLeftovers for a converter that could not clean up).
        job.status = JOB_FAILED;
        ++m_runFailed;
    }
    m_running = std::max(0, m_running - 1);
    // The host hears the change only when no converter is counted and nothing is encoding or
    // waiting.
    if (m_running <= 0 && !IsEncoding(jobs, true)) m_host.EncodingStateChanged(false);
}

void CJobQueue::FailForLostSource(MediaItemData& job) {
    // Whatever the converter still writes would be a copy of a file that is gone half-way:
    // it is killed at once, and its hidden output removed once it has ended.
    if (job.converter) {
        // Zero grace makes the stop a kill right away. leftoversPending stays set, so
        // RemoveConverterLeftovers deletes the hidden output once the process has ended.
        job.converter->SetStopGrace(std::chrono::milliseconds(0));
        job.converter->StopChildProcess();
        job.converter->OnChildStdErrWrite("|Error>>> The source file \"" + job.sourcePath +
                                          "\" was removed during the conversion.");
    }
    job.status = JOB_FAILED;
    ++m_runFailed;
    m_running = std::max(0, m_running - 1);
}

// The job is not busy afterwards, so the ReportRunEnd that Tick calls next reports this failure as
// its run end.
void CJobQueue::FailWaitingForLostSource(MediaItemData& job) {
    ReportRunEnd(job);  // a run stopped before this one is told first
    // The reason is kept where a converter's reasons are, so that the log, the status bar and
    // the row's tool tip show it like any other failure.
    job.converter = std::make_unique<ZemRedir>();
    job.converter->OnChildStdErrWrite("|Error>>> The source file \"" + job.sourcePath +
                                      "\" was removed before its conversion began.");
    job.status = JOB_FAILED;
    ++m_runFailed;
    job.runEndPending = true;
}

void CJobQueue::NoteLostStoppedOutput(MediaItemData& job) {
    // Once, when the converter of a stop has ended: only a converter that did not close its file
    // within the stop grace is killed, and what it had written is gone with it.
    if (!job.leftoversPending || !job.converter || job.converter->IsChildRunning() ||
        !job.converter->WasKilledAfterGrace())
        return;
    job.converter->OnChildStdErrWrite("|Error>>> " + g_language.GetString(kText_StoppedOutputLost));
}

void CJobQueue::RemoveConverterLeftovers(MediaItemData& job) {
    // Waits until the child has ended. The flag is cleared before the scan, so the scan runs only
    // once, even if the folder cannot be read.
    if (!job.leftoversPending || !job.converter || job.converter->IsChildRunning()) return;
    job.leftoversPending = false;
    const long pid = job.converter->GetProcessId();
    if (pid <= 0 || job.targetPath.empty()) return;
    const fs::path target(job.targetPath);
    const std::string targetName = target.filename().string();
    std::error_code error;
    // An error while listing ends the scan quietly. Only files carrying this converter's pid are
    // removed.
    for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (IsLeftoverOf(it->path().filename().string(), targetName, pid)) fs::remove(it->path(), ignored);
    }
}

void CJobQueue::ReportRunEnd(MediaItemData& job, bool closing) {
    // A stopped job ends when its converter has closed its file, after its state changed.
    if (!job.runEndPending || (IsBusy(job) && !closing)) return;
    job.runEndPending = false;
    m_host.JobEnded(job);
}

bool CJobQueue::Tick(const JobList& jobs) {
    const bool wasActive = IsEncoding(jobs, true);
    for (MediaItemData* job : jobs) {
        if (!job) continue;
        switch (job->status) {
        case JOB_WAITING:
            // A converter of an earlier run that is still closing its file is waited for.
            if (job->converter && job->converter->IsChildRunning()) break;
            if (Exists(job->sourcePath))
                StartNewConvertProcess(jobs, *job);
            else
                FailWaitingForLostSource(*job);
            break;
        case JOB_RESUMING:
            // A resume that fails leaves the job resuming, so the next Tick tries again.
            if (job->converter && job->converter->ResumeChildProcess()) {
                job->status = JOB_CONVERTING;
                job->pausedSeconds += Seconds(Clock::now() - job->pausedSince);
            }
            break;
        case JOB_CONVERTING:
        case JOB_PAUSED:
            // A lost source wins over a normal end, so a converter that ended after its source
            // vanished counts as failed.
            if (!Exists(job->sourcePath))
                FailForLostSource(*job);
            else if (!job->converter || !job->converter->IsChildRunning())
                EndHandling(jobs, *job);
            break;
        default: break;
        }
        // The order matters: the lost-output note needs leftoversPending, which the removal then
        // clears.
        NoteLostStoppedOutput(*job);
        RemoveConverterLeftovers(*job);
        ReportRunEnd(*job);
    }
    const bool active = IsEncoding(jobs, true);
    if (wasActive && !active) m_host.EncodingStateChanged(false);
    // A run whose jobs were all stopped converted and failed nothing, so it ends without a
    // RunFinished notice.
    if (m_runActive && !active && !IsEncoding(jobs, false)) {
        m_runActive = false;
        if (m_runConverted + m_runFailed > 0) m_host.RunFinished(m_runConverted, m_runFailed);
    }
    return active;
}

// The source path is never used as a target. Other jobs' targets count as taken only while those
// jobs are running, paused, resuming or done. The first name may replace an existing file when
// m_overwrite is set, but numbered names never do. Example: "/out/clip.mp4" exists and overwrite
// is off, so the result is "/out/clip-1.mp4", then "-2", and so on.
std::string CJobQueue::FreeOutputName(const JobList& jobs, const MediaItemData& job, const std::string& folder,
                                      const std::string& name, const std::string& extension) const {
    auto taken = [&](const std::string& path) {
        if (path == job.sourcePath) return true;
        for (const MediaItemData* other : jobs) {
            if (other && other != &job && other->targetPath == path &&
                InStatus(*other, {JOB_CONVERTING, JOB_PAUSED, JOB_RESUMING, JOB_DONE}))
                return true;
        }
        return false;
    };
    const std::string first = folder + "/" + name + "." + extension;
    if (!taken(first) && (m_overwrite || !Exists(first))) return first;
    for (int number = 1;; ++number) {
        const std::string candidate = folder + "/" + name + "-" + std::to_string(number) + "." + extension;
        if (!taken(candidate) && !Exists(candidate)) return candidate;
    }
}

void CJobQueue::StartNewConvertProcess(const JobList& jobs, MediaItemData& job) {
    // When the limit is reached, the profile is missing or the host refuses, the job stays waiting
    // and the next Tick tries again.
    if (m_running >= m_maximum || !job.profile || !m_host.MayStart(job)) return;
    // A run end still pending from this job's previous converter is reported before the new
    // converter replaces it.
    ReportRunEnd(job);  // a run stopped before this one is told first
    m_host.ConverterStarting(job);
    ++m_running;
    job.converter = std::make_unique<ZemRedir>();
    job.converter->SetStopGrace(m_stopGrace);
    job.status = JOB_CONVERTING;
    job.leftoversPending = true;
    job.pausedSeconds = 0;

    const std::string folder = m_host.GetOutputFolder();
    CreateOutputDir(folder);  // a folder that cannot be made fails the converter, which says why

    job.targetPath = FreeOutputName(jobs, job, folder, job.profile->GetOutputName(), job.profile->GetDefExt());
    const std::string& converter = m_converterPath;
    double start = 0;
    const std::string arguments =
        BuildConvertArguments(*job.profile, job.fileInfo, job.sourcePath, job.targetPath, &start, m_overwrite);
    const std::string& architecture = m_architecture;

    if (job.profile->GetFormatString() == "psp") {
        // The player shows this picture for the clip; a thumbnail that takes too long is given up.
        ZemRedir thumbnail;
        thumbnail.StartChildProcess(
            converter + BuildThumbnailArguments(start, job.sourcePath, job.targetPath, m_overwrite), architecture);
        // Polls every 500 ms. After the twelfth wait, about 6 seconds, it terminates the thumbnail
        // process and keeps doing so until it ends. The calling thread is blocked all the while.
        for (int wait = 0; thumbnail.IsChildRunning(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (wait >= 11) thumbnail.TerminateChildProcess();
        }
    }
    // ActiveSeconds measures from this moment.
    job.runStart = Clock::now();
    job.converter->StartChildProcess(converter + arguments, architecture);
    job.runEndPending = true;
    m_host.JobStarted(job, converter + arguments);
    if (m_startPause.count() > 0) std::this_thread::sleep_for(m_startPause);
}

// Example: probed 600 s, start 30 s. With no trim the length is 570; a trim of 120 gives 120; a
// trim of 1000 gives 570. Values under 0.0001 count as no trim. Without a probed or stored length,
// only the trim is left.
double CJobQueue::JobLength(const MediaItemData& job) {
    const double probed = WholeDuration(job.fileInfo);
    const double whole = probed > 0 ? probed : job.duration;
    const double start = job.profile ? std::max<double>(0, SecondsFromMicroseconds(job.profile->GetStartTime())) : 0;
    const double trimmed = job.profile ? SecondsFromMicroseconds(job.profile->GetDuration()) : 0;
    if (whole <= 0) return trimmed < 0.0001 ? 0 : trimmed;  // a length the probe did not find
    const double rest = std::max(0.0, whole - start);
    return trimmed < 0.0001 ? rest : std::min(trimmed, rest);
}

// Finished pauses and a pause still going on are both subtracted. Started 100 s ago, an earlier 20
// s pause and 10 s paused now give 70.
double CJobQueue::ActiveSeconds(const MediaItemData& job, Clock::time_point now) {
    double paused = job.pausedSeconds;
    if (job.status == JOB_PAUSED || job.status == JOB_RESUMING) paused += Seconds(now - job.pausedSince);
    return std::max(0.0, Seconds(now - job.runStart) - paused);
}

namespace {

JobProgressSample Sample(const MediaItemData& job, Clock::time_point now) {
    return {CJobQueue::JobLength(job), job.converter ? job.converter->GetConvertedTime() : 0,
            CJobQueue::ActiveSeconds(job, now)};
}

}  // namespace

std::optional<double> CJobQueue::JobTimeLeft(const MediaItemData& job, Clock::time_point now) {
    if (job.status != JOB_CONVERTING || !job.converter) return std::nullopt;
    return CTimeLeft::ForJob(Sample(job, now));
}

std::optional<double> CJobQueue::QueueTimeLeft(const JobList& jobs, Clock::time_point now) {
    std::vector<JobProgressSample> running;
    double waiting = 0;
    for (const MediaItemData* job : jobs) {
        if (!job) continue;
        // Resuming jobs count as running. Waiting jobs add only their lengths.
        if (InStatus(*job, {JOB_CONVERTING, JOB_RESUMING}) && job->converter)
            running.push_back(Sample(*job, now));
        else if (job->status == JOB_WAITING)
            waiting += JobLength(*job);
    }
    return CTimeLeft::ForQueue(running, waiting);
}

// Lines are scanned from the last one back. The first error line found wins, with its prefix
// removed. Failing that, the result is the last line that is not empty, with any warning prefix
// removed.
std::string CJobQueue::FailureReason(const MediaItemData& job) {
    if (!job.converter) return std::string();
    const std::vector<std::string> lines = job.converter->GetErrorLines();
    std::string reason;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        // An error line says it best; failing one, the last line that says anything.
        if (line->compare(0, g_sError.size(), g_sError) == 0) return line->substr(g_sError.size());
        if (reason.empty() && !line->empty())
            reason = line->compare(0, g_sWarning.size(), g_sWarning) == 0 ? line->substr(g_sWarning.size()) : *line;
    }
    return reason;
}

// Example: total 570, converted 285 gives 50. A converting job shows 0 until 0.01 s is converted.
// A resuming job whose value comes out above 100 shows 0.
int CJobQueue::Percentage(const MediaItemData& job) {
    const double converted = job.converter ? job.converter->GetConvertedTime() : 0;
    double percent = 0;
    // Against the length that is converted: a job trimmed at its start only reaches 100 too.
    const double total = JobLength(job);
    if (job.status == JOB_CONVERTING) {
        if (converted >= 0.01 && total > 0) percent = converted * 100 / total;
    } else if (job.status == JOB_RESUMING) {
        if (total >= 0.001) percent = converted * 100 / total;
        if (percent > 100) percent = 0;
    }
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

double CJobQueue::SessionEncodingTime(const JobList& jobs) {
    double total = 0;
    for (const MediaItemData* job : jobs)
        if (job && job->converter) total += job->converter->GetConvertedTime();
    return total;
}

// Sums the whole probed length of every job, whatever its status.
double CJobQueue::SessionLeftTime(const JobList& jobs) {
    double total = 0;
    for (const MediaItemData* job : jobs)
        if (job) total += WholeDuration(job->fileInfo);
    return total;
}

// The converted time of all converters against all probed lengths: 300 of 1200 gives 25. Totals
// under 0.01 give 0, avoiding a near-zero divisor.
int CJobQueue::GaugeValue(const JobList& jobs) {
    const double left = SessionLeftTime(jobs);
    if (left < 0.01) return 0;
    return std::clamp(static_cast<int>(SessionEncodingTime(jobs) * 100 / left), 0, 100);
}
