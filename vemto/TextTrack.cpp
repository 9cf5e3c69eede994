#include "vemto/TextTrack.h"

#include "vemto/Protocol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vemto {

namespace {

/// Cue times in the output, in milliseconds: every container that holds text counts in them
/// or finer.
constexpr AVRational kCueTimeBase{1, 1000};
/// The largest cue an encoder may write (a screenful of styled text is a few kilobytes).
constexpr int kCueBufferSize = 1024 * 1024;
/// Damaged cues are reported this often, then skipped in silence.
constexpr int kReportedFailures = 3;

int64_t Milliseconds(double seconds) { return llrint(seconds * 1000); }

bool IsText(AVCodecID codec) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    return descriptor && descriptor->type == AVMEDIA_TYPE_SUBTITLE && (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

}  // namespace

AVCodecID TextTrack::OutputCodec(const AVOutputFormat& format, AVCodecID source) {
    if (!IsText(source)) return AV_CODEC_ID_NONE;
    const std::string name = format.name;
    if (name == "mp4" || name == "mov" || name == "ipod" || name == "3gp" || name == "3g2" || name == "psp")
        return AV_CODEC_ID_MOV_TEXT;
    if (name == "webm") return AV_CODEC_ID_WEBVTT;
    // Matroska keeps every text format it has a name for as it is; the rest becomes ASS, which
    // keeps the styling the others carry.
    if (name == "matroska")
        return avformat_query_codec(&format, source, FF_COMPLIANCE_NORMAL) == 1 ? source : AV_CODEC_ID_ASS;
    return AV_CODEC_ID_NONE;
}

TextTrack::TextTrack(InputFile& input, OutputFile& output, const Timeline& timeline)
    : m_input(input), m_output(output), m_timeline(timeline) {}

TextTrack::~TextTrack() = default;

bool TextTrack::Prepare(const Settings& settings, std::string& error) {
    m_stream = m_input.Context()->streams[m_input.SubtitleStream()];
    const AVCodecParameters* source = m_stream->codecpar;
    const AVCodecID target = OutputCodec(*settings.format, source->codec_id);
    const std::string sourceName = avcodec_get_name(source->codec_id);
    if (target == source->codec_id) {
        // Copied as it is: the context only describes the track to the output.
        m_encoder.reset(avcodec_alloc_context3(nullptr));
        if (!m_encoder || avcodec_parameters_to_context(m_encoder.get(), source) < 0) {
            error = "out of memory";
            return false;
        }
    } else {
        const AVCodec* decoder = avcodec_find_decoder(source->codec_id);
        const AVCodec* encoder = avcodec_find_encoder(target);
        if (!decoder || !encoder) {
            error = "the subtitle track (" + sourceName + ") cannot be written as " + avcodec_get_name(target);
            return false;
        }
        m_decoder.reset(avcodec_alloc_context3(decoder));
        if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), source) < 0) {
            error = "out of memory";
            return false;
        }
        m_decoder->pkt_timebase = m_stream->time_base;
        int result = avcodec_open2(m_decoder.get(), decoder, nullptr);
        if (result < 0) {
            error = "cannot read the subtitle track (" + sourceName + "): " + ErrorText(result);
            return false;
        }
        m_encoder.reset(avcodec_alloc_context3(encoder));
        if (!m_encoder) {
            error = "out of memory";
            return false;
        }
        m_encoder->time_base = kCueTimeBase;
        // The encoders take their styles from the header the decoder made (the same for all
        // text decoders: an ASS script header).
        if (m_decoder->subtitle_header && m_decoder->subtitle_header_size > 0) {
            m_encoder->subtitle_header = static_cast<uint8_t*>(av_mallocz(m_decoder->subtitle_header_size + 1));
            if (!m_encoder->subtitle_header) {
                error = "out of memory";
                return false;
            }
            memcpy(m_encoder->subtitle_header, m_decoder->subtitle_header, m_decoder->subtitle_header_size);
            m_encoder->subtitle_header_size = m_decoder->subtitle_header_size;
        }
        const int video = m_input.VideoStream();
        if (video >= 0) {
            m_encoder->width = m_input.Context()->streams[video]->codecpar->width;
            m_encoder->height = m_input.Context()->streams[video]->codecpar->height;
        }
        result = avcodec_open2(m_encoder.get(), encoder, nullptr);
        if (result < 0) {
            error = "the subtitle track (" + sourceName + ") cannot be written as " + avcodec_get_name(target) + ": " +
                    ErrorText(result);
            return false;
        }
    }
    m_encoder->time_base = kCueTimeBase;
    m_slot = m_output.AddSlot();
    std::vector<std::pair<std::string, std::string>> tags;
    for (const char* key : {"language", "title"})
        if (const AVDictionaryEntry* entry = av_dict_get(m_stream->metadata, key, nullptr, 0))
            tags.emplace_back(key, entry->value);
    m_output.Label(m_slot, tags, AV_DISPOSITION_DEFAULT);
    return true;
}

