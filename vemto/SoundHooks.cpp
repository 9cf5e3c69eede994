#include "vemto/SoundHooks.h"

#include "vemto/EncoderSetup.h"
#include "vemto/TextFormat.h"

#include <cinttypes>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/mathematics.h>
}

namespace vemto {

namespace {

std::string LayoutText(const AVChannelLayout& layout) {
    char text[128] = {0};
    av_channel_layout_describe(&layout, text, sizeof text);
    return text;
}

}  // namespace

SoundHooks::SoundHooks(const Settings& settings, const Timeline& timeline, const AVCodec* codec)
    : m_settings(settings), m_timeline(timeline), m_codec(codec) {}

SoundHooks::~SoundHooks() {
    if (m_fifo) av_audio_fifo_free(m_fifo);
    av_channel_layout_uninit(&m_sourceLayout);
    av_channel_layout_uninit(&m_outputLayout);
}

void SoundHooks::Decoded(AVFrame& frame) {
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int channels = frame.ch_layout.nb_channels;
        av_channel_layout_uninit(&frame.ch_layout);
        av_channel_layout_default(&frame.ch_layout, channels);
    }
    if (frame.sample_rate <= 0) return;
    if (frame.sample_rate != m_decodedRate) {
        if (m_predictedPts != AV_NOPTS_VALUE && m_decodedRate > 0)
            m_predictedPts = av_rescale(m_predictedPts, frame.sample_rate, m_decodedRate);
        m_decodedRate = frame.sample_rate;
        m_rescaleState = AV_NOPTS_VALUE;
    }
    // From here on a sound frame is timed in samples; rounding keeps consecutive frames
    // consecutive where the stream's time base cannot say a sample exactly.
    const AVRational sample{1, frame.sample_rate};
    if (frame.pts == AV_NOPTS_VALUE) {
        frame.pts = m_predictedPts != AV_NOPTS_VALUE ? m_predictedPts : 0;
    } else if (frame.time_base.num > 0 && frame.time_base.den > 0) {
        frame.pts = av_rescale_delta(frame.time_base, frame.pts, sample, frame.nb_samples, &m_rescaleState, sample);
    }
    frame.time_base = sample;
    m_predictedPts = frame.pts + frame.nb_samples;
}

bool SoundHooks::SourceChanged(const AVFrame& frame) const {
    return frame.sample_rate != m_sourceRate || frame.format != m_sourceFormat ||
           av_channel_layout_compare(&frame.ch_layout, &m_sourceLayout) != 0;
}

bool SoundHooks::DescribeGraph(const AVFrame& frame, std::string& source, std::string& chain, std::string& error) {
    const AudioSettings& audio = m_settings.audio;
    source = Format("sample_rate=%d:sample_fmt=%s:channel_layout=%s:time_base=%d/%d", frame.sample_rate,
                    av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame.format)),
                    LayoutText(frame.ch_layout).c_str(), frame.time_base.num, frame.time_base.den);
    if (!m_fixed) {
        // What the encoder takes: rate, channels and sample format, as near the source as it goes.
        ChooseChannelLayout(m_codec, frame.ch_layout, audio.channels, m_outputLayout);
        m_outputRate = ChooseSampleRate(m_codec, audio.sampleRate > 0 ? audio.sampleRate : frame.sample_rate,
                                        audio.sampleRate > 0);
        m_outputFormat = ChooseSampleFormat(m_codec, static_cast<AVSampleFormat>(frame.format));
        m_fixed = true;
    }

    chain.clear();
    auto add = [&chain](const std::string& filter) { chain += (chain.empty() ? "" : ",") + filter; };
    std::string trim;
    if (m_settings.start > 0) trim = Format("start=%.6f", m_timeline.start);
    if (m_timeline.end >= 0) trim += Format("%send=%.6f", trim.empty() ? "" : ":", m_timeline.end);
    if (!trim.empty()) add("atrim=" + trim);
    add(Format("asetpts=PTS-%.6f/TB", m_timeline.origin));
    // Resampling keeps the sound in step with its timestamps: a gap is filled with silence, an
    // overlap is cut, small jitter is ignored. A later graph continues where the last one ended.
    std::string resample = Format("aresample=%d:async=%d", m_outputRate, audio.async > 0 ? audio.async : 1);
    // (The resampler counts that first time in samples of its input.)
    if (m_nextFilteredPts != AV_NOPTS_VALUE)
        resample += Format(":first_pts=%" PRId64, av_rescale(m_nextFilteredPts, frame.sample_rate, m_outputRate));
    else if (m_settings.startTogether)
        resample += ":first_pts=0";  // silence up to the sound's own start
    add(resample);
    add(Format("aformat=sample_fmts=%s:sample_rates=%d:channel_layouts=%s", av_get_sample_fmt_name(m_outputFormat),
               m_outputRate, LayoutText(m_outputLayout).c_str()));
    (void)error;

    m_sourceRate = frame.sample_rate;
    m_sourceFormat = frame.format;
    av_channel_layout_uninit(&m_sourceLayout);
    av_channel_layout_copy(&m_sourceLayout, &frame.ch_layout);
    return true;
}

