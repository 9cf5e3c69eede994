#include "vemto/SubtitleBurner.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "vemto/AvPointers.h"
#include "vemto/Protocol.h"
#include "vemto/SubtitleOverlay.h"
#include "vemto/TextSubtitles.h"

namespace vemto {

namespace {

constexpr double kOpenEnd = std::numeric_limits<double>::infinity();

/// One picture subtitle: what it shows, from when until when (seconds on the packets' clock),
/// on a canvas of its own size.
struct PictureSubtitle {
    double start = 0;
    double end = kOpenEnd;
    /// The size the pieces' positions refer to; 0 when they refer to the picture itself.
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::vector<SubtitleOverlay> pieces;
    /// The pieces fitted to the picture size last drawn on.
    int fittedWidth = 0;
    int fittedHeight = 0;
    std::vector<SubtitleOverlay> fitted;
};

/// Whether an AVSubtitle states its own end; PGS never does (the next one ends it), other
/// decoders give 0 or all ones when the stream says nothing.
bool HasStatedEnd(const AVSubtitle& subtitle) {
    return subtitle.end_display_time > subtitle.start_display_time && subtitle.end_display_time != UINT32_MAX;
}

SubtitleOverlay PieceFromRect(const AVSubtitleRect& rect) {
    SubtitleOverlay piece;
    if (rect.type != SUBTITLE_BITMAP || !rect.data[0] || !rect.data[1] || rect.w <= 0 || rect.h <= 0) return piece;
    piece.x = rect.x;
    piece.y = rect.y;
    piece.width = rect.w;
    piece.height = rect.h;
    piece.rgba.resize(static_cast<size_t>(rect.w) * rect.h * 4);
    // The palette holds native 32-bit words, alpha in the top byte, then red, green, blue.
    const auto* palette = reinterpret_cast<const uint32_t*>(rect.data[1]);
    const int colours = std::clamp(rect.nb_colors, 0, 256);
    uint8_t* out = piece.rgba.data();
    for (int y = 0; y < rect.h; ++y) {
        const uint8_t* row = rect.data[0] + static_cast<size_t>(y) * rect.linesize[0];
        for (int x = 0; x < rect.w; ++x, out += 4) {
            if (row[x] >= colours) continue;  // left transparent
            const uint32_t entry = palette[row[x]];
            out[0] = static_cast<uint8_t>(entry >> 16);
            out[1] = static_cast<uint8_t>(entry >> 8);
            out[2] = static_cast<uint8_t>(entry);
            out[3] = static_cast<uint8_t>(entry >> 24);
        }
    }
    return piece;
}

/// The canvas a picture subtitle's positions refer to. PGS states it (the decoder keeps it as
/// its size), and so does a DVD track's "size:" header; a DVD subtitle without one was made for
/// the disc's full-size picture, 720 wide and 480 or 576 high, whatever size the picture has;
/// DVB subtitles without a display definition are 720x576. Pieces that do not fit such a
/// canvas are taken as placed on the picture itself.
void FindCanvas(const AVCodecContext& decoder, const PictureSubtitle& subtitle, int pictureHeight,
                int& canvasWidth, int& canvasHeight) {
    canvasWidth = canvasHeight = 0;
    if (decoder.width > 0 && decoder.height > 0) {
        canvasWidth = decoder.width;
        canvasHeight = decoder.height;
        return;
    }
    int right = 0;
    int bottom = 0;
    for (const SubtitleOverlay& piece : subtitle.pieces) {
        right = std::max(right, piece.x + piece.width);
        bottom = std::max(bottom, piece.y + piece.height);
    }
    if (decoder.codec_id == AV_CODEC_ID_DVD_SUBTITLE) {
        canvasWidth = 720;
        if (pictureHeight == 480 || pictureHeight == 240) canvasHeight = 480;
        else if (pictureHeight == 576 || pictureHeight == 288) canvasHeight = 576;
        else canvasHeight = bottom > 480 ? 576 : 480;
        if (right > canvasWidth || bottom > canvasHeight) canvasWidth = canvasHeight = 0;
    } else if (decoder.codec_id == AV_CODEC_ID_DVB_SUBTITLE && right <= 720 && bottom <= 576) {
        canvasWidth = 720;
        canvasHeight = 576;
    }
}

}  // namespace

struct SubtitleBurner::State {
    // Set by Open; afterwards touched only by the thread that calls Take.
    CodecContextPtr decoder;
    AVRational timeBase{1, 1000};
    bool text = false;
    int pictureHeight = 0;

