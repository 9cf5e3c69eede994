/*
 * Carries the input's sound from demuxed packets to encoded packets on two threads: one decodes
 * packets from m_packets into frames for m_decoded, the other pops those frames and runs them
 * through a filter graph that trims, retimes, resamples and converts them to what the encoder
 * takes. It then encodes them and sends the packets to the output slot. Prepare must succeed
 * before Start, and the destructor aborts both queues before joining. The graph is built from the
 * first decoded frame and rebuilt whenever a frame's rate, format or layout changes, while the
 * encoder is opened only once, with the first graph.
 */
#include "vemto/AudioStage.h"

#include "vemto/Decoding.h"
#include "vemto/EncoderSetup.h"
#include "vemto/Protocol.h"

#include <cstdio>

extern "C" {
#include <libavfilter/buffersink.h>
}

namespace vemto {

namespace {

constexpr size_t kPacketQueue = 256;
// The decoding thread blocks once 32 frames wait for the filtering thread.
constexpr size_t kFrameQueue = 32;

// The zeroed buffer keeps the text terminated even if nothing is written into it.
std::string LayoutText(const AVChannelLayout& layout) {
    char text[128] = {0};
    av_channel_layout_describe(&layout, text, sizeof text);
    return text;
}

}  // namespace

AudioStage::AudioStage(const Settings& settings, InputFile& input, OutputFile& output, Pipeline& pipeline)
    : m_settings(settings),
      m_input(input),
      m_output(output),
      m_pipeline(pipeline),
      m_packets(kPacketQueue),
      m_decoded(kFrameQueue) {
    // An abort of the pipeline aborts both queues, so neither thread stays blocked in a Push or
    // Pop.
    m_pipeline.OnAbort([this] {
        m_packets.Abort();
        m_decoded.Abort();
    });
}

// Aborting first wakes any thread waiting on a queue, so Join cannot hang; the source layout is
// released only after the threads that use it have stopped.
AudioStage::~AudioStage() {
    m_packets.Abort();
    m_decoded.Abort();
    Join();
    av_channel_layout_uninit(&m_sourceLayout);
}

bool AudioStage::Prepare(std::string& error) {
    // An encoder named in the settings wins; otherwise the output format's default sound encoder
    // for this file name is used.
    m_codec = m_settings.audio.encoder;
    if (!m_codec) {
        const AVCodecID id = av_guess_codec(m_settings.format, nullptr, m_settings.output.c_str(), nullptr, AVMEDIA_TYPE_AUDIO);
        m_codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
        if (!m_codec) {
            error = std::string("the output format '") + m_settings.format->name + "' has no sound encoder; give one";
            return false;
        }
    }
    m_decoder = OpenDecoder(m_input.Context()->streams[m_input.AudioStream()], m_settings, error);
    if (!m_decoder) return false;
    // The output slot is reserved only after both the encoder and the decoder are known.
    m_slot = m_output.AddSlot();
    return true;
}

void AudioStage::Start() {
    m_decodeThread = std::thread(&AudioStage::DecodeThread, this);
    m_thread = std::thread(&AudioStage::Run, this);
}

void AudioStage::Join() {
    if (m_decodeThread.joinable()) m_decodeThread.join();
    if (m_thread.joinable()) m_thread.join();
}

void AudioStage::DecodeThread() {
    // The count is stored before the queue is closed, so Run can take it as final once it has seen
    // the end.
    m_framesDecoded = DecodeAll(
        m_decoder.get(), m_packets, [this](FramePtr frame) { return m_decoded.Push(std::move(frame)); }, m_pipeline,
        "sound");
    m_decoded.Close();
}

bool AudioStage::BuildFilters(const AVFrame& frame, std::string& error) {
    const AudioSettings& audio = m_settings.audio;
    // The source's time base is one sample: for 48000 Hz input it is 1/48000.
    const AVRational timeBase = AVRational{1, frame.sample_rate};
    char source[512];
    std::snprintf(source, sizeof source, "sample_rate=%d:sample_fmt=%d:channel_layout=%s:time_base=%d/%d", frame.sample_rate,
                  frame.format, LayoutText(frame.ch_layout).c_str(), timeBase.num, timeBase.den);

    // The encoder's sound: rate, channels and sample format it takes.
    AVChannelLayout layout{};
    ChooseChannelLayout(m_codec, frame.ch_layout, audio.channels, layout);
    // A rate given in the settings is asked for, with a warning if unavailable; otherwise the
    // source rate is kept where the encoder takes it.
    const int rate = ChooseSampleRate(m_codec, audio.sampleRate > 0 ? audio.sampleRate : frame.sample_rate, audio.sampleRate > 0);
    const AVSampleFormat format = ChooseSampleFormat(m_codec, static_cast<AVSampleFormat>(frame.format));

    // Trim points are in input time: with an input start of 1.5 s, a start of 10 and a duration of
    // 5, atrim keeps 11.5 to 16.5, and asetpts takes 11.5 minus inputOffset off every timestamp,
    // so the kept sound begins at inputOffset.
    const double start = m_input.StartTime() + m_settings.start;
    char chain[1024];
    int length = std::snprintf(chain, sizeof chain, "atrim=start=%.6f", start);
    if (m_settings.duration > 0) length += std::snprintf(chain + length, sizeof chain - length, ":end=%.6f", start + m_settings.duration);
    length += std::snprintf(chain + length, sizeof chain - length, ",asetpts=PTS-%.6f/TB,aresample=%d",
                            start - m_settings.inputOffset, rate);
    if (audio.async > 0) length += std::snprintf(chain + length, sizeof chain - length, ":async=%d", audio.async);
    // aformat pins the graph's output to the sample format and layout chosen for the encoder.
    std::snprintf(chain + length, sizeof chain - length, ",aformat=sample_fmts=%s:channel_layouts=%s",
                  av_get_sample_fmt_name(format), LayoutText(layout).c_str());

    const bool built = m_filters.Build(false, source, chain, m_settings.threads, error);
    // The encoder is created only with the first graph that builds; later rebuilds after a change
    // in the source keep it as it is.
    if (built && !m_encoder) {
        m_encoder.reset(avcodec_alloc_context3(m_codec));
        AVCodecContext* encoder = m_encoder.get();
        encoder->sample_rate = rate;
        encoder->sample_fmt = format;
        av_channel_layout_copy(&encoder->ch_layout, &layout);
        encoder->time_base = AVRational{1, rate};
        // Each early return releases the local layout that ChooseChannelLayout filled.
        if (!ConfigureAudioEncoder(encoder, m_settings, error)) {
            av_channel_layout_uninit(&layout);
            return false;
        }
        const int result = avcodec_open2(encoder, m_codec, nullptr);
        if (result < 0) {
            error = std::string("cannot start the ") + m_codec->name + " encoder for " + std::to_string(rate) + " Hz " +
                    LayoutText(layout) + " sound: " + ErrorText(result);
            av_channel_layout_uninit(&layout);
            return false;
        }
        m_output.Ready(m_slot, encoder);
    }
    av_channel_layout_uninit(&layout);
    // A built graph here means the encoder exists, from this call or an earlier one.
    if (!built) return false;
    // Encoders with a fixed frame size get exactly that many samples per frame.
    if (!(m_codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && m_encoder->frame_size > 0)
        av_buffersink_set_frame_size(m_filters.Sink(), m_encoder->frame_size);
    m_sinkTimeBase = av_buffersink_get_time_base(m_filters.Sink());
    // These are the source properties Filter compares each new frame against to decide on a
    // rebuild.
    m_sourceRate = frame.sample_rate;
    m_sourceFormat = frame.format;
    av_channel_layout_uninit(&m_sourceLayout);
    av_channel_layout_copy(&m_sourceLayout, &frame.ch_layout);
    return true;
}

bool AudioStage::Encode(AVFrame* frame) {
    AVCodecContext* encoder = m_encoder.get();
    // Timestamps go from the sink's time base to the encoder's 1/rate; a frame without a timestamp
    // is sent as it is.
    if (frame && frame->pts != AV_NOPTS_VALUE) frame->pts = av_rescale_q(frame->pts, m_sinkTimeBase, encoder->time_base);
    int result = avcodec_send_frame(encoder, frame);
    if (result < 0 && result != AVERROR_EOF) {
        m_pipeline.Fail(std::string("encoding the sound failed: ") + ErrorText(result));
        return false;
    }
    // Every ready packet is taken: EAGAIN means the encoder needs more input, EOF that it is fully
    // drained.
    for (;;) {
        PacketPtr packet = NewPacket();
        result = avcodec_receive_packet(encoder, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            m_pipeline.Fail(std::string("encoding the sound failed: ") + ErrorText(result));
            return false;
        }
        if (!m_output.Send(m_slot, std::move(packet))) return false;
    }
}

/// Takes a decoded frame (null at the end) through the filters and the encoder; false when no
/// more is wanted.
bool AudioStage::Filter(AVFrame* frame) {
    std::string error;
    if (frame) {
        // An unspecified channel order is replaced by the default layout for the same count, so
        // the comparison and the filter description see a real layout.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            const int channels = frame->ch_layout.nb_channels;
            av_channel_layout_uninit(&frame->ch_layout);
            av_channel_layout_default(&frame->ch_layout, channels);
        }
        const bool changed = m_filters.Built() && (frame->sample_rate != m_sourceRate || frame->format != m_sourceFormat ||
                                                   av_channel_layout_compare(&frame->ch_layout, &m_sourceLayout) != 0);
        if (changed) {
            // Flush the old graph into the encoder before the new one takes over.
            Filter(nullptr);
            // The nested flush ends with m_ended set and returns false, so only a failure stops
            // here; m_ended is cleared because the sound goes on in the new graph.
            if (m_pipeline.Failed()) return false;
            m_ended = false;
        }
        if (!m_filters.Built() || changed) {
            if (!BuildFilters(*frame, error)) {
                m_pipeline.Fail(error);
                return false;
            }
        }
    } else if (!m_filters.Built()) {
        // With no graph nothing was ever filtered, so there is nothing to flush.
        return false;
    }
    if (!m_filters.Push(frame, error)) {
        m_pipeline.Fail(error);
        return false;
    }
    FramePtr filtered = NewFrame();
    for (;;) {
        // 0 means the graph needs more input before it gives more; a negative value means it has
        // given all it will.
        const int got = m_filters.Pull(filtered.get());
        if (got == 0) return true;
        if (got < 0) {
            m_ended = true;
            return false;
        }
        if (!Encode(filtered.get())) return false;
        av_frame_unref(filtered.get());
        const int64_t maxFrames = m_settings.audio.maxFrames;
        // A negative maxFrames means no limit; with 100, the 100th encoded frame ends filtering
        // and the rest is dropped.
        if (maxFrames >= 0 && ++m_framesEncoded >= maxFrames) {
            m_ended = true;
            return false;
        }
    }
}

void AudioStage::Run() {
    FramePtr frame;
    while (m_decoded.Pop(frame)) {
        if (!Filter(frame.get())) break;
    }
    // The range is complete (or the encoder wants no more): the decoder may stop.
    const bool complete = m_decoded.Drained();
    // complete holds only if the decoder closed the queue and every frame was taken, so an early
    // stop or an abort skips the final graph flush. Closing here makes the decoding thread's next
    // Push fail, so it stops.
    m_decoded.Close();
    if (m_pipeline.Failed()) return;
    if (!m_ended && complete && m_filters.Built()) Filter(nullptr);
    if (m_pipeline.Failed()) return;
    // No encoder means no frame ever built a graph; the slot is marked empty instead of finished.
    if (!m_encoder) {
        // The decoder closed the queue after counting, so the count is final here.
        if (m_framesDecoded == 0) Protocol::Warning("no sound of the input could be decoded");
        m_output.Empty(m_slot);
        return;
    }
    // A null frame drains the encoder; the slot is finished only after its last packet was sent.
    if (!Encode(nullptr)) return;
    m_output.Finished(m_slot);
}

}  // namespace vemto
