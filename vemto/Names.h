#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vemto {

/// The output format for a format name ("-f") or, without one, for the output's extension.
/// Names of older converters are understood ("singlejpeg", "m4a", "mkv", "wmv", ...). Null with
/// a message when there is none, or when the format would open files or connections of its own
/// (only a single local file is written; a picture extension gives the single-picture format).
const AVOutputFormat* ResolveOutputFormat(const std::string& formatName, const std::string& outputPath,
                                          std::string& error);

/// The encoder for a codec name of any era ("xvid", "h264", "mp3", "libx264", ...). Null with a
/// message when the name is unknown, names no encoder of the right kind, or the encoder is not
/// built into the libraries.
const AVCodec* ResolveEncoder(const std::string& name, AVMediaType type, std::string& error);

/// The output's file extension in lower case, without the dot; empty without one.
std::string FileExtension(const std::string& path);

}  // namespace vemto
