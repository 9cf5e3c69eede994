#pragma once

#include "vemto/Settings.h"
#include "vemto/StageHooks.h"
#include "vemto/UprightTurn.h"

#include <cstdio>

namespace vemto {

/// What the input says about its pictures beyond the frames themselves.
struct PictureSource {
    UprightTurn upright;   ///< how the pictures stand upright
    bool untimed = false;  ///< the pictures carry no times: they are counted at the input rate from 0
};

/// The picture's part of the stream stage: trim, deinterlace, turning upright, crop, scale, pad, aspect and pixel
/// format in the graph; a constant frame rate (pictures repeated or dropped) on the way to the
/// encoder, so that the rate holds across graph rebuilds.
class PictureHooks : public StageHooks {
public:
    /// `inputRate` is the input's own rate as best it can be told (0/1 when unknown).
    PictureHooks(const Settings& settings, const Timeline& timeline, const AVCodec* codec, AVRational inputRate,
                 const PictureSource& source = PictureSource());
    ~PictureHooks() override;

    const char* What() const override { return "picture"; }
    AVRational ConstantRate() const override { return m_constantRate ? m_frameRate : AVRational{0, 1}; }
    double StartShift() const override { return m_startShift; }
    void Decoded(AVFrame& frame) override;
    bool SourceChanged(const AVFrame& frame) const override;
    bool DescribeGraph(const AVFrame& frame, std::string& source, std::string& chain, std::string& error) override;
    bool OpenEncoder(const AVFrame& source, const FilterChain& filters, CodecContextPtr& encoder,
                     std::string& error) override;
    void GraphBuilt(const AVFrame& source, FilterChain& filters, const AVCodecContext& encoder) override {}
    void Filtered(const AVFrame& frame) override {}
    void Retime(FramePtr frame, const AVCodecContext& encoder, std::vector<FramePtr>& out) override;
    void Encoded(const AVCodecContext& encoder, AVPacket& packet) override;
    bool Finish(const AVCodecContext& encoder, std::string& error) override;

private:
    /// The size and pixel format every graph puts out, fixed by the first one.
    bool FixOutput(const AVFrame& frame, int croppedWidth, int croppedHeight, std::string& error);
    /// Hands the waiting picture to the encoder for every frame slot in [from, to).
    void Repeat(int64_t from, int64_t to, AVRational timeBase, std::vector<FramePtr>& out);

    const Settings& m_settings;
    const Timeline m_timeline;
    const AVCodec* m_codec;
    const AVRational m_inputRate;
    const PictureSource m_source;
    /// False for -vsync 0 and 2: pictures keep the source's own timing.
    const bool m_constantRate;

    // Decoding thread.
    int64_t m_predictedPts = AV_NOPTS_VALUE;
    int64_t m_counted = 0;  ///< untimed pictures decoded so far

    // Filtering thread; what the first graph fixes is read by the encoding thread only after the
    // first filtered frame has passed the queue between them.
    int m_sourceWidth = 0, m_sourceHeight = 0, m_sourceFormat = -1;
    bool m_fixed = false;
    int m_scaledWidth = 0, m_scaledHeight = 0;  ///< before padding
    int m_outputWidth = 0, m_outputHeight = 0;  ///< after padding
    AVPixelFormat m_outputFormat = AV_PIX_FMT_NONE;
    AVRational m_outputAspect{0, 1};
    AVRational m_frameRate{0, 1};

    // Encoding thread.
    FramePtr m_waiting;        ///< the latest picture, shown until the next one's slot
    int64_t m_waitingEnd = 0;  ///< the slot where the waiting picture's own duration ends
    int64_t m_nextSlot = 0;    ///< the next frame slot (encoder time base) to fill
    int64_t m_lastPts = AV_NOPTS_VALUE;
    double m_startShift = 0;    ///< seconds between the first slot and the first picture
    FILE* m_passLog = nullptr;  ///< first pass statistics, for encoders that do not write their own
};

}  // namespace vemto
