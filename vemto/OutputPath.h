#pragma once

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

// Where the output is written while it grows, and how it gets its name. The output is written
// under a hidden name beside its final one and renamed only once it is complete, so that a
// failed or killed conversion never leaves a broken file under the final name and never takes
// away a file that was there before.

namespace vemto {

/// True for a name that reads as an address ("tcp://host:1/x.bmp", "http://..."): the output is
/// always a local file, and such a name is refused rather than taken as a folder "tcp:".
bool IsUrl(const std::string& name);

/// False for a format that opens its own files, further outputs or connections (any format that
/// takes no file: picture sequences, HLS, DASH, segments, tee, RTSP, ...; and RTP, which is
/// made for the network): such a format could write anywhere, past the hidden file.
bool WritesOneLocalFile(const AVOutputFormat* format);

/// The file-name part of a path (after the last '/'); empty for a path that ends with '/'.
std::string OutputFileName(const std::string& path);

/// The hidden name the output is written under: ".<file name>.vemto-<process id>.part" in the
/// output's own folder (so that the rename stays on one disk and is atomic), which tells the
/// application that the file is a leftover and whose. Where the folder's longest name would be
/// exceeded, the file-name part is shortened (never inside a UTF-8 character).
std::string TemporaryOutputPath(const std::string& finalPath, long processId);

/// Creates the file `path` anew for writing, empty. A leftover of that name from a converter
/// that is gone (process ids are unique among running processes) is removed first. 0 or an
/// errno value.
int CreateTemporaryFile(const std::string& path);

/// Puts the finished output `from` in place as `to`: its data is flushed to the disk first, so
/// that a crash right after cannot leave an empty file in place of a good one. With `replace`
/// an existing `to` is replaced in that one step; without, an existing `to` (even one that
/// appeared a moment ago) is never replaced and the result is EEXIST. 0 or an errno value;
/// `from` is left as it is on failure.
int MoveIntoPlace(const std::string& from, const std::string& to, bool replace);

/// Where a finished output goes when a file appeared under its name during the conversion:
/// beside it as "<name>-<n>.<extension>" (n = 1, 2, 3, ...; "<name>-<n>" without an
/// extension), the first such name that no file holds and that no other converter is writing
/// (no hidden file of that name), as the application numbers its outputs. `from` takes that name
/// without ever replacing a file; `kept` gets the path. 0 or an errno value (`from` is then left
/// as it is).
int MoveBeside(const std::string& from, const std::string& taken, std::string& kept);

}  // namespace vemto
