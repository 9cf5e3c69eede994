#include "vemto/PictureHooks.h"

#include "vemto/EncoderSetup.h"
#include "vemto/Protocol.h"
#include "vemto/TextFormat.h"

#include <algorithm>
#include <cinttypes>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/pixdesc.h>
}

namespace vemto {

namespace {

/// Rounds down to what the pixel format's chroma subsampling needs, never below one step.
int Aligned(int value, int log2Step) {
    const int step = 1 << log2Step;
    return std::max(step, value / step * step);
}

/// The filter that resizes the picture: zimg's bicubic resizer where it takes the picture's
/// format (it is several times quicker than the general scaler and spreads over the cores),
/// otherwise the general scaler with the same bicubic kernel.
std::string Resizer(AVPixelFormat format, int sourceWidth, int sourceHeight, int width, int height) {
    static const bool haveZimg = avfilter_get_by_name("zscale") != nullptr;
    const AVPixelFormat zimgFormats[] = {AV_PIX_FMT_YUV420P,     AV_PIX_FMT_YUV422P,     AV_PIX_FMT_YUV444P,
                                         AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV444P10LE,
                                         AV_PIX_FMT_GRAY8};
    // zimg takes only pictures whose sides fit the chroma subsampling (not 317x239 in 4:2:0).
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    auto fits = [descriptor](int pictureWidth, int pictureHeight) {
        return descriptor && pictureWidth % (1 << descriptor->log2_chroma_w) == 0 &&
               pictureHeight % (1 << descriptor->log2_chroma_h) == 0;
    };
    const bool whole = fits(sourceWidth, sourceHeight) && fits(width, height);
    if (haveZimg && whole && std::find(std::begin(zimgFormats), std::end(zimgFormats), format) != std::end(zimgFormats))
        return Format("zscale=w=%d:h=%d:filter=bicubic", width, height);
    return Format("scale=%d:%d:flags=bicubic", width, height);
}

/// The sizes the original H.263 can store.
bool IsH263Size(int width, int height) {
    const int sizes[][2] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
    for (const auto& size : sizes)
        if (size[0] == width && size[1] == height) return true;
    return false;
}

bool ValidRate(AVRational rate) { return rate.num > 0 && rate.den > 0; }

/// Seconds of pictures read past the end of a range (see DescribeGraph).
constexpr double kEndMargin = 0.5;

/// Encoders that refuse a picture whose sides do not fit its chroma subsampling (317x239 in
/// 4:2:0); the others pad such pictures themselves and keep the size.
bool NeedsWholeChroma(const AVCodec* codec) {
    const std::string name = codec->name;
    return name == "libx264" || name == "libx264rgb" || name == "libx265" || name == "wmv1" || name == "wmv2" ||
           name == "msmpeg4" || name == "msmpeg4v2";
}

}  // namespace

PictureHooks::PictureHooks(const Settings& settings, const Timeline& timeline, const AVCodec* codec,
                           AVRational inputRate, const PictureSource& source)
    : m_settings(settings),
      m_timeline(timeline),
      m_codec(codec),
      m_inputRate(inputRate),
      m_source(source),
      m_constantRate(!(settings.vsync == 0 || settings.vsync == 2)) {}

PictureHooks::~PictureHooks() {
    if (m_passLog) std::fclose(m_passLog);
}

void PictureHooks::Decoded(AVFrame& frame) {
    if (m_source.untimed && ValidRate(m_inputRate) && frame.time_base.num > 0 && frame.time_base.den > 0) {
        // Pictures leave the decoder in the order they are shown: the n-th lasts from n to n+1
        // frames of the rate (each bound rounded on its own, so that no error adds up).
        const AVRational frameTime = av_inv_q(m_inputRate);
        frame.pts = av_rescale_q(m_counted, frameTime, frame.time_base);
        ++m_counted;
        frame.pkt_duration = av_rescale_q(m_counted, frameTime, frame.time_base) - frame.pts;
        m_predictedPts = frame.pts + frame.pkt_duration;
        return;
    }
    // A picture without a time follows the one before it.
    if (frame.pts == AV_NOPTS_VALUE) frame.pts = m_predictedPts;
    if (frame.pts == AV_NOPTS_VALUE) return;
    int64_t duration = frame.pkt_duration;
    if (duration <= 0 && ValidRate(m_inputRate)) duration = av_rescale_q(1, av_inv_q(m_inputRate), frame.time_base);
    m_predictedPts = frame.pts + std::max<int64_t>(duration, 1);
}

bool PictureHooks::SourceChanged(const AVFrame& frame) const {
    return frame.width != m_sourceWidth || frame.height != m_sourceHeight || frame.format != m_sourceFormat;
}

bool PictureHooks::FixOutput(const AVFrame& frame, int croppedWidth, int croppedHeight, std::string& error) {
    const VideoSettings& video = m_settings.video;
    m_outputFormat = ChoosePixelFormat(m_codec, static_cast<AVPixelFormat>(frame.format), video.pixelFormat);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(m_outputFormat);
    const bool padded = video.padTop || video.padBottom || video.padLeft || video.padRight;
    // The padding filter works in whole chroma samples too.
    const bool whole = NeedsWholeChroma(m_codec) || padded;
    const int log2W = descriptor && whole ? descriptor->log2_chroma_w : 0;
    const int log2H = descriptor && whole ? descriptor->log2_chroma_h : 0;

    const int targetWidth = video.width > 0 ? video.width : croppedWidth;
    const int targetHeight = video.height > 0 ? video.height : croppedHeight;
    m_scaledWidth = Aligned(targetWidth, log2W);
    m_scaledHeight = Aligned(targetHeight, log2H);
    if ((m_scaledWidth != targetWidth || m_scaledHeight != targetHeight) && video.width > 0)
        Protocol::Warning(Format("the size %dx%d is changed to %dx%d, which the %s encoder can store", targetWidth,
                                 targetHeight, m_scaledWidth, m_scaledHeight, m_codec->name));
    m_outputWidth = m_scaledWidth;
    m_outputHeight = m_scaledHeight;
    if (padded) {
        m_outputWidth = Aligned(m_scaledWidth + video.padLeft + video.padRight, log2W);
        m_outputHeight = Aligned(m_scaledHeight + video.padTop + video.padBottom, log2H);
    }
    if (!PictureSizeAllowed(m_outputWidth, m_outputHeight, error)) return false;
    if (std::string(m_codec->name) == "h263" && !IsH263Size(m_outputWidth, m_outputHeight)) {
        error =
            Format("the h263 encoder stores only the sizes 128x96, 176x144, 352x288, 704x576 and 1408x1152, not %dx%d",
                   m_outputWidth, m_outputHeight);
        return false;
    }
    AVRational wanted = video.frameRate.value_or(m_inputRate);
    m_frameRate = ChooseFrameRate(m_codec, wanted, video.frameRate.has_value());
    return true;
}

bool PictureHooks::DescribeGraph(const AVFrame& frame, std::string& source, std::string& chain, std::string& error) {
    const VideoSettings& video = m_settings.video;
    AVRational aspect = frame.sample_aspect_ratio;
    if (aspect.num <= 0 || aspect.den <= 0) aspect = AVRational{1, 1};
    source = Format("video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", frame.width, frame.height,
                    frame.format, frame.time_base.num, frame.time_base.den, aspect.num, aspect.den);
    if (ValidRate(m_inputRate)) source += Format(":frame_rate=%d/%d", m_inputRate.num, m_inputRate.den);

    chain.clear();
    auto add = [&chain](const std::string& filter) { chain += (chain.empty() ? "" : ",") + filter; };
    // The exact start point (the input was only moved to the key frame before it), the end of the
    // range, and the output's timeline.
    // The end is left a little later: the picture that follows the range tells how long the
    // last one in it lasts (pictures of a variable rate last until the next); the encoding side
    // cuts at the exact end.
    std::string trim;
    if (m_settings.start > 0) trim = Format("start=%.6f", m_timeline.start);
    if (m_timeline.end >= 0) trim += Format("%send=%.6f", trim.empty() ? "" : ":", m_timeline.end + kEndMargin);
    if (!trim.empty()) add("trim=" + trim);
    add(Format("setpts=PTS-%.6f/TB", m_timeline.origin));
    if (video.deinterlace) add("yadif=mode=0:parity=-1:deint=0");

    // Upright, as players show it: cropping, the size and the aspect asked for apply to the
    // upright picture, and the output needs no display matrix of its own.
    const UprightTurn& turn = m_source.upright;
    if (turn.flipped) add(turn.rotation == 180 ? "vflip" : "hflip");
    if (turn.rotation == 90) add("transpose=dir=clock");
    if (turn.rotation == 270) add("transpose=dir=cclock");
    if (turn.rotation == 180 && !turn.flipped) add("hflip,vflip");
    const bool sideways = turn.Sideways();
    const int uprightWidth = sideways ? frame.height : frame.width;
    const int uprightHeight = sideways ? frame.width : frame.height;

    int width = uprightWidth;
    int height = uprightHeight;
    if (video.cropTop || video.cropBottom || video.cropLeft || video.cropRight) {
        width -= video.cropLeft + video.cropRight;
        height -= video.cropTop + video.cropBottom;
        if (width < 2 || height < 2) {
            error = Format("cropping %d+%d by %d+%d pixels leaves nothing of a %dx%d picture", video.cropLeft,
                           video.cropRight, video.cropTop, video.cropBottom, uprightWidth, uprightHeight);
            return false;
        }
        add(Format("crop=w=%d:h=%d:x=%d:y=%d:exact=1", width, height, video.cropLeft, video.cropTop));
    }
    const bool first = !m_fixed;
    if (first && !FixOutput(frame, width, height, error)) return false;
    m_fixed = true;

    // A picture that changes size halfway through keeps the size the output began with.
    if (m_scaledWidth != width || m_scaledHeight != height)
        add(Resizer(static_cast<AVPixelFormat>(frame.format), width, height, m_scaledWidth, m_scaledHeight));
    if (m_outputWidth != m_scaledWidth || m_outputHeight != m_scaledHeight) {
        const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(m_outputFormat);
        const int log2W = descriptor ? descriptor->log2_chroma_w : 0;
        const int log2H = descriptor ? descriptor->log2_chroma_h : 0;
        add(Format("pad=w=%d:h=%d:x=%d:y=%d:color=0x%06" PRIX32, m_outputWidth, m_outputHeight,
                   Aligned(video.padLeft, log2W), Aligned(video.padTop, log2H), video.padColour));
    }
    if (!first)
        add(Format("setsar=%d/%d", std::max(m_outputAspect.num, 1), std::max(m_outputAspect.den, 1)));
    else if (video.aspect)
        add(Format("setdar=dar=%d/%d", video.aspect->num, video.aspect->den));
    if (video.topFieldFirst >= 0) add(video.topFieldFirst ? "setfield=tff" : "setfield=bff");
    add(Format("format=pix_fmts=%s", av_get_pix_fmt_name(m_outputFormat)));

    m_sourceWidth = frame.width;
    m_sourceHeight = frame.height;
    m_sourceFormat = frame.format;
    return true;
}

bool PictureHooks::OpenEncoder(const AVFrame& source, const FilterChain& filters, CodecContextPtr& encoder,
                               std::string& error) {
    AVFilterContext* sink = filters.Sink();
    m_outputAspect = av_buffersink_get_sample_aspect_ratio(sink);
    encoder.reset(avcodec_alloc_context3(m_codec));
    if (!encoder) {
        error = "out of memory";
        return false;
    }
    AVCodecContext* context = encoder.get();
    context->width = av_buffersink_get_w(sink);
    context->height = av_buffersink_get_h(sink);
    context->pix_fmt = static_cast<AVPixelFormat>(av_buffersink_get_format(sink));
    context->sample_aspect_ratio = m_outputAspect;
    if (m_constantRate) {
        context->time_base = av_inv_q(m_frameRate);
    } else {
        context->time_base = av_buffersink_get_time_base(sink);
        // Several encoders store the time base in 16 bits.
        if (context->time_base.den > 65535) context->time_base = AVRational{1, 60000};
    }
    context->framerate = m_frameRate;
    context->color_range = source.color_range;
    context->colorspace = source.colorspace;
    context->color_primaries = source.color_primaries;
    context->color_trc = source.color_trc;
    context->chroma_sample_location = source.chroma_location;
    if (!ConfigureVideoEncoder(context, m_settings, error)) return false;
    const int result = avcodec_open2(context, m_codec, nullptr);
    if (result < 0) {
        error = Format("cannot start the %s encoder for a %dx%d picture at %.3f frames a second: %s", m_codec->name,
                       context->width, context->height, av_q2d(m_frameRate), ErrorText(result).c_str());
        return false;
    }
    if (m_settings.video.pass == 1 && std::string(m_codec->name) != "libx264") {
        const std::string logFile = PassLogFileName(m_settings);
        m_passLog = std::fopen(logFile.c_str(), "wb");
        if (!m_passLog) {
            error = "cannot write the first pass's statistics \"" + logFile + "\"";
            return false;
        }
    }
    return true;
}

void PictureHooks::Repeat(int64_t from, int64_t to, AVRational timeBase, std::vector<FramePtr>& out) {
    if (m_timeline.end >= 0) {
        // Nothing beyond the end of the range.
        const double last = (m_timeline.end - m_timeline.origin) * timeBase.den / timeBase.num;
        to = std::min<int64_t>(to, static_cast<int64_t>(last + 0.5));
    }
    for (int64_t slot = std::max<int64_t>(from, 0); slot < to; ++slot) {
        FramePtr copy(av_frame_clone(m_waiting.get()));
        if (!copy) return;
        copy->pts = slot;
        copy->pkt_duration = 1;
        copy->time_base = timeBase;
        copy->pict_type = AV_PICTURE_TYPE_NONE;
        out.push_back(std::move(copy));
    }
}

void PictureHooks::Retime(FramePtr frame, const AVCodecContext& encoder, std::vector<FramePtr>& out) {
    const AVRational timeBase = encoder.time_base;
    if (!m_constantRate) {
        // The source's own timing; a picture at the same time as the one before is dropped.
        if (!frame || frame->pts == AV_NOPTS_VALUE) return;
        if (m_timeline.end >= 0 && frame->pts * av_q2d(frame->time_base) >= m_timeline.end - m_timeline.origin) return;
        const int64_t pts = av_rescale_q(frame->pts, frame->time_base, timeBase);
        if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts) return;
        m_lastPts = pts;
        frame->pts = pts;
        frame->pkt_duration =
            frame->pkt_duration > 0 ? av_rescale_q(frame->pkt_duration, frame->time_base, timeBase) : 0;
        frame->time_base = timeBase;
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        out.push_back(std::move(frame));
        return;
    }
    // A constant rate: every slot of 1/rate shows the latest picture that began by then (to the
    // nearest slot); pictures are repeated to fill gaps and dropped where they come too fast.
    if (!frame) {
        if (m_waiting) Repeat(m_nextSlot, std::max(m_waitingEnd, m_nextSlot + 1), timeBase, out);
        m_waiting.reset();
        return;
    }
    if (frame->pts == AV_NOPTS_VALUE) return;
    const int rounding = AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX;
    const int64_t slot = av_rescale_q_rnd(frame->pts, frame->time_base, timeBase, static_cast<AVRounding>(rounding));
    int64_t duration = frame->pkt_duration;
    if (duration <= 0 && ValidRate(m_inputRate)) duration = av_rescale_q(1, av_inv_q(m_inputRate), frame->time_base);
    const int64_t end = duration > 0 ? av_rescale_q_rnd(frame->pts + duration, frame->time_base, timeBase,
                                                        static_cast<AVRounding>(rounding))
                                     : slot + 1;
    if (!m_waiting) {
        // The picture begins where the source's does: the grid of slots is moved by the part of
        // a frame that rounding to a slot lost (or it begins at 0, the first picture repeated,
        // where the container cannot say that it begins later).
        m_nextSlot = m_settings.startTogether ? 0 : slot;
        if (!m_settings.startTogether) m_startShift = frame->pts * av_q2d(frame->time_base) - slot * av_q2d(timeBase);
    } else {
        Repeat(m_nextSlot, slot, timeBase, out);
        m_nextSlot = std::max(m_nextSlot, slot);
    }
    m_waiting = std::move(frame);
    m_waitingEnd = std::max(end, slot + 1);
}

void PictureHooks::Encoded(const AVCodecContext& encoder, AVPacket& packet) {
    // At a constant rate every picture lasts one tick; the container needs it for the last one.
    if (m_constantRate && packet.duration <= 0) packet.duration = 1;
    if (m_passLog && encoder.stats_out) std::fputs(encoder.stats_out, m_passLog);
}

bool PictureHooks::Finish(const AVCodecContext& encoder, std::string& error) {
    if (!m_passLog) return true;
    if (encoder.stats_out) std::fputs(encoder.stats_out, m_passLog);
    const bool written = std::fflush(m_passLog) == 0;
    std::fclose(m_passLog);
    m_passLog = nullptr;
    if (!written) error = "cannot write the first pass's statistics \"" + PassLogFileName(m_settings) + "\"";
    return written;
}

}  // namespace vemto
