#include "tests/vemto/MediaTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace qmtest {

namespace {

/// Times that jump back further than this start a new stretch (a second file joined on).
constexpr double kJoinJump = 0.5;
/// A sample this loud (of full scale) is heard: the corpus tone has an eighth of full scale,
/// an encoder's lead-in is silence.
constexpr double kHeard = 0.05;

/// Sample `index` of `channel` as a fraction of full scale.
double SampleAt(const AVFrame* frame, int channel, int index) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    const uint8_t* data = planar ? frame->extended_data[channel] : frame->extended_data[0];
    const int at = planar ? index : index * channels + channel;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: return (data[at] - 128) / 128.0;
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(data)[at] / 32768.0;
    case AV_SAMPLE_FMT_S32: return reinterpret_cast<const int32_t*>(data)[at] / 2147483648.0;
    case AV_SAMPLE_FMT_S64: return reinterpret_cast<const int64_t*>(data)[at] / 9223372036854775808.0;
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(data)[at];
    case AV_SAMPLE_FMT_DBL: return reinterpret_cast<const double*>(data)[at];
    default: return 0;
    }
}

/// The first heard sample's index in the frame, or -1.
int FirstHeard(const AVFrame* frame) {
    for (int index = 0; index < frame->nb_samples; ++index)
        for (int channel = 0; channel < frame->ch_layout.nb_channels; ++channel)
            if (std::abs(SampleAt(frame, channel, index)) >= kHeard) return index;
    return -1;
}

std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", value);
    return text;
}

/// The name a muxer of this family gives the file, told apart by the brand or document type
/// that the family's demuxers share.
std::string ContainerName(const AVFormatContext* format, const std::string& path) {
    const std::string demuxer = format->iformat->name;
    if (demuxer.rfind("mov,", 0) == 0) {
        const AVDictionaryEntry* brand = av_dict_get(format->metadata, "major_brand", nullptr, 0);
        const std::string value = brand ? brand->value : "";
        if (value.rfind("M4V", 0) == 0 || value.rfind("M4A", 0) == 0 || value.rfind("M4B", 0) == 0) return "ipod";
        if (value.rfind("qt", 0) == 0) return "mov";
        if (value.rfind("3gp", 0) == 0) return "3gp";
        if (value.rfind("3g2", 0) == 0) return "3g2";
        return "mp4";
    }
    if (demuxer == "matroska,webm") {
        // The document type sits in the EBML header at the very start.
        std::ifstream file(path, std::ios::binary);
        std::string head(64, '\0');
        file.read(&head[0], static_cast<std::streamsize>(head.size()));
        return head.find("webm") != std::string::npos ? "webm" : "matroska";
    }
    return demuxer;
}

/// Containers whose clock counts whole milliseconds: two packets less than 1 ms apart (short
/// sound frames, or decoding times the demuxer derives from rounded presentation times) may
/// honestly carry the same time there, so only a time going backwards is a fault. Every other
/// container here counts finer (MP4/MOV in the track's own units, MPEG PS/TS in 90 kHz ticks,
/// AVI in frames or samples, Ogg in samples) and needs strictly rising decoding times.
bool CountsMilliseconds(const std::string& demuxer) {
    return demuxer == "matroska,webm" || demuxer == "flv" || demuxer == "asf";
}

struct Tracker {
    StreamTimeline* out = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* decoder = nullptr;
    bool isVideo = false;
    bool started = false;
    double lastTime = 0, stretchStart = 0, stretchEnd = 0, spacingSum = 0;
    int spacings = 0;
    int64_t lastDts = AV_NOPTS_VALUE;

    void Fault(const std::string& text) {
        if (out->orderFault.empty()) out->orderFault = text;
    }

    void OnPacket(const AVPacket* packet, bool equalAllowed) {
        if (packet->dts == AV_NOPTS_VALUE) return;
        if (lastDts != AV_NOPTS_VALUE && (packet->dts < lastDts || (packet->dts == lastDts && !equalAllowed))) {
            if (out->dtsInOrder) {
                Fault(std::string(isVideo ? "picture" : "sound") + " packet decoding time " +
                      Seconds(packet->dts * av_q2d(stream->time_base)) + " after " +
                      Seconds(lastDts * av_q2d(stream->time_base)));
            }
            out->dtsInOrder = false;
        }
        lastDts = packet->dts;
    }

