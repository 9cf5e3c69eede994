#pragma once

#include <string>

class CProfile;
struct _ZemFileInfo;

/// A path as the converter's command line carries it: in double quotes, with the characters the
/// argument splitter treats specially (backslash, double quote) escaped, so any file name
/// arrives unchanged.
std::string QuotedPath(const std::string& path);

/// The converter's arguments for one job, everything after the converter's path: the profile's
/// options, the picture size when the profile sets none, the start and duration, the input, the
/// format when it differs from the extension, the frame rate and the output. `startUsed` gets
/// the start in seconds as written (0 when none). With `overwrite` the converter replaces a file
/// under the target's name (-y); without, it never does, not even one that appears while it
/// converts (-n): it then fails and keeps its result under a free name beside it.
std::string BuildConvertArguments(CProfile& profile, const _ZemFileInfo& info, const std::string& sourcePath,
                                  const std::string& targetPath, double* startUsed = nullptr, bool overwrite = true);

/// The arguments of the thumbnail run for `targetPath`'s ".THM" picture, taken from the source a
/// little after `start` seconds; `overwrite` as for the conversion.
std::string BuildThumbnailArguments(double start, const std::string& sourcePath, const std::string& targetPath,
                                    bool overwrite = true);

/// The thumbnail's path: the target up to its last "." followed by ".THM".
std::string ThumbnailPath(const std::string& targetPath);
