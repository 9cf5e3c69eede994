#pragma once

#include "vemto/AvPointers.h"
#include "vemto/BoundedQueue.h"
#include "vemto/FilterChain.h"
#include "vemto/InputFile.h"
#include "vemto/OutputFile.h"
#include "vemto/Pipeline.h"
#include "vemto/Settings.h"

#include <string>
#include <thread>

namespace vemto {

/// The picture's road: a decoding thread, a filtering thread (trim, deinterlace, crop, scale,
/// pad, aspect, frame rate, pixel format) and an encoding thread, joined by short queues so
/// that each works while the others do.
class VideoStage {
public:
    VideoStage(const Settings& settings, InputFile& input, OutputFile& output, Pipeline& pipeline);
    ~VideoStage();

    /// Opens the decoder and picks the encoder. False with a message.
    bool Prepare(std::string& error);
    void Start();
    void Join();
    BoundedQueue<PacketPtr>& Packets() { return m_packets; }

private:
    void DecodeThread();
    void FilterThread();
    void EncodeThread();
    bool BuildFilters(const AVFrame& frame, std::string& error);
    bool OpenEncoder(const AVFrame& first, std::string& error);
    bool SendToEncoder(AVFrame* frame);
    void AbortQueues();

    const Settings& m_settings;
    InputFile& m_input;
    OutputFile& m_output;
    Pipeline& m_pipeline;
    int m_slot = -1;
    const AVCodec* m_codec = nullptr;

    BoundedQueue<PacketPtr> m_packets;
    BoundedQueue<FramePtr> m_decoded;
    BoundedQueue<FramePtr> m_filtered;
    std::thread m_decodeThread, m_filterThread, m_encodeThread;

    CodecContextPtr m_decoder;  // decoding thread after Prepare

    // Filtering thread only; the encoding thread reads the sink's output properties once it has
    // taken the first filtered frame (the queue hands them over).
    FilterChain m_filters;
    int m_sourceWidth = 0, m_sourceHeight = 0, m_sourceFormat = -1;
    int m_outputWidth = 0, m_outputHeight = 0;  // fixed by the first graph
    AVRational m_frameRate{0, 1};
    AVRational m_sinkTimeBase{1, 1};
    AVPixelFormat m_outputFormat = AV_PIX_FMT_NONE;
    AVRational m_outputAspect{0, 1};

    // Encoding thread only.
    CodecContextPtr m_encoder;
    int64_t m_framesEncoded = 0;
    FILE* m_passLog = nullptr;
};

}  // namespace vemto
