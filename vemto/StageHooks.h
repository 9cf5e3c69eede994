#pragma once

#include "vemto/AvPointers.h"
#include "vemto/FilterChain.h"

#include <string>
#include <vector>

namespace vemto {

/// The stretch of the input that becomes the output, in seconds of the input's timeline.
struct Timeline {
    /// The input time that becomes 0 in the output; every stream is shifted by the same amount,
    /// so streams keep the offsets they have in the input.
    double origin = 0;
    /// The range to convert: from `start` to `end` (negative `end`: to the end of the input).
    double start = 0;
    double end = -1;
    /// The output's length when the range is bounded; 0 when it runs to the end.
    double Length() const { return end >= 0 ? end - start : 0; }
};

/// What differs between the picture and the sound on their way from decoder to encoder. The
/// stream stage calls these from its threads: `Decoded` on the decoding thread; `SourceChanged`,
/// `DescribeGraph`, `OpenEncoder`, `GraphBuilt` and `Filtered` on the filtering thread; `Retime`,
/// `Encoded` and `Finish` on the encoding thread, which takes over the encoder with the first
/// filtered frame. The first graph fixes what the encoder is given; every later graph (after a
/// change in the source) must end in exactly that format.
class StageHooks {
public:
    virtual ~StageHooks() = default;

    /// "picture" or "sound", for messages.
    virtual const char* What() const = 0;

    /// The constant frame rate the encoder is given, for the container; 0/1 for none.
    virtual AVRational ConstantRate() const { return AVRational{0, 1}; }

    /// Seconds the container moves every packet by, known after the first `Retime`: pictures at
    /// a constant rate sit on a grid of whole frames, which this moves to where the first
    /// picture really began.
    virtual double StartShift() const { return 0; }

    /// A decoded frame whose timestamp is in `frame.time_base` (may be missing); makes it ready
    /// for the filters (fills a missing timestamp, normalises the channel layout...).
    virtual void Decoded(AVFrame& frame) = 0;

    /// True when the frame no longer matches the source the current graph was built for.
    virtual bool SourceChanged(const AVFrame& frame) const = 0;

    /// The buffer source's arguments and the filter chain for a graph that takes frames like
    /// `frame`. False with a message when the picture or sound cannot be converted as asked.
    virtual bool DescribeGraph(const AVFrame& frame, std::string& source, std::string& chain, std::string& error) = 0;

    /// Opens the encoder for what the first graph puts out. False with a message.
    virtual bool OpenEncoder(const AVFrame& source, const FilterChain& filters, CodecContextPtr& encoder,
                             std::string& error) = 0;

    /// A graph for `source` is built and the encoder is open (the sink may need its settings).
    virtual void GraphBuilt(const AVFrame& source, FilterChain& filters, const AVCodecContext& encoder) = 0;

    /// A frame left the graph; its timestamp is in `frame.time_base`.
    virtual void Filtered(const AVFrame& frame) = 0;

    /// Turns a filtered frame (null at the end) into the frames the encoder gets, timed in the
    /// encoder's time base, appended to `out`.
    virtual void Retime(FramePtr frame, const AVCodecContext& encoder, std::vector<FramePtr>& out) = 0;

    /// The encoder produced a packet, timed in the encoder's time base (statistics of its own,
    /// durations the encoder left out).
    virtual void Encoded(const AVCodecContext& encoder, AVPacket& packet) {}

    /// After the encoder's last packet (closes files of its own). False with a message.
    virtual bool Finish(const AVCodecContext& encoder, std::string& error) { return true; }
};

}  // namespace vemto
