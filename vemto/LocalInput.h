#pragma once

#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

// The rule for reading a media file, shared by the converter and the application's media
// probe: an input is one local file and reads nothing but itself. Playlists and lists of files
// (HLS, DASH, concat, IMF, ...) name further files or addresses inside their text, so a file
// that merely has a media file's name could make either program read another file of the user
// or reach the network; such formats are refused before anything is read through them.
// This file needs the FFmpeg libraries only, so that both programs can link it.

namespace vemto {

/// OpenLocalInput's result for a file in a format that opens further files or addresses.
constexpr int kInputRefused = FFERRTAG('Q', 'R', 'E', 'F');

/// Opens the local file `path` (whatever its name looks like: "http:x.mp4" is a file) into
/// `*context` like avformat_open_input. `*context` may be null or a context the caller has
/// prepared (an interrupt callback, say); on failure it is freed and set to null. The format is
/// told from the file's content and name while reading only this file; a format that would
/// open other files gives kInputRefused with its name in `refusedFormat`. Once open, the
/// context may open its own file again but nothing else, and a picture file's name is never
/// read as a numbered pattern ("img%03d.png" is that one file).
int OpenLocalInput(AVFormatContext** context, const std::string& path, std::string& refusedFormat);

/// Makes `context` (an input, or an output whose muxer may read back what it wrote) open no
/// stream but its own file, `context->url`, and that only for reading; every other name a
/// demuxer or muxer tries is refused with EPERM and a log line.
void RestrictToOwnFile(AVFormatContext* context);

/// True for a demuxer that opens files or addresses named inside its input.
bool OpensOtherFiles(const AVInputFormat* format);

}  // namespace vemto
