/*
 * Checks the StreamFacts helpers that turn what libavcodec reports about a stream into the codec
 * text, layer, bit rate, frame rate, duration, turn, title and subtitle kind shown for a source.
 * Inputs are built with libavcodec and libavutil themselves: AVCodecParameters through the
 * Parameters wrapper and display matrices through libavutil's display helpers. Each test is a
 * table of inputs with the expected result beside them, and a failing row names itself through its
 * label or a SCOPED_TRACE.
 */
#include "joblist/StreamFacts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

/// Stream parameters as a demuxer would leave them; libavcodec allocates them (their size is
/// not part of its interface).
class Parameters {
public:
    // Throws std::bad_alloc when libavcodec cannot allocate, so every later use may dereference
    // the pointer.
    Parameters(AVMediaType type, AVCodecID id) : m_parameters(avcodec_parameters_alloc()) {
        if (m_parameters == nullptr) throw std::bad_alloc();
        m_parameters->codec_type = type;
        m_parameters->codec_id = id;
    }
    ~Parameters() { avcodec_parameters_free(&m_parameters); }
    // Copying is deleted because two copies would free the same parameters twice.
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;

    AVCodecParameters* operator->() { return m_parameters; }
    const AVCodecParameters& operator*() const { return *m_parameters; }

private:
    AVCodecParameters* m_parameters;
};

