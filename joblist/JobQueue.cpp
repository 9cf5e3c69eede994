#include "joblist/JobQueue.h"

#include "joblist/ConvertCommand.h"
#include "settings/OutputFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool InStatus(const MediaItemData& job, std::initializer_list<int> statuses) {
    return std::find(statuses.begin(), statuses.end(), job.status) != statuses.end();
}

double WholeDuration(const _ZemFileInfo& info) {
    return info.hours * 3600.0 + info.minutes * 60.0 + info.seconds + info.microseconds / 1000000.0;
}

void RemoveFile(const std::string& path) {
    std::error_code error;
    if (!path.empty()) fs::remove(path, error);
}

}  // namespace

CJobQueue::CJobQueue(CJobQueueHost& host) : m_host(host) {}

int CJobQueue::ProgressNumFromText(const std::string& text) {
    errno = 0;
    const long long number = std::strtoll(text.c_str(), nullptr, 10);  // saturates on overflow
    return static_cast<int>(std::clamp<long long>(number, 1, kMostAtOnce));
}

void CJobQueue::SetMaxProgressNum(int maximum) {
    maximum = std::clamp(maximum, 1, kMostAtOnce);
    if (maximum > m_effectiveMaximum) m_effectiveMaximum = maximum;
    m_configuredMaximum = maximum;
}

bool CJobQueue::IsEncoding(const JobList& jobs, bool includeWaiting) {
    return std::any_of(jobs.begin(), jobs.end(), [includeWaiting](const MediaItemData* job) {
        return job && (InStatus(*job, {JOB_CONVERTING, JOB_RESUMING}) ||
                       job->status == (includeWaiting ? JOB_WAITING : JOB_PAUSED));
    });
}

void CJobQueue::Pause(MediaItemData& job) {
    if (job.status == JOB_CONVERTING && job.converter && job.converter->IsChildRunning()) {
        if (job.converter->SuspendChildProcess())
            job.status = JOB_PAUSED;
        else
            m_host.ShowPauseFailed();
    } else if (job.status == JOB_WAITING) {
        job.status = JOB_READY;
    }
}

void CJobQueue::Queue(const JobList& jobs, bool redoFinished) {
    for (MediaItemData* job : jobs) {
        if (!job || InStatus(*job, {JOB_CONVERTING, JOB_UNUSABLE}) || (job->status == JOB_DONE && !redoFinished))
            continue;
        job->status = job->status == JOB_PAUSED ? JOB_RESUMING : JOB_WAITING;
    }
}

bool CJobQueue::Encode(const JobList& jobs) {
    bool redoFinished = false;
    if (!IsEncoding(jobs, false) &&
        std::any_of(jobs.begin(), jobs.end(), [](const MediaItemData* job) { return job && job->status == JOB_DONE; }))
        redoFinished = m_host.AskConvertFinishedAgain();
    if (IsEncoding(jobs, true)) {
        for (MediaItemData* job : jobs)
            if (job) Pause(*job);
    } else {
        Queue(jobs, redoFinished);
    }
    const bool active = IsEncoding(jobs, true);
    m_host.EncodingStateChanged(active);
    return active;
}

bool CJobQueue::EncodeSelected(const JobList& selected) {
    bool redoFinished = false;
    if (std::any_of(selected.begin(), selected.end(),
                    [](const MediaItemData* job) { return job && job->status == JOB_DONE; }))
        redoFinished = m_host.AskConvertFinishedAgain();
    Queue(selected, redoFinished);
    m_host.EncodingStateChanged(true);
    return true;
}

void CJobQueue::PauseSelected(const JobList& jobs, const JobList& selected) {
    for (MediaItemData* job : selected)
        if (job) Pause(*job);
    if (!IsEncoding(jobs, true)) m_host.EncodingStateChanged(false);
}

void CJobQueue::StopJob(MediaItemData& job) {
    if (InStatus(job, {JOB_CONVERTING, JOB_PAUSED, JOB_RESUMING})) {
        // Killed, not judged: a stopped job keeps what it has written so far.
        if (job.converter && job.converter->IsChildRunning()) job.converter->TerminateChildProcess();
        job.status = JOB_STOPPED;
        m_running = std::max(0, m_running - 1);
    } else if (job.status == JOB_WAITING) {
        job.status = JOB_READY;
    }
    if (job.converter && job.converter->IsChildRunning()) job.converter->TerminateChildProcess();
}

bool CJobQueue::Stop(const JobList& jobs) {
    if (IsEncoding(jobs, true) && !m_host.AskStopAll()) return false;
    for (MediaItemData* job : jobs)
        if (job) StopJob(*job);
    m_host.EncodingStateChanged(false);
    if (m_running <= 0 && m_configuredMaximum <= m_effectiveMaximum) m_effectiveMaximum = m_configuredMaximum;
    return true;
}

