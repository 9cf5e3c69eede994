#pragma once

#include "joblist/ZemFileInfo.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/rational.h>
}

/// The rules by which the media probe turns libavcodec's description of one stream into the
/// texts and numbers of the job list. Pure functions of the stream parameters, so each rule can
/// be checked without a file.
namespace StreamFacts {

/// The codec text of a stream, first rule that gives a text:
/// - the name of libavcodec's decoder for the codec ID, except that MPEG audio layers I and II
///   read "mp1" and "mp2": by their own codec IDs, or, where the container gives all three
///   layers the layer III ID, by `mpegAudioLayer` (1 to 3 from the first frame header; 0 when
///   unknown);
/// - "mpeg2ts" for a transport stream carried whole as one stream;
/// - the name libavcodec registers for the codec ID, when it knows one;
/// - the codec tag: for video its four bytes as characters, lowest byte first; for any other
///   stream "0x%04x". Tag bytes that are not printable ASCII show as "?", so the text stays valid
///   UTF-8; a zero byte ends the text.
std::string CodecText(const AVCodecParameters& parameters, int mpegAudioLayer = 0);

/// The layer (1 to 3) named by an MPEG audio frame header at `data`, or 0 when `data` does not
/// start with one.
int MpegAudioLayer(const uint8_t* data, int size);

/// Adds to a video stream's codec text " (hq)" when `macroblockDecision` (the codec context's
/// macroblock decision mode) is not 0, and for raw video ", " and the pixel format's name
/// ("none" when the stream names no known format).
std::string DecorateVideoCodecText(std::string codecText, const AVCodecParameters& parameters, int macroblockDecision);

/// Bits per second of an audio stream: sample rate × channels × 16 for 16-bit PCM, × 8 for 8-bit
/// PCM (µ-law and A-law included), the stream's own bit rate otherwise. Held within int range.
int AudioBitRate(const AVCodecParameters& parameters);

/// Frames per second as numerator / base in single precision; 0 when either is not positive.
float FrameRate(AVRational rate);

/// `value` held within the range of int: containers compute rates from sizes and durations,
/// and a damaged file can make them absurdly large.
int ClampToInt(int64_t value);

/// Splits a duration in microseconds into the hours, minutes, seconds and microseconds of
/// `info`; a negative duration (unknown, or nonsense from a damaged file) gives zero in all four.
void SetDuration(int64_t microseconds, _ZemFileInfo& info);

/// How a display matrix (libavutil's 3x3 layout, 16.16 and 2.30 fixed point) stands the picture
/// upright: `rotation` gets the clockwise turn rounded to a quarter (0, 90, 180 or 270) and
/// `flipped` whether the matrix mirrors, in which case the turn is that of the matrix with its
/// mirroring of the stored picture's columns undone. A matrix that maps everything onto a line
/// (a damaged file) leaves the picture as it is.
void TurnFromDisplayMatrix(const int32_t matrix[9], int& rotation, bool& flipped);

/// Whether a track's handler name is one a muxer writes for every track of its kind
/// ("VideoHandler", "SoundHandler", "Core Media Audio", ...) rather than a name someone gave it.
bool IsMuxerHandlerName(const std::string& name);

/// Text or picture subtitles by the codec's properties (_DataStreamInfo::Kind); Data for a
/// codec that is neither.
int SubtitleKind(AVCodecID codecId);

}  // namespace StreamFacts