// Packs four characters with the first in the lowest byte: Tag('Q','M','Z','1') is 0x315a4d51, the
// value the subtitle case expects. Only the last byte is widened to uint32_t before its shift,
// because a uint8_t promotes to int and 0xFF shifted by 24 does not fit a signed int.
uint32_t Tag(char a, char b, char c, char d) {
    return static_cast<uint8_t>(a) | static_cast<uint8_t>(b) << 8 | static_cast<uint8_t>(c) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// One row of the codec-text table; layer is the second argument of CodecText, 0 where no layer is
// known.
struct CodecCase {
    const char* what;
    AVMediaType type;
    AVCodecID id;
    uint32_t tag;
    int layer;
    const char* expected;
};

// The rows show the order of the rules: a decoder's name wins and the tag is then ignored; under
// AV_CODEC_ID_MP3 a layer of 1 or 2 gives mp1 or mp2, while 3 or 0 keeps the decoder's name; an ID
// without a decoder still gives its registered name; with no ID, a video tag prints as characters,
// '?' for unprintable bytes and ending at a zero byte, audio tags as hex padded to four digits
// (0x55 gives 0x0055), subtitle tags as hex.
TEST(StreamFacts, codec_text_follows_decoder_layer_name_and_tag) {
    const AVCodec* mp3Decoder = avcodec_find_decoder(AV_CODEC_ID_MP3);
    ASSERT_NE(mp3Decoder, nullptr);
    const CodecCase cases[] = {
        {"decoder name", AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG4, 0, 0, "mpeg4"},
        {"decoder name, tag ignored", AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_AC3, 0x2000, 0, "ac3"},
        {"layer II by codec ID", AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP2, 0, 0, "mp2"},
        {"layer I by codec ID", AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP1, 0, 0, "mp1"},
        {"layer II under the shared ID", AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP3, 0, 2, "mp2"},
        {"layer I under the shared ID", AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP3, 0, 1, "mp1"},
        {"layer III keeps the decoder's name", AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP3, 0, 3, mp3Decoder->name},
        {"unknown layer keeps the decoder's name", AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP3, 0, 0, mp3Decoder->name},
        {"transport stream", AVMEDIA_TYPE_DATA, AV_CODEC_ID_MPEG2TS, 0, 0, "mpeg2ts"},
        {"registered name without decoder", AVMEDIA_TYPE_DATA, AV_CODEC_ID_BIN_DATA, Tag('b', 'i', 'n', ' '), 0,
         "bin_data"},
        {"video tag", AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_NONE, Tag('Q', 'M', 'Z', '1'), 0, "QMZ1"},
        {"video tag, unprintable bytes", AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_NONE, Tag('A', '\xff', '\n', 'B'), 0, "A??B"},
        {"video tag, zero byte ends it", AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_NONE, Tag('d', 'v', 0, 'x'), 0, "dv"},
        {"no video tag", AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_NONE, 0, 0, ""},
        {"audio tag", AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_NONE, 0x7a7a, 0, "0x7a7a"},
        {"short audio tag", AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_NONE, 0x55, 0, "0x0055"},
        {"subtitle tag", AVMEDIA_TYPE_SUBTITLE, AV_CODEC_ID_NONE, Tag('Q', 'M', 'Z', '1'), 0, "0x315a4d51"},
    };
    // Fresh parameters per row, so no field set by one row leaks into the next.
    for (const CodecCase& c : cases) {
        Parameters parameters(c.type, c.id);
        parameters->codec_tag = c.tag;
        EXPECT_EQ(StreamFacts::CodecText(*parameters, c.layer), c.expected) << c.what;
    }
}

// The function reports 0, not a guess, for a missing sync, reserved layer bits, an ID3 start,
// fewer than four bytes or a null pointer.
TEST(StreamFacts, mpeg_audio_layer_comes_from_the_frame_header) {
    const struct {
        uint8_t header[4];
        int size;
        int layer;
    } cases[] = {
        {{0xFF, 0xFD, 0xE4, 0xC4}, 4, 2},  // MPEG-1 layer II
        {{0xFF, 0xFB, 0x90, 0x64}, 4, 3},  // MPEG-1 layer III
        {{0xFF, 0xFF, 0x90, 0x64}, 4, 1},  // MPEG-1 layer I
        {{0xFF, 0xF3, 0x90, 0x64}, 4, 3},  // MPEG-2 layer III
        {{0xFF, 0xF9, 0x90, 0x64}, 4, 0},  // reserved layer bits
        {{0xFF, 0x1D, 0xE4, 0xC4}, 4, 0},  // no sync
        {{0x49, 0x44, 0x33, 0x03}, 4, 0},  // "ID3"
        {{0xFF, 0xFD, 0xE4, 0xC4}, 3, 0},  // too short for a header
    };
    for (const auto& c : cases) EXPECT_EQ(StreamFacts::MpegAudioLayer(c.header, c.size), c.layer);
    EXPECT_EQ(StreamFacts::MpegAudioLayer(nullptr, 4), 0);
}

// Any nonzero quality mode adds " (hq)", as both 1 and 2 show; only raw video gets its pixel
// format name after a comma, and AV_PIX_FMT_NONE prints as "none" rather than being left out.
TEST(StreamFacts, video_codec_text_shows_quality_mode_and_raw_pixel_format) {
    Parameters mpeg4(AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG4);
    mpeg4->format = AV_PIX_FMT_YUV420P;
    EXPECT_EQ(StreamFacts::DecorateVideoCodecText("mpeg4", *mpeg4, 0), "mpeg4");
    EXPECT_EQ(StreamFacts::DecorateVideoCodecText("mpeg4", *mpeg4, 2), "mpeg4 (hq)");

    Parameters raw(AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_RAWVIDEO);
    raw->format = AV_PIX_FMT_YUV420P;
    EXPECT_EQ(StreamFacts::DecorateVideoCodecText("rawvideo", *raw, 0), "rawvideo, yuv420p");
    EXPECT_EQ(StreamFacts::DecorateVideoCodecText("rawvideo", *raw, 1), "rawvideo (hq), yuv420p");
    raw->format = AV_PIX_FMT_NONE;
    EXPECT_EQ(StreamFacts::DecorateVideoCodecText("rawvideo", *raw, 0), "rawvideo, none");
}

// For the listed 8- and 16-bit PCM and the companded codecs the rate is bits times sample rate
// times channels, ignoring bit_rate: 16 × 44100 × 2 = 1411200, and 16 × 22050 × 1 = 352800
// although bit_rate says 5; mu-law counts 8 bits, 8 × 8000 = 64000. Other codecs return their
// bit_rate. Both paths clamp to INT_MAX: 16 × INT_MAX × 8 and 2^40 both give INT_MAX.
TEST(StreamFacts, pcm_bit_rate_comes_from_sample_size_rate_and_channels) {
    // clang-format off
    const struct {
        AVCodecID id;
        int sampleRate;
        int channels;
        int64_t ownBitRate;
        int expected;
    } cases[] = {
        {AV_CODEC_ID_PCM_S16LE, 44100, 2, 0, 1411200},
        {AV_CODEC_ID_PCM_S16BE, 22050, 1, 5, 352800},
        {AV_CODEC_ID_PCM_U16LE, 8000, 6, 0, 768000},
        {AV_CODEC_ID_PCM_U16BE, 8000, 1, 0, 128000},
        {AV_CODEC_ID_PCM_S8, 8000, 2, 0, 128000},
        {AV_CODEC_ID_PCM_U8, 8000, 4, 0, 256000},
        {AV_CODEC_ID_PCM_MULAW, 8000, 1, 0, 64000},
        {AV_CODEC_ID_PCM_ALAW, 8000, 1, 0, 64000},
        // Other codecs, 24-bit PCM among them, report their own rate.
        {AV_CODEC_ID_PCM_S24LE, 48000, 2, 2304000, 2304000},
        {AV_CODEC_ID_AAC, 44100, 2, 128000, 128000},
        {AV_CODEC_ID_AAC, 44100, 2, 0, 0},
        // A damaged header must not wrap around into a negative rate.
        {AV_CODEC_ID_PCM_S16LE, INT_MAX, 8, 0, INT_MAX},
        {AV_CODEC_ID_AAC, 44100, 2, INT64_C(1) << 40, INT_MAX},
    };
    // clang-format on
    for (const auto& c : cases) {
        Parameters parameters(AVMEDIA_TYPE_AUDIO, c.id);
        parameters->sample_rate = c.sampleRate;
        // The channel count is given through ch_layout, filled with libavutil's default layout for
        // that many channels.
        av_channel_layout_default(&parameters->ch_layout, c.channels);
        parameters->bit_rate = c.ownBitRate;
        EXPECT_EQ(StreamFacts::AudioBitRate(*parameters), c.expected) << avcodec_get_name(c.id);
    }
}

// A zero base, or a numerator that is not positive, gives 0 rather than a division by zero or a
// negative rate.
TEST(StreamFacts, frame_rate_is_numerator_over_base) {
    EXPECT_FLOAT_EQ(StreamFacts::FrameRate({25, 1}), 25.f);
    EXPECT_FLOAT_EQ(StreamFacts::FrameRate({30000, 1001}), 30000.f / 1001.f);
    EXPECT_EQ(StreamFacts::FrameRate({0, 0}), 0.f);
    EXPECT_EQ(StreamFacts::FrameRate({25, 0}), 0.f);
    EXPECT_EQ(StreamFacts::FrameRate({-25, 1}), 0.f);
}

// 3723500000 µs is 3723 s and 500000 µs, and 3723 s is 1 h 2 min 3 s; hours are never folded into
// days and negative input gives all zeros. For INT64_MAX only the hours clamp: 9223372036854 s is
// 2562047788 h, beyond INT_MAX, with 54 s over, so minutes 0 and seconds 54 still come from the
// true remainder.
TEST(StreamFacts, duration_splits_into_hours_minutes_seconds_and_microseconds) {
    const struct {
        int64_t microseconds;
        int hours, minutes, seconds, fraction;
    } cases[] = {
        {INT64_C(3723500000), 1, 2, 3, 500000},    // 1 h 2 min 3.5 s
        {INT64_C(3599999000), 0, 59, 59, 999000},  // just under an hour
        {INT64_C(3600000000), 1, 0, 0, 0},
        {INT64_C(999999), 0, 0, 0, 999999},   // under a second
        {INT64_C(90061000001), 25, 1, 1, 1},  // more than a day stays in hours
        {0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0},
        {INT64_MIN, 0, 0, 0, 0},
        {INT64_MAX, INT_MAX, 0, 54, 775807},  // hours held within int range
    };
    for (const auto& c : cases) {
        _ZemFileInfo info;
        StreamFacts::SetDuration(c.microseconds, info);
        SCOPED_TRACE(c.microseconds);
        EXPECT_EQ(info.hours, c.hours);
        EXPECT_EQ(info.minutes, c.minutes);
        EXPECT_EQ(info.seconds, c.seconds);
        EXPECT_EQ(info.microseconds, c.fraction);
    }
}

}  // namespace