void CJobQueue::StopSelected(const JobList& jobs, const JobList& selected) {
    for (MediaItemData* job : selected)
        if (job) StopJob(*job);
    if (!IsEncoding(jobs, true)) m_host.EncodingStateChanged(false);
    if (m_running <= 0 && m_configuredMaximum <= m_effectiveMaximum) m_effectiveMaximum = m_configuredMaximum;
}

void CJobQueue::EndHandling(const JobList& jobs, MediaItemData& job) {
    const int exitCode = job.converter ? job.converter->GetExitCode() : -1;
    if (exitCode == 0) {
        job.status = JOB_DONE;
    } else if (exitCode == ZemRedirect::KILLED_EXIT_CODE) {
        job.status = JOB_STOPPED;
    } else if (job.status != JOB_STOPPED) {
        job.status = JOB_FAILED;
        RemoveFile(job.targetPath);
    }
    m_running = std::max(0, m_running - 1);
    if (m_running <= 0) {
        if (!IsEncoding(jobs, true)) m_host.EncodingStateChanged(false);
        if (m_configuredMaximum <= m_effectiveMaximum) m_effectiveMaximum = m_configuredMaximum;
    }
}

void CJobQueue::FailForLostSource(MediaItemData& job) {
    // Whatever the converter still writes would be a copy of a file that is gone half-way.
    if (job.converter && job.converter->IsChildRunning()) job.converter->TerminateChildProcess();
    if (job.converter)
        job.converter->OnChildStdErrWrite("|Error>>> The source file \"" + job.sourcePath +
                                          "\" was removed during the conversion.");
    job.status = JOB_FAILED;
    RemoveFile(job.targetPath);
    m_running = std::max(0, m_running - 1);
}

bool CJobQueue::Tick(const JobList& jobs) {
    for (MediaItemData* job : jobs) {
        if (!job) continue;
        switch (job->status) {
        case JOB_WAITING:
            if (Exists(job->sourcePath)) StartNewConvertProcess(jobs, *job);
            break;
        case JOB_RESUMING:
            if (job->converter && job->converter->ResumeChildProcess()) job->status = JOB_CONVERTING;
            break;
        case JOB_CONVERTING:
        case JOB_PAUSED:
            if (!Exists(job->sourcePath)) {
                FailForLostSource(*job);
                if (m_running <= 0 && !IsEncoding(jobs, true)) m_host.EncodingStateChanged(false);
            } else if (!job->converter || !job->converter->IsChildRunning()) {
                EndHandling(jobs, *job);
            }
            break;
        default: break;
        }
    }
    return IsEncoding(jobs, true);
}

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
    if (m_running >= m_effectiveMaximum || !job.profile) return;
    ++m_running;
    job.converter = std::make_unique<ZemRedir>();
    job.status = JOB_CONVERTING;

    const std::string folder = m_host.GetOutputFolder();
    CreateOutputDir(folder);  // a folder that cannot be made fails the converter, which says why

    job.targetPath = FreeOutputName(jobs, job, folder, job.profile->GetOutputName(), job.profile->GetDefExt());
    const std::string& converter = m_converterPath;
    double start = 0;
    const std::string arguments =
        BuildConvertArguments(*job.profile, job.fileInfo, job.sourcePath, job.targetPath, &start);
    const std::string& architecture = m_architecture;

    if (job.profile->GetFormatString() == "psp") {
        // The player shows this picture for the clip; a thumbnail that takes too long is given up.
        ZemRedir thumbnail;
        thumbnail.StartChildProcess(converter + BuildThumbnailArguments(start, job.sourcePath, job.targetPath),
                                    architecture);
        for (int wait = 0; thumbnail.IsChildRunning(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (wait >= 11) thumbnail.TerminateChildProcess();
        }
    }
    job.converter->StartChildProcess(converter + arguments, architecture);
    if (m_startPause.count() > 0) std::this_thread::sleep_for(m_startPause);
}

int CJobQueue::Percentage(const MediaItemData& job) {
    const double converted = job.converter ? job.converter->GetConvertedTime() : 0;
    double percent = 0;
    if (job.status == JOB_CONVERTING) {
        double total = job.profile ? job.profile->GetDuration() / 1000000.0 : 0;
        if (total < 0.0001) total = job.duration;
        if (converted >= 0.01 && total > 0) percent = converted * 100 / total;
    } else if (job.status == JOB_RESUMING) {
        if (job.duration >= 0.001) percent = converted * 100 / job.duration;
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

double CJobQueue::SessionLeftTime(const JobList& jobs) {
    double total = 0;
    for (const MediaItemData* job : jobs)
        if (job) total += WholeDuration(job->fileInfo);
    return total;
}

int CJobQueue::GaugeValue(const JobList& jobs) {
    const double left = SessionLeftTime(jobs);
    if (left < 0.01) return 0;
    return std::clamp(static_cast<int>(SessionEncodingTime(jobs) * 100 / left), 0, 100);
}
