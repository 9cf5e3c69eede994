#pragma once

#include "vemto/AvPointers.h"
#include "vemto/BoundedQueue.h"
#include "vemto/FilterChain.h"
#include "vemto/InputFile.h"
#include "vemto/OutputFile.h"
#include "vemto/Pipeline.h"
#include "vemto/Settings.h"
#include "vemto/StageHooks.h"
#include "vemto/SubtitleBurner.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace vemto {

/// One stream's road from the input to the output: a decoding thread, a filtering thread and an
/// encoding thread, joined by short queues so that each works while the others do. Pictures and
/// sound take the same road; what differs lives in their `StageHooks`.
///
/// Timestamps enter at the decoder in the stream's time base and every frame carries its time
/// base from there on; they are moved into the encoder's time base in one place (`Retime`).
/// A change in the source (size, pixel format, sample rate, channels) rebuilds the filter graph,
/// never the encoder.
class StreamStage {
public:
    StreamStage(AVMediaType type, const Settings& settings, InputFile& input, OutputFile& output, Pipeline& pipeline,
                const Timeline& timeline);
    ~StreamStage();

    /// Picks the encoder, opens the decoder and claims the output's slot. False with a message.
    bool Prepare(std::string& error);
    void Start();
    void Join();
    BoundedQueue<PacketPtr>& Packets() { return m_packets; }
    /// Pictures: subtitles drawn into every picture as decoded, before the filters; before Start.
    void SetBurner(SubtitleBurner* burner) { m_burner = burner; }
    /// Where the last frame given to the encoder ends, in seconds of the output's timeline: how
    /// much of the input this stream has converted (padding an encoder adds is not counted).
    double ConvertedEnd() const { return m_convertedEnd; }

private:
    void DecodeThread();
    void FilterThread();
    void EncodeThread();
    bool BuildGraph(const AVFrame& frame, std::string& error);
    /// Takes what the graph has ready; false when the encoder wants no more.
    bool DrainGraph(bool& ended);
    bool Encode(AVFrame* frame);
    /// After a stop: whether the packet begins after the point the output ends at.
    bool PastStopCut(const AVPacket& packet) const;
    void AbortQueues();

    const AVMediaType m_type;
    const Settings& m_settings;
    InputFile& m_input;
    OutputFile& m_output;
    Pipeline& m_pipeline;
    const Timeline m_timeline;
    const int m_streamIndex;
    int m_slot = -1;
    std::unique_ptr<StageHooks> m_hooks;
    SubtitleBurner* m_burner = nullptr;

    BoundedQueue<PacketPtr> m_packets;
    BoundedQueue<FramePtr> m_decoded;
    BoundedQueue<FramePtr> m_filtered;
    std::thread m_decodeThread, m_filterThread, m_encodeThread;

    CodecContextPtr m_decoder;  // decoding thread after Prepare
    std::atomic<int64_t> m_framesDecoded{0};
    FilterChain m_filters;  // filtering thread
    /// Opened by the filtering thread with the first graph; the encoding thread takes it over
    /// with the first filtered frame (the queue orders the two).
    CodecContextPtr m_encoder;
    int64_t m_framesEncoded = 0;            // encoding thread
    bool m_cutReached = false;              // encoding thread: after a stop, nothing more is encoded
    std::atomic<double> m_convertedEnd{0};  // written by the encoding thread
};

}  // namespace vemto