extern "C" {
#include <libavutil/display.h>
}

// Phones store the turn that shows the picture upright; mirrored matrices come from cameras
// with a flipped sensor. Every quarter turn, with and without the mirror, must come back.
TEST(StreamFacts, display_matrix_gives_the_clockwise_quarter_turn_and_the_mirror) {
    // Each quarter turn, also mirrored on the horizontal axis, must read back unchanged; the
    // outputs start at -1 and at the opposite of the expected flag, so a call that left them
    // untouched would fail.
    for (const bool mirrored : {false, true}) {
        for (const int clockwise : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::to_string(clockwise) + (mirrored ? " mirrored" : ""));
            int32_t matrix[9];
            av_display_rotation_set(matrix, clockwise);
            if (mirrored) av_display_matrix_flip(matrix, 1, 0);
            int rotation = -1;
            bool flipped = !mirrored;
            StreamFacts::TurnFromDisplayMatrix(matrix, rotation, flipped);
            EXPECT_EQ(rotation, clockwise);
            EXPECT_EQ(flipped, mirrored);
        }
    }
    // A few degrees off a quarter still reads as that quarter; a matrix that flattens the
    // picture to a line says nothing.
    int32_t matrix[9];
    // 93 degrees snaps to the nearest quarter, 90, and clears the flag that was true before the
    // call.
    av_display_rotation_set(matrix, 93);
    int rotation = 0;
    bool flipped = true;
    StreamFacts::TurnFromDisplayMatrix(matrix, rotation, flipped);
    EXPECT_EQ(rotation, 90);
    EXPECT_FALSE(flipped);
    // Both rows of the 2×2 part are equal, so its determinant is zero; the 90 left by the previous
    // call must go back to 0.
    const int32_t flat[9] = {1 << 16, 1 << 16, 0, 1 << 16, 1 << 16, 0, 0, 0, 1 << 30};
    StreamFacts::TurnFromDisplayMatrix(flat, rotation, flipped);
    EXPECT_EQ(rotation, 0);
    EXPECT_FALSE(flipped);
}

