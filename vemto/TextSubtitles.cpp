/*
 * Wraps libass so that text subtitles become straight-RGBA overlays. Open starts the library,
 * registers fonts found among the input's attachment streams, creates the renderer and track, and
 * parses the ASS header. AddEvent feeds dialogue chunks and fixes the length of an open-ended
 * event once the next event arrives. Render sizes the renderer to the picture and asks libass for
 * the images at a moment in time. It turns each single-colour coverage mask into an overlay, and
 * reuses the previous overlays when libass reports no change. AddEvent and Render do nothing
 * useful until Open has created the track and renderer.
 */
#include "vemto/TextSubtitles.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

extern "C" {
#include <ass/ass.h>
#include <libavutil/dict.h>
}

#include "vemto/Protocol.h"

namespace vemto {

namespace {

/// How long an event without a stated end lasts until the next one shortens it.
constexpr long long kOpenEndedMs = 24LL * 3600 * 1000;

/// Only the library's errors reach the caller; its notes on font choice and layout would bury
/// the conversion's own messages.
void LibraryMessage(int level, const char* format, va_list arguments, void*) {
    // Levels 0 and 1 are passed on as warnings; every higher level returns here.
    if (level > 1) return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    Protocol::Warning(std::string("subtitles: ") + text);
}

bool EndsWith(std::string text, const std::string& ending) {
    // Compares without case on a lowered copy, so `ending` must be given in lower case: "Font.TTF"
    // matches ".ttf".
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

/// A font attached to the input (Matroska keeps an ASS track's fonts as attachments).
bool IsAttachedFont(const AVStream& stream, std::string& name) {
    const AVCodecParameters& parameters = *stream.codecpar;
    if (parameters.codec_type != AVMEDIA_TYPE_ATTACHMENT || !parameters.extradata || parameters.extradata_size <= 0)
        return false;
    const AVDictionaryEntry* fileName = av_dict_get(stream.metadata, "filename", nullptr, 0);
    const AVDictionaryEntry* mimeType = av_dict_get(stream.metadata, "mimetype", nullptr, 0);
    // Without a filename tag the name becomes "attachment" plus the stream index, e.g.
    // "attachment3".
    name = fileName ? fileName->value : "attachment" + std::to_string(stream.index);
    // Tried in order: the codec id, then a mime type containing "font", then the file extension.
    if (parameters.codec_id == AV_CODEC_ID_TTF || parameters.codec_id == AV_CODEC_ID_OTF) return true;
    if (mimeType && std::string(mimeType->value).find("font") != std::string::npos) return true;
    return EndsWith(name, ".ttf") || EndsWith(name, ".otf") || EndsWith(name, ".ttc");
}

}  // namespace

TextSubtitleRenderer::TextSubtitleRenderer() = default;

TextSubtitleRenderer::~TextSubtitleRenderer() {
    // The track and renderer are released before the library they were made from.
    if (m_track) ass_free_track(m_track);
    if (m_renderer) ass_renderer_done(m_renderer);
    if (m_library) ass_library_done(m_library);
}

bool TextSubtitleRenderer::Open(const std::string& header, const AVFormatContext& input, std::string& error) {
    m_library = ass_library_init();
    if (!m_library) {
        error = "the subtitle renderer could not be started";
        return false;
    }
    ass_set_message_cb(m_library, LibraryMessage, nullptr);
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        std::string name;
        if (input.streams[i] && IsAttachedFont(*input.streams[i], name))
            ass_add_font(m_library, name.c_str(), reinterpret_cast<const char*>(input.streams[i]->codecpar->extradata),
                         input.streams[i]->codecpar->extradata_size);
    }
    m_renderer = ass_renderer_init(m_library);
    // The track is made only when the renderer exists, so the single check below covers both
    // failures.
    m_track = m_renderer ? ass_new_track(m_library) : nullptr;
    if (!m_renderer || !m_track) {
        error = "the subtitle renderer could not be started";
        return false;
    }
    // Fonts the track names but the system lacks fall back to the system's sans-serif face.
    ass_set_fonts(m_renderer, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
    if (!header.empty()) {
        std::string copy = header;  // the library parses in place
        ass_process_codec_private(m_track, copy.data(), static_cast<int>(copy.size()));
    }
    return true;
}

void TextSubtitleRenderer::AddEvent(const std::string& dialogue, int64_t startMs, int64_t durationMs) {
    if (!m_track || dialogue.empty()) return;
    // The bounds check keeps a stale index from reaching past the track's events.
    if (m_openEvent >= 0 && m_openEvent < m_track->n_events) {
        ASS_Event& open = m_track->events[m_openEvent];
        // An open event at 1000 ms followed by one at 4000 ms gets 3000 ms; if the new event
        // starts no later, the open one keeps its 24-hour length.
        if (startMs > open.Start) open.Duration = startMs - open.Start;
    }
    m_openEvent = -1;
    const int before = m_track->n_events;
    std::string copy = dialogue;
    ass_process_chunk(m_track, copy.data(), static_cast<int>(copy.size()), startMs,
                      durationMs < 0 ? kOpenEndedMs : durationMs);
    // An event becomes open only when the chunk actually added one; a chunk the library drops
    // leaves nothing open.
    if (durationMs < 0 && m_track->n_events > before) m_openEvent = m_track->n_events - 1;
    // Forces the next Render to rebuild, even if libass reports no change.
    m_rendered = false;
}

const std::vector<SubtitleOverlay>& TextSubtitleRenderer::Render(int64_t nowMs, int width, int height, double pixelAspect) {
    if (!m_renderer || !m_track || width <= 0 || height <= 0) {
        m_overlays.clear();
        return m_overlays;
    }
    if (width != m_width || height != m_height || pixelAspect != m_pixelAspect) {
        ass_set_frame_size(m_renderer, width, height);
        ass_set_storage_size(m_renderer, width, height);
        // A pixel aspect of zero or less is passed on as 1.0. The raw value is stored, so
        // repeating it does not reset the renderer again.
        ass_set_pixel_aspect(m_renderer, pixelAspect > 0 ? pixelAspect : 1.0);
        m_width = width;
        m_height = height;
        m_pixelAspect = pixelAspect;
        m_rendered = false;
    }
    int change = 0;
    const ASS_Image* image = ass_render_frame(m_renderer, m_track, nowMs, &change);
    // A change of 0 means the images match the last call, so the cached overlays are returned.
    if (m_rendered && change == 0) return m_overlays;
    m_rendered = true;
    m_overlays.clear();
    for (; image; image = image->next) {
        if (image->w <= 0 || image->h <= 0 || !image->bitmap) continue;
        // One colour, its opacity in the low byte given as transparency, over a coverage mask.
        const unsigned opacity = 255 - (image->color & 0xFF);
        if (opacity == 0) continue;
        SubtitleOverlay overlay;
        overlay.x = image->dst_x;
        overlay.y = image->dst_y;
        overlay.width = image->w;
        overlay.height = image->h;
        overlay.rgba.resize(static_cast<size_t>(image->w) * image->h * 4);
        uint8_t* out = overlay.rgba.data();
        for (int y = 0; y < image->h; ++y) {
            // Rows are `stride` bytes apart, which may be more than `w`.
            const unsigned char* row = image->bitmap + static_cast<size_t>(y) * image->stride;
            for (int x = 0; x < image->w; ++x, out += 4) {
                // Bytes from the top down are red, green and blue; every pixel shares the colour
                // and only alpha varies.
                out[0] = static_cast<uint8_t>(image->color >> 24);
                out[1] = static_cast<uint8_t>(image->color >> 16);
                out[2] = static_cast<uint8_t>(image->color >> 8);
                out[3] = static_cast<uint8_t>(row[x] * opacity / 255);
            }
        }
        m_overlays.push_back(std::move(overlay));
    }
    return m_overlays;
}

}  // namespace vemto
