#pragma once

#include <string>
#include <vector>

namespace qmtest {

/// Small media files made with the ffmpeg program, and a few muxed by other programs
/// (mkvmerge, GStreamer) from pieces it makes: each one on its first use, at most once per
/// test program, in a temporary folder that goes away at exit.
class TestMedia {
public:
    /// True when the ffmpeg program is on PATH.
    static bool HaveFfmpeg();
    /// Full path of the named sample, made now when needed; empty when the name is unknown or
    /// ffmpeg failed.
    static std::string Path(const std::string& name);
    static const std::string& Folder();
    /// Runs a program found on PATH with its output discarded; true when it exits with 0.
    static bool Run(const std::vector<std::string>& arguments);
};

}  // namespace qmtest
