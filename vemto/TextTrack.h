#pragma once

#include "vemto/AvPointers.h"
#include "vemto/InputFile.h"
#include "vemto/OutputFile.h"
#include "vemto/Settings.h"
#include "vemto/StageHooks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vemto {

/// A subtitle track kept as a text track of the output: copied where the output holds its
/// format, else read and written again in the format the output takes (the MP4 family's timed
/// text, WebM's WebVTT, Matroska's ASS). Each cue keeps its place on the output's timeline: a
/// trim cuts cues to the range and drops those wholly outside it, the input offset delays them.
/// The track keeps its language and title and is the output's default subtitle track.
///
/// Packets come from the demuxing thread and are written at once: text is too small to need
/// threads of its own.
class TextTrack {
public:
    TextTrack(InputFile& input, OutputFile& output, const Timeline& timeline);
    ~TextTrack();
    TextTrack(const TextTrack&) = delete;
    TextTrack& operator=(const TextTrack&) = delete;

    /// The format an output of `format` keeps text subtitles of `source` in; AV_CODEC_ID_NONE
    /// when the output cannot hold a text track (or the source is no text).
    static AVCodecID OutputCodec(const AVOutputFormat& format, AVCodecID source);

    /// Opens what the track needs and claims its slot in the output. False with a message.
    bool Prepare(const Settings& settings, std::string& error);
    /// Announces the track to the output; before the demuxing thread starts.
    void Start();
    /// One packet of the track, timed in its stream's time base; null at the end of the input.
    void Take(const AVPacket* packet);

private:
    /// One cue of the track, its length known (or none to be had).
    void Cue(const AVPacket& packet, double timeBase);
    /// Writes one cue from `start` to `end` (seconds of the input's timeline) when it lies in
    /// the range: `packet` holds the copied data, else `subtitle` is encoded.
    void Emit(double start, double end, const AVPacket* packet, AVSubtitle* subtitle);

    InputFile& m_input;
    OutputFile& m_output;
    const Timeline m_timeline;
    const AVStream* m_stream = nullptr;
    CodecContextPtr m_decoder;  ///< only when the text is written again
    CodecContextPtr m_encoder;  ///< the encoder, or a context describing the copied track
    int m_slot = -1;
    PacketPtr m_pending;  ///< a cue without a length, until the next one tells it
    bool m_ended = false;
    int m_failures = 0;
    std::vector<uint8_t> m_buffer;  ///< an encoded cue
};

}  // namespace vemto