void TextTrack::Start() { m_output.Ready(m_slot, m_encoder.get(), AVRational{0, 1}, 0); }

void TextTrack::Take(const AVPacket* packet) {
    if (m_ended) return;
    const double timeBase = av_q2d(m_stream->time_base);
    // A cue written without a length (a muxer's last sample) shows until the next cue, the last
    // one until the end of the input.
    if (m_pending) {
        int64_t next = AV_NOPTS_VALUE;
        if (packet) next = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const AVFormatContext* context = m_input.Context();
        if (next == AV_NOPTS_VALUE && !packet && context->duration > 0)
            next = av_rescale_q((context->start_time != AV_NOPTS_VALUE ? context->start_time : 0) + context->duration,
                                AV_TIME_BASE_Q, m_stream->time_base);
        const int64_t from = m_pending->pts != AV_NOPTS_VALUE ? m_pending->pts : m_pending->dts;
        if (next != AV_NOPTS_VALUE && next > from) m_pending->duration = next - from;
        PacketPtr pending = std::move(m_pending);
        Cue(*pending, timeBase);
    }
    if (!packet) {
        m_ended = true;
        m_output.Finished(m_slot);
        return;
    }
    if (packet->duration <= 0) {
        m_pending = NewPacket();
        if (m_pending && av_packet_ref(m_pending.get(), packet) < 0) m_pending.reset();
        return;
    }
    Cue(*packet, timeBase);
}

void TextTrack::Cue(const AVPacket& cue, double timeBase) {
    const AVPacket* packet = &cue;
    const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp == AV_NOPTS_VALUE) return;  // a cue without a time has no place
    const double start = stamp * timeBase;
    const double end = start + std::max<int64_t>(packet->duration, 0) * timeBase;
    if (!m_decoder) {
        // The MP4 family's empty samples clear the screen between cues; its muxer writes its own.
        const bool empty = m_stream->codecpar->codec_id == AV_CODEC_ID_MOV_TEXT && packet->size <= 2;
        if (!empty) Emit(start, end, packet, nullptr);
        return;
    }
    AVSubtitle subtitle{};
    int got = 0;
    const int result = avcodec_decode_subtitle2(m_decoder.get(), &subtitle, &got, const_cast<AVPacket*>(packet));
    if (result < 0) {
        if (++m_failures <= kReportedFailures)
            Protocol::Warning("a damaged subtitle was skipped: " + ErrorText(result));
        return;
    }
    if (got && subtitle.num_rects > 0) {
        // The decoder may say when the cue shows, relative to its packet.
        const bool timed =
            subtitle.end_display_time > subtitle.start_display_time && subtitle.end_display_time != UINT32_MAX;
        const double cueStart = start + subtitle.start_display_time / 1000.0;
        const double cueEnd = timed ? start + subtitle.end_display_time / 1000.0 : end;
        Emit(cueStart, cueEnd, nullptr, &subtitle);
    }
    if (got) avsubtitle_free(&subtitle);
}

void TextTrack::Emit(double start, double end, const AVPacket* packet, AVSubtitle* subtitle) {
    // A cue without a length shows at its start; it is kept when that lies in the range.
    const bool inRange = end > start ? end > m_timeline.start : start >= m_timeline.start;
    if (!inRange || (m_timeline.end >= 0 && start >= m_timeline.end)) return;
    const double from = std::max(start, m_timeline.start);
    const double to = m_timeline.end >= 0 ? std::min(std::max(end, from), m_timeline.end) : std::max(end, from);
    PacketPtr out = NewPacket();
    if (!out) return;
    if (packet) {
        if (av_packet_ref(out.get(), packet) < 0) return;
    } else {
        // The encoders want a cue that starts at its own time.
        subtitle->pts = av_rescale_q(Milliseconds(from - m_timeline.origin), kCueTimeBase, AV_TIME_BASE_Q);
        subtitle->start_display_time = 0;
        subtitle->end_display_time = static_cast<uint32_t>(Milliseconds(to - from));
        m_buffer.resize(kCueBufferSize);
        const int size = avcodec_encode_subtitle(m_encoder.get(), m_buffer.data(), kCueBufferSize, subtitle);
        if (size < 0) {
            if (++m_failures <= kReportedFailures)
                Protocol::Warning("a subtitle could not be written again: " + ErrorText(size));
            return;
        }
        if (av_new_packet(out.get(), size) < 0) return;
        memcpy(out->data, m_buffer.data(), size);
    }
    out->pts = out->dts = Milliseconds(from - m_timeline.origin);
    out->duration = Milliseconds(to - from);
    out->time_base = kCueTimeBase;
    out->stream_index = 0;
    out->flags |= AV_PKT_FLAG_KEY;
    m_output.Send(m_slot, std::move(out));
}

}  // namespace vemto
