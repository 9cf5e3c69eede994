/*
 * Builds the converter's command-line arguments for one conversion job and for its thumbnail run,
 * from the job's profile and the probed file information. Both builders quote paths with
 * QuotedPath and write numbers with two decimals. BuildConvertArguments hands back the start it
 * actually wrote through startUsed, so that BuildThumbnailArguments can seek a little past it.
 */
#include "joblist/ConvertCommand.h"

#include "base/TimeUnits.h"
#include "joblist/ZemFileInfo.h"
#include "profile/Profile.h"

#include <cstdio>

// Example: a"b\c becomes "a\"b\\c", including the enclosing quotes.
std::string QuotedPath(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

namespace {

std::string Formatted(const char* pattern, double value) {
    // For short numeric fields only; snprintf cuts anything longer than 63 characters rather than
    // writing past the buffer.
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

std::string BuildConvertArguments(CProfile& profile, const _ZemFileInfo& info, const std::string& sourcePath,
                                  const std::string& targetPath, double* startUsed, bool overwrite) {
    std::string arguments = std::string(overwrite ? " -@ -y " : " -@ -n ") + profile.GetOptionString();
    const auto [width, height] = profile.GetSizeDirect();
    // The picture keeps its own size, as it is shown: the converter turns a picture stored on its
    // side upright, so a phone's 320x240 turned a quarter is asked for as 240x320.
    if (const _VideoStreamInfo* video = ConvertedVideoStream(info); (width < 1 || height < 1) && video) {
        const auto [shownWidth, shownHeight] = UprightSize(*video);
        char size[48];
        std::snprintf(size, sizeof size, " -s %dx%d", shownWidth, shownHeight);
        arguments += size;
    }
    double start = SecondsFromMicroseconds(profile.GetStartTime());
    if (start > 0) {
        // A start past the source's whole seconds falls back to 0. With start 90 and a 1:00
        // source, wholeSeconds is 60 and " -ss 0.00" is written.
        const int wholeSeconds = info.hours * 3600 + info.minutes * 60 + info.seconds;
        if (start > wholeSeconds) start = 0;
        arguments += Formatted(" -ss %.2f", start);
    }
    // A negative or zero start is reported as 0.
    if (startUsed) *startUsed = start > 0 ? start : 0;
    arguments += Formatted(" -t %.2f", SecondsFromMicroseconds(profile.GetDuration()));
    arguments += " -i " + QuotedPath(sourcePath);
    // The format is named only when the profile's format differs from its default extension.
    if (profile.GetFormatString() != profile.GetDefExt()) arguments += " -f " + profile.GetFormatString();
    const double rate = profile.GetFrameRate();
    // A rate of 0 or less writes no -r.
    if (rate > 0) arguments += Formatted(" -r %.2f", rate);
    arguments += " " + QuotedPath(targetPath);
    return arguments;
}

std::string ThumbnailPath(const std::string& targetPath) {
    const size_t dot = targetPath.find_last_of('.');
    // Example: "out/clip.mp4" gives "out/clip.THM"; a target without a dot gets ".THM" appended.
    return (dot == std::string::npos ? targetPath : targetPath.substr(0, dot)) + ".THM";
}

std::string BuildThumbnailArguments(double start, const std::string& sourcePath, const std::string& targetPath,
                                    bool overwrite) {
    // Seeks one second past the start used, or to 3 seconds when there was none; a start of 12.5
    // gives " -ss 13.50".
    const double seek = start > 0 ? start + 1 : 3;
    return std::string(overwrite ? " -@ -y -ifo" : " -@ -n -ifo") + Formatted(" -ss %.2f", seek) + " -i " +
           QuotedPath(sourcePath) + " -f singlejpeg -vframes 1 -s 160x120 -an " + QuotedPath(ThumbnailPath(targetPath));
}
