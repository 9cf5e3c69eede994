#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vemto/SubtitleOverlay.h"

extern "C" {
#include <libavformat/avformat.h>
}

struct ass_library;
struct ass_renderer;
struct ass_track;

namespace vemto {

/// Lays out and renders a text subtitle track (events in the ASS form the decoders give) into
/// overlays, with fonts from the system's font configuration and from the input's attachments.
/// Not thread-safe: its owner serialises calls.
class TextSubtitleRenderer {
public:
    TextSubtitleRenderer();
    ~TextSubtitleRenderer();
    TextSubtitleRenderer(const TextSubtitleRenderer&) = delete;
    TextSubtitleRenderer& operator=(const TextSubtitleRenderer&) = delete;

    /// Starts the track from its ASS header (script info and styles). Fonts attached to `input`
    /// are made available by name. False with `error` set when the library cannot start.
    bool Open(const std::string& header, const AVFormatContext& input, std::string& error);

    /// One dialogue event ("ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text"),
    /// shown from `startMs` for `durationMs`; a negative duration lasts until the next event
    /// starts.
    void AddEvent(const std::string& dialogue, int64_t startMs, int64_t durationMs);

    /// What shows at `nowMs` on a picture of `width` x `height` pixels whose pixels are
    /// `pixelAspect` times as wide as high. The result stays valid until the next call.
    const std::vector<SubtitleOverlay>& Render(int64_t nowMs, int width, int height, double pixelAspect);

private:
    ass_library* m_library = nullptr;
    ass_renderer* m_renderer = nullptr;
    ass_track* m_track = nullptr;
    /// The event that lasts until the next one starts, if any (its index in the track).
    int m_openEvent = -1;
    int m_width = 0;
    int m_height = 0;
    double m_pixelAspect = 0;
    bool m_rendered = false;
    std::vector<SubtitleOverlay> m_overlays;
};

}  // namespace vemto
