/*
 * Turns libavcodec's description of one stream into the job list's codec texts, bit rates, frame
 * rates, durations, picture turns and subtitle kinds. Each function reads only its arguments and
 * libavcodec's or libavutil's tables, so none keeps state and they can be called in any order.
 * CodecText falls back from the decoder's name to the registered name to the raw codec tag, using
 * VideoTagText and HexTagText for the last step. MpegAudioLayer's result can be passed to
 * CodecText, and DecorateVideoCodecText adds to its text afterwards. ClampToInt holds the int
 * results of AudioBitRate and SetDuration.
 */
#include "joblist/StreamFacts.h"

#include "base/AsciiCase.h"
#include "base/TimeUnits.h"

#include <climits>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace StreamFacts {

namespace {

// Bytes are taken lowest first, so bytes 'X','V','I','D' from low to high give "XVID"; the first
// zero byte ends the text, so a two-character tag padded with zeros gives two characters.
std::string VideoTagText(uint32_t tag) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned char byte = static_cast<unsigned char>((tag >> shift) & 0xFF);
        if (byte == 0) break;
        text += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '?';
    }
    return text;
}

// "%04x" pads to at least four digits: tag 0x55 gives "0x0055"; a larger tag prints all its
// digits, which the 16 bytes hold.
std::string HexTagText(uint32_t tag) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(tag));
    return text;
}

}  // namespace

std::string CodecText(const AVCodecParameters& parameters, int mpegAudioLayer) {
    if (const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id)) {
        // The layer only overrides the decoder's name under the layer III ID. These checks come
        // before the decoder's name, which would otherwise be the layer III decoder's.
        const bool sharedMpegAudioId = parameters.codec_id == AV_CODEC_ID_MP3;
        if (parameters.codec_id == AV_CODEC_ID_MP2 || (sharedMpegAudioId && mpegAudioLayer == 2)) return "mp2";
        if (parameters.codec_id == AV_CODEC_ID_MP1 || (sharedMpegAudioId && mpegAudioLayer == 1)) return "mp1";
        if (decoder->name != nullptr) return decoder->name;
    }
    // Reached only when no decoder exists for the ID, and checked before the registered name.
    if (parameters.codec_id == AV_CODEC_ID_MPEG2TS) return "mpeg2ts";
    if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters.codec_id)) {
        if (descriptor->name != nullptr && descriptor->name[0] != '\0') return descriptor->name;
    }
    if (parameters.codec_type == AVMEDIA_TYPE_VIDEO) return VideoTagText(parameters.codec_tag);
    return HexTagText(parameters.codec_tag);
}

int MpegAudioLayer(const uint8_t* data, int size) {
    if (data == nullptr || size < 4) return 0;
    // Eleven sync bits, then the version and the layer; layer bits 00 are reserved.
    if (data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return 0;
    // Bits 2 and 1 of the second byte: 3 means layer I, 2 layer II, 1 layer III. For example 0xFB
    // gives (0xFB >> 1) & 3 = 1, so layer 3.
    const int layerBits = (data[1] >> 1) & 3;
    return layerBits == 0 ? 0 : 4 - layerBits;
}

std::string DecorateVideoCodecText(std::string codecText, const AVCodecParameters& parameters, int macroblockDecision) {
    // Any nonzero mode adds " (hq)", which comes before the pixel format: a raw stream reads
    // "<codec> (hq), <format>".
    if (macroblockDecision != 0) codecText += " (hq)";
    if (parameters.codec_id == AV_CODEC_ID_RAWVIDEO) {
        const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(parameters.format));
        codecText += ", ";
        codecText += name != nullptr ? name : "none";
    }
    return codecText;
}

