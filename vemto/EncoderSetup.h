#pragma once

#include "vemto/Settings.h"

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Choosing what an encoder is fed and how it is set up, from the settings and the source.
namespace vemto {

/// The pixel format to encode: the requested one if the encoder takes it, else the source's if
/// it does, else the closest it takes.
AVPixelFormat ChoosePixelFormat(const AVCodec* encoder, AVPixelFormat source, const std::string& requested);

/// The frame rate to encode: `wanted`, moved to the nearest rate the encoder takes and written
/// with a denominator it can store.
AVRational ChooseFrameRate(const AVCodec* encoder, AVRational wanted, bool requested);

int ChooseSampleRate(const AVCodec* encoder, int wanted, bool requested);
/// The channel layout to encode for `wanted` channels (0: the source's layout).
void ChooseChannelLayout(const AVCodec* encoder, const AVChannelLayout& source, int wanted, AVChannelLayout& chosen);
AVSampleFormat ChooseSampleFormat(const AVCodec* encoder, AVSampleFormat source);

/// Sets up a video encoder whose size, pixel format, aspect and time base are already filled.
bool ConfigureVideoEncoder(AVCodecContext* encoder, const Settings& settings, std::string& error);
/// Sets up an audio encoder whose sample rate, format and layout are already filled.
bool ConfigureAudioEncoder(AVCodecContext* encoder, const Settings& settings, std::string& error);

/// The file name of the two-pass statistics.
std::string PassLogFileName(const Settings& settings);

}  // namespace vemto
