#pragma once

#include "joblist/MediaItemData.h"
#include "joblist/TimeLeft.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

/// What the job queue needs from its window: questions for the user and news of the state.
class CJobQueueHost {
public:
    virtual ~CJobQueueHost() = default;
    /// The answers to the question whether finished jobs are converted again.
    enum class RedoAnswer { Yes, No, Cancel };
    /// Some finished jobs would be converted again: may they? Cancel starts nothing.
    virtual RedoAnswer AskConvertFinishedAgain() = 0;
    /// Jobs convert or wait: stop them all?
    virtual bool AskStopAll() = 0;
    virtual void ShowPauseFailed() = 0;
    /// Conversions started (true) or all ended (false).
    virtual void EncodingStateChanged(bool active) = 0;
    /// The folder a job's output goes to, asked at each start: the user may choose another
    /// folder while jobs wait.
    virtual std::string GetOutputFolder() = 0;
    /// The last job of a run has ended by itself (not by Stop): how many of the run's jobs
    /// were converted and how many failed.
    virtual void RunFinished(int converted, int failed) {}
    /// A converter has been started for `job` with `commandLine`, for the run log.
    virtual void JobStarted(MediaItemData& job, const std::string& commandLine) {}
    /// The run of `job` has ended and its converter is gone (or it never started), for the run
    /// log; called once per run.
    virtual void JobEnded(MediaItemData& job) {}
    /// False holds the waiting job back for now: the user is changing its settings.
    virtual bool MayStart(const MediaItemData& job) { return true; }
    /// The job's converter starts next: whatever shows the job (the preview) makes way.
    virtual void ConverterStarting(const MediaItemData& job) {}
};

using JobList = std::vector<MediaItemData*>;

/// The scheduler of the job list, without any window: queueing, pausing, resuming and stopping
/// jobs, starting converters up to the allowed number at each tick, and judging their ends.
/// Jobs are handed in as the list holds them, in list order. Main thread only.
class CJobQueue {
public:
    explicit CJobQueue(CJobQueueHost& host);

    /// Most conversions at once that may be chosen.
    static constexpr int kMostAtOnce = 10;
    /// The number of conversions at once that a stored "ProgressNum" text means: its leading
    /// whole number, held to 1 to kMostAtOnce (no number means 1).
    static int ProgressNumFromText(const std::string& text);
    /// Applies at once: a raised limit starts more jobs at the next tick; with a lowered one the
    /// running jobs finish and none starts until fewer than the limit run. Held to 1 to
    /// kMostAtOnce.
    void SetMaxProgressNum(int maximum);
    int GetEffectiveMaximum() const { return m_maximum; }
    int GetRunningCount() const { return m_running; }
    void ResetRunningCount() { m_running = 0; }
    void SetOverwrite(bool overwrite) { m_overwrite = overwrite; }
    bool GetOverwrite() const { return m_overwrite; }
    /// The converter to start (the one in the bundle's executables folder).
    void SetConverterPath(const std::string& path) { m_converterPath = path; }
    /// The architecture the converter is started for.
    void SetArchitecture(const std::string& architecture) { m_architecture = architecture; }
    /// The pause after each start (it staggers the converters' start-up).
    void SetStartPause(std::chrono::milliseconds pause) { m_startPause = pause; }
    /// How long a stopped converter may take to close its output before it is killed.
    void SetStopGrace(std::chrono::milliseconds grace) { m_stopGrace = grace; }

    /// Jobs in 1 or 4, and with `includeWaiting` in 2, without it in 3.
    static bool IsEncoding(const JobList& jobs, bool includeWaiting);
    /// Some job has been stopped or failed but its converter is still closing down.
    static bool HasClosingConverters(const JobList& jobs);
    /// The job's converter runs, is paused or is still closing its file: the job keeps its row
    /// and the settings it was started with.
    static bool IsBusy(const MediaItemData& job);

    /// Encode: pauses every converting job while the list is active, else queues the jobs
    /// (resuming paused ones). Returns whether the list is active afterwards; a cancelled
    /// question changes nothing.
    bool Encode(const JobList& jobs);
    /// Queues the selected jobs; false when the user cancelled the question.
    bool EncodeSelected(const JobList& selected);
    void PauseSelected(const JobList& jobs, const JobList& selected);
    /// Asks first while the list is active; false when the user declined.
    bool Stop(const JobList& jobs);
    void StopSelected(const JobList& jobs, const JobList& selected);

    /// One scheduler tick; returns whether the list is still active.
    bool Tick(const JobList& jobs);
    /// The end of a job's converter: done, stopped or failed. The converter renames its output
    /// only when it ends well, so a failure leaves any file under the target name alone.
    void EndHandling(const JobList& jobs, MediaItemData& job);
    /// Starts the job's converter when a slot is free.
    void StartNewConvertProcess(const JobList& jobs, MediaItemData& job);

    /// The percentage a converting or resuming job shows.
    static int Percentage(const MediaItemData& job);
    static double SessionEncodingTime(const JobList& jobs);
    static double SessionLeftTime(const JobList& jobs);
    /// The overall progress, 0 to 100.
    static int GaugeValue(const JobList& jobs);
    /// The media seconds a job converts: from its start time to the end of the file, or its
    /// duration when that ends earlier.
    static double JobLength(const MediaItemData& job);
    /// Wall seconds the job's converter has been converting in this run, paused time left out.
    static double ActiveSeconds(const MediaItemData& job, std::chrono::steady_clock::time_point now);
    /// Time left of a converting job, and of the whole queue; empty while unknown.
    static std::optional<double> JobTimeLeft(const MediaItemData& job, std::chrono::steady_clock::time_point now);
    static std::optional<double> QueueTimeLeft(const JobList& jobs, std::chrono::steady_clock::time_point now);
    /// Removes the hidden output a converter leaves behind when it was killed, once the
    /// converter has ended (its name carries the converter's process id).
    static void RemoveConverterLeftovers(MediaItemData& job);
    /// Tells the host that the job's run has ended, once it has and its converter is gone; also
    /// for every job when the list goes (`closing`), whatever its converter does.
    void ReportRunEnd(MediaItemData& job, bool closing = false);
    /// Says in the job's log that the part converted before a stop was lost, when its converter
    /// had to be killed; call before RemoveConverterLeftovers.
    static void NoteLostStoppedOutput(MediaItemData& job);
    /// Why a failed job failed: its converter's last error line without its prefix (empty when
    /// there is none).
    static std::string FailureReason(const MediaItemData& job);

    /// A name in `folder` for `name`.`extension` that no file and no other job of the list
    /// holds, and that is not the job's own source.
    std::string FreeOutputName(const JobList& jobs, const MediaItemData& job, const std::string& folder,
                               const std::string& name, const std::string& extension) const;

private:
    void Pause(MediaItemData& job);
    void Queue(const JobList& jobs, bool redoFinished);
    void StopJob(MediaItemData& job);
    void FailForLostSource(MediaItemData& job);
    void FailWaitingForLostSource(MediaItemData& job);
    void BeginRun(bool active);

    CJobQueueHost& m_host;
    int m_running = 0;
    int m_maximum = 2;
    bool m_overwrite = false;
    std::string m_converterPath;
    std::string m_architecture;
    std::chrono::milliseconds m_startPause{500};
    std::chrono::milliseconds m_stopGrace = ZemRedirect::DEFAULT_STOP_GRACE;
    // The current run: from an Encode that made the list active until no job is queued,
    // converting or paused any more.
    bool m_runActive = false;
    int m_runConverted = 0;
    int m_runFailed = 0;
};
