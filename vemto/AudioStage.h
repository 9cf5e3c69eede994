#pragma once

#include "vemto/AvPointers.h"
#include "vemto/BoundedQueue.h"
#include "vemto/FilterChain.h"
#include "vemto/InputFile.h"
#include "vemto/OutputFile.h"
#include "vemto/Pipeline.h"
#include "vemto/Settings.h"

#include <atomic>
#include <string>
#include <thread>

namespace vemto {

/// The sound's road: a decoding thread, and a thread that filters (trim, resampling, channels,
/// the encoder's frame size) and encodes.
class AudioStage {
public:
    AudioStage(const Settings& settings, InputFile& input, OutputFile& output, Pipeline& pipeline);
    ~AudioStage();

    bool Prepare(std::string& error);
    void Start();
    void Join();
    BoundedQueue<PacketPtr>& Packets() { return m_packets; }

private:
    void DecodeThread();
    void Run();
    bool Filter(AVFrame* frame);
    bool BuildFilters(const AVFrame& frame, std::string& error);
    bool Encode(AVFrame* frame);

    const Settings& m_settings;
    InputFile& m_input;
    OutputFile& m_output;
    Pipeline& m_pipeline;
    int m_slot = -1;
    const AVCodec* m_codec = nullptr;
    BoundedQueue<PacketPtr> m_packets;
    BoundedQueue<FramePtr> m_decoded;
    std::thread m_decodeThread, m_thread;
    CodecContextPtr m_decoder;  // decoding thread after Prepare
    std::atomic<int64_t> m_framesDecoded{0};

    // The filtering and encoding thread only, after Prepare.
    CodecContextPtr m_encoder;
    FilterChain m_filters;
    AVRational m_sinkTimeBase{1, 1};
    int m_sourceRate = 0, m_sourceFormat = -1;
    AVChannelLayout m_sourceLayout{};
    bool m_ended = false;
    int64_t m_framesEncoded = 0;
};

}  // namespace vemto
