#pragma once

#include "columntree/ColumnTreeModel.h"
#include "joblist/ZemFileInfo.h"
#include "process/ZemRedir.h"
#include "profile/Profile.h"

#include <chrono>
#include <memory>
#include <string>

/// Status codes of a job.
enum JobStatus : int {
    JOB_READY = 0,  ///< not queued
    JOB_CONVERTING = 1,
    JOB_WAITING = 2,   ///< for a free conversion slot
    JOB_PAUSED = 3,    ///< converter stopped with SIGSTOP
    JOB_RESUMING = 4,  ///< the next tick sends SIGCONT
    JOB_DONE = 5,
    JOB_STOPPED = 6,   ///< by the user
    JOB_UNUSABLE = 7,  ///< the probe failed or the duration is zero
    JOB_FAILED = -1,
};

/// One job of the list: the file, its description, its own profile copy, its converter, its
/// output and its progress. The list's row owns it.
class MediaItemData : public CColumnTreeItemData {
public:
    std::string sourcePath;
    std::string targetPath;  ///< set when a conversion starts
    _ZemFileInfo fileInfo;
    /// The converter of the latest run; replaced by a new one at every start. Deleting it waits
    /// for its reader thread, which is quick once the child has ended.
    std::unique_ptr<ZemRedir> converter;
    std::unique_ptr<CProfile> profile;
    int duration = 0;  ///< whole seconds of the source
    int progress = 0;  ///< last percentage shown
    int status = JOB_READY;
    int imageFlag = -1;  ///< 4 when the job is trimmed, -1 otherwise

    // The scheduler's bookkeeping of the latest run (main thread only).
    bool leftoversPending = false;                      ///< the converter's hidden output may still need removing
    std::chrono::steady_clock::time_point runStart;     ///< when the converter was started
    std::chrono::steady_clock::time_point pausedSince;  ///< when it was last paused
    double pausedSeconds = 0;                           ///< time spent paused before pausedSince, in this run
    bool runEndPending = false;                         ///< the run log is owed the end of this run
    std::string runRecord;                              ///< the run log's lines of this run
};
