#pragma once

#include "vemto/Settings.h"
#include "vemto/StageHooks.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace vemto {

/// The sound's part of the stream stage: trim, resampling with the sound kept in step with its
/// timestamps (gaps filled with silence, overlaps cut), channels and sample format in the graph;
/// frames of the encoder's own size, and samples that follow each other without a gap, on the
/// way to the encoder.
class SoundHooks : public StageHooks {
public:
    SoundHooks(const Settings& settings, const Timeline& timeline, const AVCodec* codec);
    ~SoundHooks() override;

    const char* What() const override { return "sound"; }
    void Decoded(AVFrame& frame) override;
    bool SourceChanged(const AVFrame& frame) const override;
    bool DescribeGraph(const AVFrame& frame, std::string& source, std::string& chain, std::string& error) override;
    bool OpenEncoder(const AVFrame& source, const FilterChain& filters, CodecContextPtr& encoder,
                     std::string& error) override;
    void GraphBuilt(const AVFrame& source, FilterChain& filters, const AVCodecContext& encoder) override;
    void Filtered(const AVFrame& frame) override;
    void Retime(FramePtr frame, const AVCodecContext& encoder, std::vector<FramePtr>& out) override;

private:
    /// A frame of `samples` samples taken from the waiting ones.
    FramePtr TakeSamples(int samples, const AVCodecContext& encoder);

    const Settings& m_settings;
    const Timeline m_timeline;
    const AVCodec* m_codec;

    // Decoding thread: timestamps move from the stream's time base to one sample.
    int m_decodedRate = 0;
    int64_t m_rescaleState = AV_NOPTS_VALUE;
    int64_t m_predictedPts = AV_NOPTS_VALUE;

    // Filtering thread.
    int m_sourceRate = 0, m_sourceFormat = -1;
    AVChannelLayout m_sourceLayout{};
    bool m_fixed = false;  ///< the encoder's format is chosen (by the first graph)
    int m_outputRate = 0;
    AVSampleFormat m_outputFormat = AV_SAMPLE_FMT_NONE;
    AVChannelLayout m_outputLayout{};
    /// Where the next sample out of the graphs belongs (sink time base, one sample); a rebuilt
    /// graph continues from here.
    int64_t m_nextFilteredPts = AV_NOPTS_VALUE;

    // Encoding thread.
    int64_t m_nextEncoderPts = AV_NOPTS_VALUE;
    /// Samples waiting to fill a frame of the encoder's fixed size; frames out of different
    /// graphs (before and after a change in the source) do not end on a frame boundary.
    AVAudioFifo* m_fifo = nullptr;
    FramePtr m_shape;  ///< a frame with the encoder's format, to copy the properties of
};

}  // namespace vemto