bool SoundHooks::OpenEncoder(const AVFrame& source, const FilterChain& filters, CodecContextPtr& encoder,
                             std::string& error) {
    encoder.reset(avcodec_alloc_context3(m_codec));
    if (!encoder) {
        error = "out of memory";
        return false;
    }
    AVCodecContext* context = encoder.get();
    context->sample_rate = m_outputRate;
    context->sample_fmt = m_outputFormat;
    av_channel_layout_copy(&context->ch_layout, &m_outputLayout);
    context->time_base = AVRational{1, m_outputRate};
    if (!ConfigureAudioEncoder(context, m_settings, error)) return false;
    const int result = avcodec_open2(context, m_codec, nullptr);
    if (result < 0) {
        error = Format("cannot start the %s encoder for %d Hz %s sound: %s", m_codec->name, m_outputRate,
                       LayoutText(m_outputLayout).c_str(), ErrorText(result).c_str());
        return false;
    }
    return true;
}

void SoundHooks::GraphBuilt(const AVFrame& source, FilterChain& filters, const AVCodecContext& encoder) {
    // Frames of the encoder's size where it needs them (the last may be shorter; the library
    // pads it where the encoder needs that): most are cut to size by the graph, the rest by
    // the encoding thread.
    if (!(m_codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && encoder.frame_size > 0)
        av_buffersink_set_frame_size(filters.Sink(), encoder.frame_size);
}

void SoundHooks::Filtered(const AVFrame& frame) {
    if (frame.pts != AV_NOPTS_VALUE) m_nextFilteredPts = frame.pts + frame.nb_samples;
}

FramePtr SoundHooks::TakeSamples(int samples, const AVCodecContext& encoder) {
    FramePtr frame = NewFrame();
    if (!frame || av_frame_copy_props(frame.get(), m_shape.get()) < 0) return nullptr;
    frame->format = m_shape->format;
    frame->sample_rate = m_shape->sample_rate;
    frame->nb_samples = samples;
    if (av_channel_layout_copy(&frame->ch_layout, &m_shape->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0 ||
        av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(frame->extended_data), samples) != samples)
        return nullptr;
    frame->pts = m_nextEncoderPts;
    frame->time_base = encoder.time_base;
    m_nextEncoderPts += samples;
    return frame;
}

void SoundHooks::Retime(FramePtr frame, const AVCodecContext& encoder, std::vector<FramePtr>& out) {
    const bool ending = !frame;
    // The encoder gets samples that follow each other without a gap: the graphs have already
    // put every sample in its place, so only the first frame's time counts.
    if (frame && m_nextEncoderPts == AV_NOPTS_VALUE)
        m_nextEncoderPts =
            frame->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(frame->pts, frame->time_base, encoder.time_base);
    const int frameSize =
        (m_codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || encoder.frame_size <= 0 ? 0 : encoder.frame_size;
    if (!frameSize || (frame && frame->nb_samples == frameSize && (!m_fifo || av_audio_fifo_size(m_fifo) == 0))) {
        if (!frame) return;
        frame->pts = m_nextEncoderPts;
        frame->time_base = encoder.time_base;
        m_nextEncoderPts += frame->nb_samples;
        out.push_back(std::move(frame));
        return;
    }
    if (frame) {
        if (!m_fifo)
            m_fifo = av_audio_fifo_alloc(static_cast<AVSampleFormat>(frame->format), frame->ch_layout.nb_channels,
                                         frameSize);
        if (!m_fifo ||
            av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(frame->extended_data), frame->nb_samples) < 0)
            return;
        m_shape = std::move(frame);
    }
    while (m_fifo && av_audio_fifo_size(m_fifo) >= frameSize)
        if (FramePtr each = TakeSamples(frameSize, encoder)) out.push_back(std::move(each));
    if (ending && m_fifo && m_shape && av_audio_fifo_size(m_fifo) > 0)
        if (FramePtr last = TakeSamples(av_audio_fifo_size(m_fifo), encoder)) out.push_back(std::move(last));
}

}  // namespace vemto
