/*
 * Turns the input's picture stream into encoded packets on three threads linked by bounded queues.
 * Decoding moves packets from m_packets into m_decoded, filtering runs each frame through a filter
 * graph into m_filtered, and encoding sends the results to the output slot. Prepare must run
 * before Start, which launches the threads. The graph is built from the first decoded frame and
 * rebuilt when the frame's size or format changes. The encoder opens on the first filtered frame
 * so that it takes the graph's output size, format and time base. Aborting the pipeline aborts all
 * three queues.
 */
#include "vemto/VideoStage.h"

#include "vemto/Decoding.h"
#include "vemto/EncoderSetup.h"
#include "vemto/Names.h"
#include "vemto/Protocol.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/pixdesc.h>
}

namespace vemto {

namespace {

// The packet queue is deeper than the two frame queues, since each queued frame holds a whole
// picture.
constexpr size_t kPacketQueue = 64;
constexpr size_t kFrameQueue = 4;

// The attribute lets the compiler check each call's arguments against the pattern.
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pattern, ...) {
    // Text longer than 511 characters is cut off.
    char text[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

/// Rounds down to what the pixel format's chroma subsampling needs, never below one step.
int Aligned(int value, int log2Step) {
    // For example, 721 with a log2 step of 1 (4:2:0 chroma) gives 720, and 1 gives 2, never 0.
    const int step = 1 << log2Step;
    return std::max(step, value / step * step);
}

/// The filter that resizes the picture: zimg's bicubic resizer where it takes the picture's
/// format (it is several times quicker than the general scaler and spreads over the cores),
/// otherwise the general scaler with the same bicubic kernel.
std::string Resizer(AVPixelFormat format, int width, int height) {
    // The filter is looked up once, on the first call.
    static const bool haveZimg = avfilter_get_by_name("zscale") != nullptr;
    const AVPixelFormat zimgFormats[] = {AV_PIX_FMT_YUV420P,     AV_PIX_FMT_YUV422P,     AV_PIX_FMT_YUV444P,
                                         AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV444P10LE,
                                         AV_PIX_FMT_GRAY8};
    // zscale is used only when that filter exists and the format is in the list; any other format
    // goes to scale.
    if (haveZimg && std::find(std::begin(zimgFormats), std::end(zimgFormats), format) != std::end(zimgFormats))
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

}  // namespace

VideoStage::VideoStage(const Settings& settings, InputFile& input, OutputFile& output, Pipeline& pipeline)
    : m_settings(settings),
      m_input(input),
      m_output(output),
      m_pipeline(pipeline),
      m_packets(kPacketQueue),
      m_decoded(kFrameQueue),
      m_filtered(kFrameQueue) {
    // Aborting the pipeline from any thread aborts all three queues, so threads waiting on them
    // can return.
    m_pipeline.OnAbort([this] { AbortQueues(); });
}

VideoStage::~VideoStage() {
    // The queues are aborted before the join so no thread is left waiting. The pass log is closed
    // here when EncodeThread did not close it.
    AbortQueues();
    Join();
    if (m_passLog) std::fclose(m_passLog);
}

void VideoStage::AbortQueues() {
    m_packets.Abort();
    m_decoded.Abort();
    m_filtered.Abort();
}

bool VideoStage::Prepare(std::string& error) {
    // A codec given in the settings wins; otherwise one is guessed from the output format and the
    // output file name.
    m_codec = m_settings.video.encoder;
    if (!m_codec) {
        const AVCodecID id = av_guess_codec(m_settings.format, nullptr, m_settings.output.c_str(), nullptr, AVMEDIA_TYPE_VIDEO);
        m_codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
        if (!m_codec) {
            error = std::string("the output format '") + m_settings.format->name + "' has no picture encoder; give one";
            return false;
        }
    }
    // This indexes the streams with the input's picture stream, so that stream must exist.
    const AVStream* stream = m_input.Context()->streams[m_input.VideoStream()];
    m_decoder = OpenDecoder(stream, m_settings, error);
    if (!m_decoder) return false;
    // The slot is reserved now. Ready, Empty or Finished later tell the output what became of it.
    m_slot = m_output.AddSlot();
    return true;
}

void VideoStage::Start() {
    m_decodeThread = std::thread(&VideoStage::DecodeThread, this);
    m_filterThread = std::thread(&VideoStage::FilterThread, this);
    m_encodeThread = std::thread(&VideoStage::EncodeThread, this);
}

void VideoStage::Join() {
    // Threads that never started or were already joined are skipped, so Join may be called again,
    // as the destructor does.
    for (std::thread* thread : {&m_decodeThread, &m_filterThread, &m_encodeThread})
        if (thread->joinable()) thread->join();
}

void VideoStage::DecodeThread() {
    const int64_t decoded = DecodeAll(
        m_decoder.get(), m_packets, [this](FramePtr frame) { return m_decoded.Push(std::move(frame)); }, m_pipeline,
        "picture");
    // Finding no picture is only a warning: the stage still ends normally, and EncodeThread then
    // marks its slot empty.
    if (decoded == 0 && !m_pipeline.Failed()) Protocol::Warning("no picture of the input could be decoded");
    // Closing m_decoded lets FilterThread's Pop loop end.
    m_decoded.Close();
}

bool VideoStage::BuildFilters(const AVFrame& frame, std::string& error) {
    const VideoSettings& video = m_settings.video;
    const AVStream* stream = m_input.Context()->streams[m_input.VideoStream()];
    const AVRational timeBase = stream->time_base;
    AVRational aspect = frame.sample_aspect_ratio;
    // Frames without a valid sample aspect ratio are described as having square pixels.
    if (aspect.num <= 0 || aspect.den <= 0) aspect = AVRational{1, 1};
    const std::string source = Format("video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", frame.width,
                                      frame.height, frame.format, timeBase.num, timeBase.den, aspect.num, aspect.den);

    std::string chain;
    auto add = [&chain](const std::string& filter) { chain += (chain.empty() ? "" : ",") + filter; };

    // Time: the exact start point (the input was only moved to the key frame before it), the
    // end of the range, and a timeline that begins at 0.
    const double start = m_input.StartTime() + m_settings.start;
    // For example, a stream starting at 1.5 s with start 10 and input offset 2 is trimmed from
    // 11.5 s and shifted back by 9.5 s, so the first kept picture is stamped 2.0 s.
    add(m_settings.duration > 0 ? Format("trim=start=%.6f:end=%.6f", start, start + m_settings.duration)
                                : Format("trim=start=%.6f", start));
    add(Format("setpts=PTS-%.6f/TB", start - m_settings.inputOffset));

    if (video.deinterlace) add("yadif=mode=0:parity=-1:deint=0");

    int width = frame.width;
    int height = frame.height;
    if (video.cropTop || video.cropBottom || video.cropLeft || video.cropRight) {
        width -= video.cropLeft + video.cropRight;
        height -= video.cropTop + video.cropBottom;
        // For example, a 1920-wide picture cropped by 100 on each side keeps 1720. Fewer than 2
        // pixels left in either direction is refused.
        if (width < 2 || height < 2) {
            error = Format("cropping %d+%d by %d+%d pixels leaves nothing of a %dx%d picture", video.cropLeft,
                           video.cropRight, video.cropTop, video.cropBottom, frame.width, frame.height);
            return false;
        }
        add(Format("crop=w=%d:h=%d:x=%d:y=%d:exact=1", width, height, video.cropLeft, video.cropTop));
    }

    // The output pixel format is chosen first because its chroma subsampling sets the steps that
    // sizes and padding are rounded to.
    m_outputFormat = ChoosePixelFormat(m_codec, static_cast<AVPixelFormat>(frame.format), video.pixelFormat);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(m_outputFormat);
    const int log2W = descriptor ? descriptor->log2_chroma_w : 0;
    const int log2H = descriptor ? descriptor->log2_chroma_h : 0;

    int targetWidth = video.width > 0 ? video.width : width;
    int targetHeight = video.height > 0 ? video.height : height;
    // m_outputWidth stays 0 until the first build, so each later rebuild takes the recorded output
    // size minus the padding.
    if (m_outputWidth > 0) {
        // A picture that changes size halfway through keeps the size the output began with.
        targetWidth = m_outputWidth - video.padLeft - video.padRight;
        targetHeight = m_outputHeight - video.padTop - video.padBottom;
    }
    const int alignedWidth = Aligned(targetWidth, log2W);
    const int alignedHeight = Aligned(targetHeight, log2H);
    // Only a size the user asked for is reported; an input size that needs rounding is changed
    // without a warning.
    if ((alignedWidth != targetWidth || alignedHeight != targetHeight) && video.width > 0)
        Protocol::Warning(Format("the size %dx%d is changed to %dx%d, which the %s encoder can store", targetWidth,
                                 targetHeight, alignedWidth, alignedHeight, m_codec->name));
    targetWidth = alignedWidth;
    targetHeight = alignedHeight;
    // The resize works on the cropped picture in its decoded format, before the final format
    // filter.
    if (targetWidth != width || targetHeight != height)
        add(Resizer(static_cast<AVPixelFormat>(frame.format), targetWidth, targetHeight));

    if (video.padTop || video.padBottom || video.padLeft || video.padRight) {
        // The total size and the left and top offsets are each rounded down; with 4:2:0, a padLeft
        // of 3 becomes 2.
        const int paddedWidth = Aligned(targetWidth + video.padLeft + video.padRight, log2W);
        const int paddedHeight = Aligned(targetHeight + video.padTop + video.padBottom, log2H);
        add(Format("pad=w=%d:h=%d:x=%d:y=%d:color=0x%06" PRIX32, paddedWidth, paddedHeight, Aligned(video.padLeft, log2W),
                   Aligned(video.padTop, log2H), video.padColour));
        targetWidth = paddedWidth;
        targetHeight = paddedHeight;
    }
    // The h263 check runs after padding, on the exact size the encoder will receive.
    if (std::string(m_codec->name) == "h263" && !IsH263Size(targetWidth, targetHeight)) {
        error = Format("the h263 encoder stores only the sizes 128x96, 176x144, 352x288, 704x576 and 1408x1152, not %dx%d",
                       targetWidth, targetHeight);
        return false;
    }
    if (video.aspect) add(Format("setdar=dar=%d/%d", video.aspect->num, video.aspect->den));

    // The rate is chosen on the first build only, so a rebuilt graph keeps the rate the output
    // began with. The settings' rate wins, then the input's, then the decoder's.
    if (m_frameRate.num == 0) {
        AVRational wanted = video.frameRate.value_or(m_input.VideoFrameRate());
        if (wanted.num <= 0) wanted = m_decoder->framerate;
        m_frameRate = ChooseFrameRate(m_codec, wanted, video.frameRate.has_value());
    }
    // A vsync of 0 or 2 keeps the frames' own timestamps; any other value forces a constant rate
    // through fps.
    const bool passThrough = m_settings.vsync == 0 || m_settings.vsync == 2;
    if (!passThrough) add(Format("fps=fps=%d/%d", m_frameRate.num, m_frameRate.den));
    if (video.topFieldFirst >= 0) add(video.topFieldFirst ? "setfield=tff" : "setfield=bff");
    // The format filter comes last so the encoder receives m_outputFormat.
    add(Format("format=pix_fmts=%s", av_get_pix_fmt_name(m_outputFormat)));

    if (!m_filters.Build(true, source, chain, m_settings.threads, error)) return false;
    AVFilterContext* sink = m_filters.Sink();
    // The sink's size, aspect and time base become the encoder's settings in OpenEncoder. The
    // source's size and format are kept so that FilterThread can spot a change.
    m_outputWidth = av_buffersink_get_w(sink);
    m_outputHeight = av_buffersink_get_h(sink);
    m_outputAspect = av_buffersink_get_sample_aspect_ratio(sink);
    m_sinkTimeBase = av_buffersink_get_time_base(sink);
    m_sourceWidth = frame.width;
    m_sourceHeight = frame.height;
    m_sourceFormat = frame.format;
    return true;
}

void VideoStage::FilterThread() {
    FramePtr frame;
    FramePtr filtered = NewFrame();
    std::string error;
    bool ended = false;
    // drain moves every frame the graph has ready into m_filtered, allocating a fresh frame after
    // each move. A Pull result of 0 means the graph needs more input, and a negative one means it
    // has ended. drain returns false only when m_filtered refuses a frame.
    auto drain = [&]() {
        for (;;) {
            const int got = m_filters.Pull(filtered.get());
            if (got == 0) return true;
            if (got < 0) {
                ended = true;
                return true;
            }
            if (!m_filtered.Push(std::move(filtered))) return false;
            filtered = NewFrame();
        }
    };
    while (!ended && m_decoded.Pop(frame)) {
        if (!m_filters.Built() || frame->width != m_sourceWidth || frame->height != m_sourceHeight ||
            frame->format != m_sourceFormat) {
            if (m_filters.Built()) {
                // Flush what the old graph holds before the new one takes over.
                m_filters.Push(nullptr, error);
                if (!drain()) break;
                // The old graph's end is not the stream's end, so reading goes on with the new
                // graph.
                ended = false;
            }
            if (!BuildFilters(*frame, error)) {
                m_pipeline.Fail(error);
                break;
            }
        }
        if (!m_filters.Push(frame.get(), error)) {
            m_pipeline.Fail(error);
            break;
        }
        if (!drain()) break;
    }
    // The final flush happens only when the decoded queue ran out normally, not after a failure, a
    // refused frame or a graph that has ended.
    if (!ended && m_filters.Built() && !m_pipeline.Failed() && m_decoded.Drained()) {
        m_filters.Push(nullptr, error);
        drain();
    }
    // Whether the range is complete or the encoder wants no more, the decoder may stop.
    m_decoded.Close();
    m_filtered.Close();
}

// This reads m_outputWidth, m_outputHeight, m_outputFormat, m_outputAspect, m_sinkTimeBase and
// m_frameRate, all of which BuildFilters sets, so it must follow the first build.
bool VideoStage::OpenEncoder(const AVFrame& first, std::string& error) {
    m_encoder.reset(avcodec_alloc_context3(m_codec));
    if (!m_encoder) {
        error = "out of memory";
        return false;
    }
    AVCodecContext* encoder = m_encoder.get();
    encoder->width = m_outputWidth;
    encoder->height = m_outputHeight;
    encoder->pix_fmt = m_outputFormat;
    encoder->sample_aspect_ratio = m_outputAspect;
    const bool passThrough = m_settings.vsync == 0 || m_settings.vsync == 2;
    // When passing through, the encoder keeps the sink's time base; otherwise it ticks once per
    // frame, so 30000/1001 frames a second gives 1001/30000. av_reduce then bounds both parts to
    // 65535.
    encoder->time_base = passThrough ? m_sinkTimeBase : av_inv_q(m_frameRate);
    av_reduce(&encoder->time_base.num, &encoder->time_base.den, encoder->time_base.num, encoder->time_base.den, 65535);
    encoder->framerate = m_frameRate;
    // The colour properties are copied from the first filtered frame only.
    encoder->color_range = first.color_range;
    encoder->colorspace = first.colorspace;
    encoder->color_primaries = first.color_primaries;
    encoder->color_trc = first.color_trc;
    encoder->chroma_sample_location = first.chroma_location;
    if (!ConfigureVideoEncoder(encoder, m_settings, error)) return false;
    const int result = avcodec_open2(encoder, m_codec, nullptr);
    if (result < 0) {
        error = Format("cannot start the %s encoder for a %dx%d picture at %.3f frames a second: %s", m_codec->name,
                       encoder->width, encoder->height, av_q2d(m_frameRate), ErrorText(result).c_str());
        return false;
    }
    // The statistics file is opened only for pass 1 with encoders other than libx264;
    // SendToEncoder appends stats_out to it.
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

bool VideoStage::SendToEncoder(AVFrame* frame) {
    AVCodecContext* encoder = m_encoder.get();
    // A null frame flushes the encoder, and AVERROR_EOF on sending is not treated as a failure.
    int result = avcodec_send_frame(encoder, frame);
    if (result < 0 && result != AVERROR_EOF) {
        m_pipeline.Fail(std::string("encoding the picture failed: ") + ErrorText(result));
        return false;
    }
    for (;;) {
        PacketPtr packet = NewPacket();
        result = avcodec_receive_packet(encoder, packet.get());
        // Every packet that is ready gets passed on; EAGAIN means the encoder needs the next
        // frame.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        if (result < 0) {
            m_pipeline.Fail(std::string("encoding the picture failed: ") + ErrorText(result));
            return false;
        }
        if (m_passLog && encoder->stats_out) std::fputs(encoder->stats_out, m_passLog);
        // A refused packet stops this stage without failing the pipeline.
        if (!m_output.Send(m_slot, std::move(packet))) return false;
    }
    // After a flush, the last statistics are written once more.
    if (!frame && m_passLog && encoder->stats_out) std::fputs(encoder->stats_out, m_passLog);
    return true;
}

void VideoStage::EncodeThread() {
    FramePtr frame;
    std::string error;
    const int64_t maxFrames = m_settings.video.maxFrames;
    while (m_filtered.Pop(frame)) {
        if (!m_encoder) {
            if (!OpenEncoder(*frame, error)) {
                m_pipeline.Fail(error);
                return;
            }
            m_output.Ready(m_slot, m_encoder.get());
        }
        // Timestamps leave the graph in the sink's time base and are moved to the encoder's.
        if (frame->pts != AV_NOPTS_VALUE) frame->pts = av_rescale_q(frame->pts, m_sinkTimeBase, m_encoder->time_base);
        // Resetting the picture type leaves the choice of frame type to the encoder.
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        if (!SendToEncoder(frame.get())) return;
        // A negative maxFrames means no limit; with 100, the loop stops right after the hundredth
        // frame is sent.
        if (maxFrames >= 0 && ++m_framesEncoded >= maxFrames) {
            m_filtered.Close();  // enough pictures: everything before may stop
            break;
        }
    }
    if (m_pipeline.Failed()) return;
    // No frame ever reached the encoder, so the slot is marked empty rather than finished.
    if (!m_encoder) {
        m_output.Empty(m_slot);
        return;
    }
    if (!SendToEncoder(nullptr)) return;
    if (m_passLog) {
        // A failed flush of the statistics fails the whole conversion.
        const bool written = std::fflush(m_passLog) == 0;
        std::fclose(m_passLog);
        m_passLog = nullptr;
        if (!written) {
            m_pipeline.Fail("cannot write the first pass's statistics \"" + PassLogFileName(m_settings) + "\"");
            return;
        }
    }
    // The slot is marked finished only after the encoder's flush and the closing of the statistics
    // file.
    m_output.Finished(m_slot);
}

}  // namespace vemto