// Names that muxers write count as no title, and so do empty and blank ones; titles with
// apostrophes, brackets or non-Latin script do not.
TEST(StreamFacts, handler_names_that_muxers_write_are_not_titles) {
    for (const char* name : {"VideoHandler", "SoundHandler", "SubtitleHandler", "Core Media Audio",
                             "Apple Sound Media Handler", "GPAC ISO Video Handler", "", "  "})
        EXPECT_TRUE(StreamFacts::IsMuxerHandlerName(name)) << name;
    for (const char* name : {"Director's commentary", "Kommentar (Regie)", "日本語"})
        EXPECT_FALSE(StreamFacts::IsMuxerHandlerName(name)) << name;
}

// Text subtitle codecs map to TextSubtitle, picture ones to ImageSubtitle, and anything else,
// AV_CODEC_ID_NONE included, to Data.
TEST(StreamFacts, subtitles_are_text_or_pictures_by_their_codec) {
    const std::pair<AVCodecID, int> cases[] = {
        {AV_CODEC_ID_SUBRIP, _DataStreamInfo::TextSubtitle},
        {AV_CODEC_ID_ASS, _DataStreamInfo::TextSubtitle},
        {AV_CODEC_ID_MOV_TEXT, _DataStreamInfo::TextSubtitle},
        {AV_CODEC_ID_WEBVTT, _DataStreamInfo::TextSubtitle},
        {AV_CODEC_ID_DVD_SUBTITLE, _DataStreamInfo::ImageSubtitle},
        {AV_CODEC_ID_HDMV_PGS_SUBTITLE, _DataStreamInfo::ImageSubtitle},
        {AV_CODEC_ID_DVB_SUBTITLE, _DataStreamInfo::ImageSubtitle},
        {AV_CODEC_ID_BIN_DATA, _DataStreamInfo::Data},
        {AV_CODEC_ID_NONE, _DataStreamInfo::Data},
    };
    for (const auto& [id, kind] : cases) EXPECT_EQ(StreamFacts::SubtitleKind(id), kind) << avcodec_get_name(id);
}
