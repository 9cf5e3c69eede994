#include "vemto/StreamStage.h"

#include "vemto/Decoding.h"
#include "vemto/PictureHooks.h"
#include "vemto/Protocol.h"
#include "vemto/SoundHooks.h"

extern "C" {
#include <libavfilter/buffersink.h>
}

namespace vemto {

namespace {

/// Queue lengths: pictures are large and few, sound frames small and many.
size_t PacketQueueLength(AVMediaType type) { return type == AVMEDIA_TYPE_VIDEO ? 64 : 256; }
size_t FrameQueueLength(AVMediaType type) { return type == AVMEDIA_TYPE_VIDEO ? 4 : 32; }

/// The encoder asked for, or the output format's usual one.
const AVCodec* ChooseEncoder(const Settings& settings, AVMediaType type, std::string& error) {
    const AVCodec* codec = type == AVMEDIA_TYPE_VIDEO ? settings.video.encoder : settings.audio.encoder;
    if (codec) return codec;
    const AVCodecID id = av_guess_codec(settings.format, nullptr, settings.output.c_str(), nullptr, type);
    codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
    if (!codec)
        error = std::string("the output format '") + settings.format->name + "' has no " +
                (type == AVMEDIA_TYPE_VIDEO ? "picture" : "sound") + " encoder; give one";
    return codec;
}

}  // namespace

StreamStage::StreamStage(AVMediaType type, const Settings& settings, InputFile& input, OutputFile& output,
                         Pipeline& pipeline, const Timeline& timeline)
    : m_type(type),
      m_settings(settings),
      m_input(input),
      m_output(output),
      m_pipeline(pipeline),
      m_timeline(timeline),
      m_streamIndex(type == AVMEDIA_TYPE_VIDEO ? input.VideoStream() : input.AudioStream()),
      m_packets(PacketQueueLength(type)),
      m_decoded(FrameQueueLength(type)),
      m_filtered(FrameQueueLength(type)) {
    m_pipeline.OnAbort([this] { AbortQueues(); });
    // A stop drops what waits in the queues: converting it would take as long as it took to
    // read, and the user wants the conversion to end now.
    m_pipeline.OnStop([this] {
        m_packets.Drop();
        m_decoded.Drop();
        m_filtered.Drop();
    });
}

StreamStage::~StreamStage() {
    AbortQueues();
    Join();
}

void StreamStage::AbortQueues() {
    m_packets.Abort();
    m_decoded.Abort();
    m_filtered.Abort();
}

bool StreamStage::Prepare(std::string& error) {
    const AVCodec* codec = ChooseEncoder(m_settings, m_type, error);
    if (!codec) return false;
    const AVStream* stream = m_input.Context()->streams[m_streamIndex];
    if (m_type == AVMEDIA_TYPE_VIDEO) {
        const PictureSource source{m_input.VideoUpright(), m_input.PicturesUntimed()};
        m_hooks = std::make_unique<PictureHooks>(m_settings, m_timeline, codec, m_input.VideoFrameRate(), source);
    } else {
        m_hooks = std::make_unique<SoundHooks>(m_settings, m_timeline, codec);
    }
    m_decoder = OpenDecoder(stream, m_settings, error);
    if (!m_decoder) return false;
    m_slot = m_output.AddSlot();
    return true;
}

void StreamStage::Start() {
    m_decodeThread = std::thread(&StreamStage::DecodeThread, this);
    m_filterThread = std::thread(&StreamStage::FilterThread, this);
    m_encodeThread = std::thread(&StreamStage::EncodeThread, this);
}

void StreamStage::Join() {
    for (std::thread* thread : {&m_decodeThread, &m_filterThread, &m_encodeThread})
        if (thread->joinable()) thread->join();
}

void StreamStage::DecodeThread() {
    DecodeAll(
        m_decoder.get(), m_packets,
        [this](FramePtr frame) {
            ++m_framesDecoded;
            m_hooks->Decoded(*frame);
            return m_decoded.Push(std::move(frame));
        },
        m_pipeline, m_hooks->What());
    m_decoded.Close();
}

bool StreamStage::BuildGraph(const AVFrame& frame, std::string& error) {
    std::string source, chain;
    if (!m_hooks->DescribeGraph(frame, source, chain, error)) return false;
    if (!m_filters.Build(m_type == AVMEDIA_TYPE_VIDEO, source, chain, m_settings.threads, error)) return false;
    if (!m_encoder && !m_hooks->OpenEncoder(frame, m_filters, m_encoder, error)) return false;
    m_hooks->GraphBuilt(frame, m_filters, *m_encoder);
    return true;
}

bool StreamStage::DrainGraph(bool& ended) {
    const AVRational timeBase = av_buffersink_get_time_base(m_filters.Sink());
    for (;;) {
        FramePtr filtered = NewFrame();
        const int got = m_filters.Pull(filtered.get());
        if (got == 0) return true;
        if (got < 0) {
            ended = true;
            return true;
        }
        filtered->time_base = timeBase;
        m_hooks->Filtered(*filtered);
        if (!m_filtered.Push(std::move(filtered))) return false;
    }
}

void StreamStage::FilterThread() {
    FramePtr frame;
    std::string error;
    bool ended = false;  // the current graph has put out its last frame (its range is complete)
    bool wanted = true;  // the encoder still takes frames
    while (wanted && m_decoded.Pop(frame)) {
        if (!m_filters.Built() || m_hooks->SourceChanged(*frame)) {
            if (m_filters.Built()) {
                // What the old graph holds goes out before the new one takes over.
                if (!ended) {
                    m_filters.Push(nullptr, error);
                    wanted = DrainGraph(ended);
                    if (!wanted) break;
                }
                ended = false;
            }
            if (!BuildGraph(*frame, error)) {
                m_pipeline.Fail(error);
                break;
            }
        }
        if (ended) continue;  // past the end of the range: the rest is only read to its end
        if (m_burner && frame->pts != AV_NOPTS_VALUE) {
            // The decoder may still hold the picture for reference: drawing needs a copy of its own.
            const int writable = av_frame_make_writable(frame.get());
            if (writable < 0) {
                m_pipeline.Fail("cannot draw the subtitles: " + ErrorText(writable));
                break;
            }
            m_burner->DrawOnto(*frame, frame->pts * av_q2d(frame->time_base));
        }
        if (!m_filters.Push(frame.get(), error)) {
            m_pipeline.Fail(error);
            break;
        }
        wanted = DrainGraph(ended);
        // Once the range is complete nothing more is needed from the input.
        if (ended && m_timeline.end >= 0) break;
    }
    if (wanted && !ended && m_filters.Built() && !m_pipeline.Failed() && !m_pipeline.Stopping()) {
        m_filters.Push(nullptr, error);
        DrainGraph(ended);
    }
    m_decoded.Close();
    m_filtered.Close();
}

bool StreamStage::Encode(AVFrame* frame) {
    AVCodecContext* encoder = m_encoder.get();
    int result = avcodec_send_frame(encoder, frame);
    if (result < 0 && result != AVERROR_EOF) {
        m_pipeline.Fail(std::string("encoding the ") + m_hooks->What() + " failed: " + ErrorText(result));
        return false;
    }
    for (;;) {
        // After a stop, the encoder's time is limited: what it has not given back by then is
        // dropped.
        if (m_pipeline.FlushTimeUp()) {
            m_cutReached = true;
            return true;
        }
        PacketPtr packet = NewPacket();
        result = avcodec_receive_packet(encoder, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            m_pipeline.Fail(std::string("encoding the ") + m_hooks->What() + " failed: " + ErrorText(result));
            return false;
        }
        packet->time_base = encoder->time_base;
        if (m_pipeline.Stopping() && PastStopCut(*packet)) {
            // Packets come in decoding order: everything after the first one past the cut is
            // dropped too, so that no kept picture refers to one that is not kept.
            m_cutReached = true;
            return true;
        }
        m_hooks->Encoded(*encoder, *packet);
        if (!m_output.Send(m_slot, std::move(packet))) return false;
    }
}

bool StreamStage::PastStopCut(const AVPacket& packet) const {
    const int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (stamp == AV_NOPTS_VALUE) return false;
    return stamp * av_q2d(packet.time_base) + m_hooks->StartShift() > m_pipeline.CutSeconds();
}

void StreamStage::EncodeThread() {
    const int64_t maxFrames = m_type == AVMEDIA_TYPE_VIDEO ? m_settings.video.maxFrames : m_settings.audio.maxFrames;
    bool announced = false;
    bool enough = false;
    std::vector<FramePtr> ready;
    auto encodeReady = [&]() {
        for (FramePtr& each : ready) {
            if (m_cutReached) break;
            if (maxFrames >= 0 && m_framesEncoded >= maxFrames) {
                enough = true;
                break;
            }
            // Frames reach the encoder timed in its time base; sound lasts its samples, a picture
            // its duration.
            const int64_t length = each->nb_samples > 0 ? each->nb_samples : std::max<int64_t>(each->pkt_duration, 0);
            const double end = (each->pts + length) * av_q2d(m_encoder->time_base) + m_hooks->StartShift();
            if (!Encode(each.get())) return false;
            ++m_framesEncoded;
            if (end > m_convertedEnd) m_convertedEnd = end;
        }
        ready.clear();
        return true;
    };
    FramePtr frame;
    while (!enough && !m_cutReached && m_filtered.Pop(frame)) {
        m_hooks->Retime(std::move(frame), *m_encoder, ready);
        if (!announced) {
            m_output.Ready(m_slot, m_encoder.get(), m_hooks->ConstantRate(), m_hooks->StartShift());
            announced = true;
        }
        if (!encodeReady()) return;
    }
    // Enough frames, or the end: whatever runs before this stage may stop.
    m_filtered.Close();
    if (m_pipeline.Failed()) return;
    if (announced && !enough) {
        m_hooks->Retime(nullptr, *m_encoder, ready);
        if (!encodeReady()) return;
    }
    if (m_framesEncoded == 0) {
        // A frame that reached the filters was counted before it was queued.
        m_output.Empty(m_slot,
                       m_framesDecoded == 0
                           ? std::string("no ") + m_hooks->What() + " of the input could be decoded"
                           : std::string("the input's ") + m_hooks->What() + " has nothing in the part to convert");
        return;
    }
    if (!m_cutReached && !Encode(nullptr)) return;
    std::string error;
    if (!m_hooks->Finish(*m_encoder, error)) {
        m_pipeline.Fail(error);
        return;
    }
    m_output.Finished(m_slot);
}

}  // namespace vemto
