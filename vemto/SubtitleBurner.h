#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vemto {

/// Draws one subtitle track into the pictures: text subtitles (SubRip, ASS/SSA, WebVTT, MP4
/// timed text...) laid out and rendered, picture subtitles (DVD, Blu-ray PGS, DVB) blended as
/// they are, both placed on the picture as it comes from the decoder, before any cropping or
/// scaling, so that they keep their place whatever size the output takes.
///
/// The demuxing thread hands packets (`Take`), the picture's filtering thread draws (`DrawOnto`);
/// the two may run at once. A packet that cannot be decoded is skipped with a warning; a
/// subtitle arriving after the pictures it belongs to have passed is not drawn.
class SubtitleBurner {
public:
    SubtitleBurner();
    ~SubtitleBurner();
    SubtitleBurner(const SubtitleBurner&) = delete;
    SubtitleBurner& operator=(const SubtitleBurner&) = delete;

    /// Opens the decoder for `stream` (of `input`, whose header and attachments, such as an ASS
    /// track's fonts, it may read). `width` and `height` are the decoded picture's size. False
    /// with `error` set when the track cannot be drawn.
    bool Open(const AVFormatContext& input, const AVStream& stream, int width, int height, std::string& error);

    /// One packet of the track, timed in its stream's time base.
    void Take(const AVPacket& packet);

    /// Draws what shows at `seconds` (the input's timeline: the picture's timestamp times its
    /// stream's time base, the clock the packets are timed on, with the input's start time not
    /// taken off) onto `frame`, which must be writable; any pixel format the decoders give is
    /// taken. Nothing when nothing shows; a format it cannot draw on gets one warning. Pictures
    /// come in display order: a subtitle that has ended by `seconds` is forgotten.
    void DrawOnto(AVFrame& frame, double seconds);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace vemto
