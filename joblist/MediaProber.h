#pragma once

#include "joblist/ZemFileInfo.h"
#include "process/ZemHelperProcess.h"

#include <chrono>
#include <functional>
#include <string>

/// The job list's probe of the files the user adds: GetAVFileInfo's result, worked out by the
/// probe's helper program (`mediaprobe`, beside the converter) instead of inside the
/// application. The files are the user's, and the libraries that parse them (libavformat's
/// demuxers, the DVD library's IFO reader) are not ours: a file that makes one of them crash,
/// hang or run wild takes the helper down, never the application, and reads as a file that
/// cannot be read.
///
/// One helper serves a whole series of files, so that its start-up (loading the media
/// libraries) is paid once per series; a helper that died, took too long or answered nonsense
/// is replaced by a new one for the next file. The helper ends with this object.
/// Main thread, or any one thread at a time.
class CMediaProber {
public:
    /// How long one file's probe may take. A probe reads the file's start (and, for files up to
    /// 32 MB whose streams state no bit rate, the whole file), which takes well under a second
    /// from a local disc; the limit leaves room for slow drives and network folders.
    static constexpr std::chrono::seconds kTimeLimit{15};

    /// `helperPath`: the helper program (the bundle's executables folder + "/mediaprobe").
    explicit CMediaProber(std::string helperPath, std::chrono::milliseconds timeLimit = kTimeLimit);

    /// Like GetAVFileInfo(path, info): 1 with `info` filled, or 0 with `info` all zero (its path
    /// set) when the file cannot be read, and also when the helper cannot be started, died, went
    /// past the time limit or answered with anything but a report. `keepWaiting`, when given, is
    /// called about ten times a second while the helper works; false from it gives the file up
    /// (0). The path reaches the helper byte for byte, whatever characters it holds.
    int Probe(const std::string& path, _ZemFileInfo& info, const std::function<bool()>& keepWaiting = {});

private:
    ZemHelperProcess m_helper;
    std::chrono::milliseconds m_timeLimit;
};