    void OnFrame(const AVFrame* frame) {
        const double timeBase = av_q2d(stream->time_base);
        const int64_t stamp = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
        double duration = 0;
        if (isVideo) {
            if (frame->pkt_duration > 0)
                duration = frame->pkt_duration * timeBase;
            else if (spacings > 0)
                duration = spacingSum / spacings;
            else if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
                duration = 1 / av_q2d(stream->avg_frame_rate);
        } else if (frame->sample_rate > 0) {
            duration = double(frame->nb_samples) / frame->sample_rate;
        }
        // A frame without a time follows its predecessor.
        const double time = stamp != AV_NOPTS_VALUE ? stamp * timeBase : (started ? stretchEnd : 0);
        if (!started) {
            started = true;
            out->first = stretchStart = time;
            if (isVideo) {
                out->width = frame->width;
                out->height = frame->height;
            } else {
                out->sampleRate = frame->sample_rate;
                out->channels = frame->ch_layout.nb_channels;
            }
        } else {
            if (stamp != AV_NOPTS_VALUE && time <= lastTime) {
                if (out->framesInOrder) {
                    Fault(std::string(isVideo ? "picture" : "sound") + " frame at " + Seconds(time) + " after one at " +
                          Seconds(lastTime));
                }
                out->framesInOrder = false;
            }
            if (time < lastTime - kJoinJump) {
                out->length += stretchEnd - stretchStart;
                stretchStart = time;
            } else if (isVideo && time > lastTime) {
                spacingSum += time - lastTime;
                ++spacings;
            }
        }
        if (!isVideo && out->onset < 0 && frame->sample_rate > 0) {
            const int heard = FirstHeard(frame);
            if (heard >= 0) out->onset = time + double(heard) / frame->sample_rate;
        }
        lastTime = time;
        stretchEnd = time + duration;
        out->end = stretchEnd;
        ++out->frames;
    }

    void Finish() {
        if (!started) return;
        out->length += stretchEnd - stretchStart;
        out->frameInterval = spacings > 0 ? spacingSum / spacings : out->end - out->first;
    }
};

bool OpenDecoder(Tracker& tracker) {
    const AVCodec* codec = avcodec_find_decoder(tracker.stream->codecpar->codec_id);
    if (!codec) return false;
    tracker.decoder = avcodec_alloc_context3(codec);
    if (!tracker.decoder) return false;
    avcodec_parameters_to_context(tracker.decoder, tracker.stream->codecpar);
    // Decoders move frame times by the samples they skip only when they know the packets' clock.
    tracker.decoder->pkt_timebase = tracker.stream->time_base;
    if (avcodec_open2(tracker.decoder, codec, nullptr) < 0) {
        avcodec_free_context(&tracker.decoder);
        return false;
    }
    return true;
}

void Drain(Tracker& tracker, AVFrame* frame) {
    while (avcodec_receive_frame(tracker.decoder, frame) >= 0) {
        tracker.OnFrame(frame);
        av_frame_unref(frame);
    }
}

}  // namespace

double MediaTimeline::Extent() const {
    double latest = start;
    for (const StreamTimeline* stream : {&video, &audio})
        if (stream->present) latest = std::max(latest, stream->first + stream->length);
    return latest - start;
}

MediaTimeline MeasureTimeline(const std::string& path) {
    MediaTimeline timeline;
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return timeline;
    avformat_find_stream_info(format, nullptr);
    timeline.opened = true;
    timeline.container = ContainerName(format, path);
    const bool equalAllowed = CountsMilliseconds(format->iformat->name);

    // Of each kind the stream a player plays: the one flagged default, else the first. A file
    // with several sound tracks is converted from that one when no track is asked for.
    Tracker trackers[2];
    trackers[0].out = &timeline.video;
    trackers[0].isVideo = true;
    trackers[1].out = &timeline.audio;
    for (Tracker& tracker : trackers) {
        AVStream* first = nullptr;
        for (unsigned index = 0; index < format->nb_streams && !tracker.stream; ++index) {
            AVStream* stream = format->streams[index];
            if (stream->codecpar->codec_type != (tracker.isVideo ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO) ||
                (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                continue;
            if (!first) first = stream;
            if (stream->disposition & AV_DISPOSITION_DEFAULT) tracker.stream = stream;
        }
        if (!tracker.stream) tracker.stream = first;
    }
    if (AVStream* picture = trackers[0].stream) {
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(picture, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (matrix && size >= 9 * sizeof(int32_t)) {
            // The matrix turns counter-clockwise by the angle it gives; a turn that is not a
            // quarter one is rounded to the nearest.
            const double angle = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
            if (std::isfinite(angle)) timeline.video.rotation = ((static_cast<int>(std::lround(angle / 90)) % 4 + 4) % 4) * 90;
        }
    }
    for (Tracker& tracker : trackers) {
        if (!tracker.stream) continue;
        tracker.out->present = true;
        tracker.out->codec = avcodec_get_name(tracker.stream->codecpar->codec_id);
        OpenDecoder(tracker);
    }

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) >= 0) {
        for (Tracker& tracker : trackers) {
            if (!tracker.stream || packet->stream_index != tracker.stream->index) continue;
            tracker.OnPacket(packet, equalAllowed);
            if (tracker.decoder && avcodec_send_packet(tracker.decoder, packet) >= 0) Drain(tracker, frame);
        }
        av_packet_unref(packet);
    }
    for (Tracker& tracker : trackers) {
        if (tracker.decoder) {
            avcodec_send_packet(tracker.decoder, nullptr);
            Drain(tracker, frame);
            avcodec_free_context(&tracker.decoder);
        }
        tracker.Finish();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);

    bool any = false;
    for (const StreamTimeline* stream : {&timeline.video, &timeline.audio}) {
        if (!stream->present || stream->frames == 0) continue;
        timeline.start = any ? std::min(timeline.start, stream->first) : stream->first;
        any = true;
    }
    return timeline;
}

}  // namespace qmtest