    std::mutex lock;
    // Guarded by lock.
    std::deque<PictureSubtitle> pictures;
    TextSubtitleRenderer textRenderer;
    double drawnUpTo = -kOpenEnd;  // the latest picture time drawn on
    bool formatWarned = false;

    void TakeText(const AVSubtitle& subtitle, double seconds, const AVPacket& packet);
    void TakePicture(const AVSubtitle& subtitle, double seconds);
    void DrawPictures(AVFrame& frame, double seconds);
};

SubtitleBurner::SubtitleBurner() : m_state(std::make_unique<State>()) {}
SubtitleBurner::~SubtitleBurner() = default;

bool SubtitleBurner::Open(const AVFormatContext& input, const AVStream& stream, int, int height, std::string& error) {
    m_state = std::make_unique<State>();
    const AVCodecParameters& parameters = *stream.codecpar;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters.codec_id);
    const std::string name = descriptor ? descriptor->name : "unknown";
    if (parameters.codec_type != AVMEDIA_TYPE_SUBTITLE || !descriptor ||
        !(descriptor->props & (AV_CODEC_PROP_TEXT_SUB | AV_CODEC_PROP_BITMAP_SUB))) {
        error = "track " + std::to_string(stream.index) + " (" + name + ") is not a subtitle track that can be drawn";
        return false;
    }
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    CodecContextPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder) {
        error = "subtitles of format " + name + " cannot be decoded";
        return false;
    }
    int result = avcodec_parameters_to_context(decoder.get(), &parameters);
    decoder->pkt_timebase = stream.time_base;
    if (result >= 0) result = avcodec_open2(decoder.get(), codec, nullptr);
    if (result < 0) {
        error = "the " + name + " subtitle decoder could not be opened: " + ErrorText(result);
        return false;
    }
    m_state->text = (descriptor->props & AV_CODEC_PROP_TEXT_SUB) != 0;
    if (m_state->text) {
        // The decoder gives the track's header: an ASS track's own, or one it makes for SubRip,
        // WebVTT and MP4 timed text.
        std::string header;
        if (decoder->subtitle_header && decoder->subtitle_header_size > 0)
            header.assign(reinterpret_cast<const char*>(decoder->subtitle_header), decoder->subtitle_header_size);
        if (!m_state->textRenderer.Open(header, input, error)) return false;
    }
    m_state->decoder = std::move(decoder);
    m_state->timeBase = stream.time_base.num > 0 && stream.time_base.den > 0 ? stream.time_base : AVRational{1, 1000};
    m_state->pictureHeight = height;
    return true;
}

void SubtitleBurner::Take(const AVPacket& packet) {
    State& state = *m_state;
    if (!state.decoder) return;
    const int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    const double packetSeconds = stamp != AV_NOPTS_VALUE ? stamp * av_q2d(state.timeBase) : 0;

    AVSubtitle subtitle{};
    int got = 0;
    // The decoder reads the packet only; the cast is for library versions whose signature
    // lacks the const.
    const int result = avcodec_decode_subtitle2(state.decoder.get(), &subtitle, &got, const_cast<AVPacket*>(&packet));
    if (result < 0) {
        char at[32];
        std::snprintf(at, sizeof at, "%.2f", packetSeconds);
        Protocol::Warning(std::string("a damaged subtitle at ") + at + " s was left out: " + ErrorText(result));
        return;
    }
    if (!got) return;
    if (subtitle.pts == AV_NOPTS_VALUE && stamp == AV_NOPTS_VALUE) {
        Protocol::Warning("a subtitle without a time was left out");
    } else {
        const double seconds = subtitle.pts != AV_NOPTS_VALUE ? subtitle.pts / static_cast<double>(AV_TIME_BASE) : packetSeconds;
        if (state.text) state.TakeText(subtitle, seconds, packet);
        else state.TakePicture(subtitle, seconds);
    }
    avsubtitle_free(&subtitle);
}