int AudioBitRate(const AVCodecParameters& parameters) {
    // The first factor is widened first, so the product is 64-bit before it is clamped; 44100 Hz ×
    // 2 channels × 16 gives 1411200.
    const int64_t frameRate = static_cast<int64_t>(parameters.sample_rate) * parameters.ch_layout.nb_channels;
    switch (parameters.codec_id) {
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_U16LE:
    case AV_CODEC_ID_PCM_U16BE: return ClampToInt(frameRate * 16);
    case AV_CODEC_ID_PCM_S8:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_MULAW:
    case AV_CODEC_ID_PCM_ALAW: return ClampToInt(frameRate * 8);
    default: return ClampToInt(parameters.bit_rate);
    }
}

float FrameRate(AVRational rate) {
    // An unknown rate such as 0/0 gives 0 instead of a division by zero; 30000/1001 gives about
    // 29.97.
    if (rate.num <= 0 || rate.den <= 0) return 0.f;
    return static_cast<float>(rate.num) / static_cast<float>(rate.den);
}

int ClampToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void SetDuration(int64_t microseconds, _ZemFileInfo& info) {
    if (microseconds < 0) microseconds = 0;
    const int64_t total = WholeSecondsFromMicroseconds(microseconds);
    // Only the hours need clamping: minutes and seconds stay below 60. For 3725 whole seconds,
    // seconds = 5, hours = 1 and minutes = 62 − 60 = 2.
    info.microseconds = static_cast<int>(MicrosecondsPastWholeSecond(microseconds));
    info.seconds = static_cast<int>(total % 60);
    const int64_t hours = total / 3600;
    info.minutes = static_cast<int>(total / 60 - hours * 60);
    info.hours = ClampToInt(hours);
}

void TurnFromDisplayMatrix(const int32_t matrix[9], int& rotation, bool& flipped) {
    rotation = 0;
    flipped = false;
    // The 2x2 part in 16.16 fixed point; its determinant's sign tells a mirror.
    const double a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    const double determinant = a * d - b * c;
    // A determinant near zero means the matrix flattens the picture, so the turn stays 0 and
    // flipped stays false.
    if (std::fabs(determinant) < 1.0) return;
    // Changes go to a copy, so the caller's matrix is left untouched.
    int32_t unmirrored[9];
    for (int index = 0; index < 9; ++index) unmirrored[index] = matrix[index];
    if (determinant < 0) {
        flipped = true;
        // Mirroring the stored picture's columns negates the matrix's first column.
        for (int index = 0; index < 9; index += 3) unmirrored[index] = -unmirrored[index];
    }
    const double counterClockwise = av_display_rotation_get(unmirrored);
    // A NaN angle leaves the rotation at 0, but flipped stays as set above.
    if (std::isnan(counterClockwise)) return;
    // The angle is counter-clockwise, so it is negated and rounded to quarters. A returned 270
    // gives −3 quarters, and ((−3 % 4) + 4) % 4 = 1, so 90; the extra + 4 undoes the sign that %
    // keeps.
    const long quarters = std::lround(-counterClockwise / 90.0);
    rotation = static_cast<int>(((quarters % 4) + 4) % 4) * 90;
}

bool IsMuxerHandlerName(const std::string& name) {
    const std::string lower = AsciiLower(name);
    // An empty or blank-only name counts as the muxer's, since nobody named the track.
    if (lower.find_first_not_of(" \t") == std::string::npos) return true;
    // Every muxer's defaults name the handler as such ("VideoHandler", "GPAC ISO Audio Handler",
    // "Apple Sound Media Handler", "ISO Media file produced by Google Inc.") or the framework
    // that wrote it ("Core Media Video").
    for (const char* word : {"handler", "core media ", "iso media file", "gstreamer"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

int SubtitleKind(AVCodecID codecId) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codecId);
    // An unknown codec ID is Data. The picture property is tested first, so a codec with both
    // properties counts as ImageSubtitle.
    if (descriptor == nullptr) return _DataStreamInfo::Data;
    if (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) return _DataStreamInfo::ImageSubtitle;
    if (descriptor->props & AV_CODEC_PROP_TEXT_SUB) return _DataStreamInfo::TextSubtitle;
    return _DataStreamInfo::Data;
}

}  // namespace StreamFacts