void SubtitleBurner::State::TakeText(const AVSubtitle& subtitle, double seconds, const AVPacket& packet) {
    const int64_t startMs = std::llround(seconds * 1000) + subtitle.start_display_time;
    int64_t durationMs = -1;  // until the next one
    if (HasStatedEnd(subtitle)) durationMs = subtitle.end_display_time - subtitle.start_display_time;
    else if (packet.duration > 0) durationMs = std::llround(packet.duration * av_q2d(timeBase) * 1000);
    std::lock_guard<std::mutex> guard(lock);
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        if (rect && rect->type == SUBTITLE_ASS && rect->ass) textRenderer.AddEvent(rect->ass, startMs, durationMs);
    }
}

void SubtitleBurner::State::TakePicture(const AVSubtitle& subtitle, double seconds) {
    PictureSubtitle shown;
    shown.start = seconds + subtitle.start_display_time / 1000.0;
    if (HasStatedEnd(subtitle)) shown.end = seconds + subtitle.end_display_time / 1000.0;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        if (!subtitle.rects[i]) continue;
        SubtitleOverlay piece = PieceFromRect(*subtitle.rects[i]);
        if (!piece.rgba.empty()) shown.pieces.push_back(std::move(piece));
    }
    FindCanvas(*decoder, shown, pictureHeight, shown.canvasWidth, shown.canvasHeight);

    std::lock_guard<std::mutex> guard(lock);
    // A picture track shows one subtitle at a time: a new one (an empty one too, as PGS sends
    // to clear the screen) ends whatever shows when it starts.
    for (PictureSubtitle& earlier : pictures)
        if (earlier.start <= shown.start && earlier.end > shown.start) earlier.end = shown.start;
    if (shown.pieces.empty() || shown.end <= drawnUpTo) return;
    pictures.push_back(std::move(shown));
}

void SubtitleBurner::DrawOnto(AVFrame& frame, double seconds) {
    State& state = *m_state;
    if (!state.decoder || frame.width <= 0 || frame.height <= 0) return;
    std::lock_guard<std::mutex> guard(state.lock);
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (!CanBlendOnto(format)) {
        if (!state.formatWarned) {
            const char* name = av_get_pix_fmt_name(format);
            Protocol::Warning(std::string("subtitles cannot be drawn on pictures of pixel format ") +
                              (name ? name : "unknown") + "; they are left out");
            state.formatWarned = true;
        }
        return;
    }
    state.drawnUpTo = std::max(state.drawnUpTo, seconds);
    if (state.text) {
        const AVRational aspect = frame.sample_aspect_ratio;
        const double pixelAspect = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
        for (const SubtitleOverlay& overlay :
             state.textRenderer.Render(std::llround(seconds * 1000), frame.width, frame.height, pixelAspect))
            BlendOnto(frame, overlay);
        return;
    }
    state.DrawPictures(frame, seconds);
}

void SubtitleBurner::State::DrawPictures(AVFrame& frame, double seconds) {
    // Pictures come in display order: what ended has passed for good.
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [seconds](const PictureSubtitle& subtitle) { return subtitle.end <= seconds; }),
                   pictures.end());
    for (PictureSubtitle& subtitle : pictures) {
        if (subtitle.start > seconds) continue;
        if (subtitle.fittedWidth != frame.width || subtitle.fittedHeight != frame.height) {
            const double scaleX = subtitle.canvasWidth > 0 ? static_cast<double>(frame.width) / subtitle.canvasWidth : 1;
            const double scaleY = subtitle.canvasHeight > 0 ? static_cast<double>(frame.height) / subtitle.canvasHeight : 1;
            subtitle.fitted.clear();
            for (const SubtitleOverlay& piece : subtitle.pieces) {
                const int left = static_cast<int>(std::lround(piece.x * scaleX));
                const int top = static_cast<int>(std::lround(piece.y * scaleY));
                const int right = static_cast<int>(std::lround((piece.x + piece.width) * scaleX));
                const int bottom = static_cast<int>(std::lround((piece.y + piece.height) * scaleY));
                // A canvas stated far smaller than its pieces would blow them up past any picture.
                if (right - left > 2 * frame.width || bottom - top > 2 * frame.height) continue;
                subtitle.fitted.push_back(ResampledOverlay(piece, left, top, right - left, bottom - top));
            }
            subtitle.fittedWidth = frame.width;
            subtitle.fittedHeight = frame.height;
        }
        for (const SubtitleOverlay& piece : subtitle.fitted) BlendOnto(frame, piece);
    }
}

}  // namespace vemto
