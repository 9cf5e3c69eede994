#include "vemto/InputFile.h"

#include "vemto/LocalInput.h"
#include "vemto/Protocol.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace vemto {

namespace {

/// Seconds of a packet's presentation (or decoding) time on the absolute timeline; none when
/// the packet carries neither.
bool PacketSeconds(const AVPacket& packet, const AVStream& stream, double& seconds) {
    const int64_t timestamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (timestamp == AV_NOPTS_VALUE) return false;
    seconds = timestamp * av_q2d(stream.time_base);
    return true;
}

}  // namespace

bool InputFile::Open(const std::string& path, bool wantVideo, bool wantAudio, std::string& error) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        error = "cannot open input \"" + path + "\": " + std::string(errno == ENOENT ? "no such file" : strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "cannot open input \"" + path + "\": not a regular file";
        return false;
    }
    // The input is a local file, whatever its name looks like, and reads nothing but itself.
    AVFormatContext* context = nullptr;
    std::string refusedFormat;
    int result = OpenLocalInput(&context, path, refusedFormat);
    if (result == kInputRefused) {
        error = "cannot open input \"" + path + "\": it is a playlist or list of other files (format '" + refusedFormat +
                "'), not a media file; only the media files themselves can be converted";
        return false;
    }
    if (result < 0) {
        error = "cannot open input \"" + path + "\": " +
                (result == AVERROR_INVALIDDATA ? std::string("not a media file the converter can read") : ErrorText(result));
        return false;
    }
    m_context.reset(context);
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const AVMediaType type = context->streams[index]->codecpar->codec_type;
        if (!(type == AVMEDIA_TYPE_VIDEO && wantVideo) && !(type == AVMEDIA_TYPE_AUDIO && wantAudio))
            context->streams[index]->discard = AVDISCARD_ALL;
    }
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) Protocol::Warning("could not read all stream parameters of the input: " + ErrorText(result));

    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const AVStream* stream = context->streams[index];
        const AVCodecParameters* parameters = stream->codecpar;
        if (stream->discard == AVDISCARD_ALL) continue;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && m_videoStream < 0 &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && parameters->codec_id != AV_CODEC_ID_NONE)
            m_videoStream = static_cast<int>(index);
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && m_audioStream < 0 && parameters->codec_id != AV_CODEC_ID_NONE)
            m_audioStream = static_cast<int>(index);
    }
    return true;
}

double InputFile::StartTime() const {
    return m_context && m_context->start_time != AV_NOPTS_VALUE ? m_context->start_time / double(AV_TIME_BASE) : 0;
}

double InputFile::Duration() const {
    return m_context && m_context->duration > 0 ? m_context->duration / double(AV_TIME_BASE) : 0;
}

AVRational InputFile::VideoFrameRate() const {
    if (m_videoStream < 0) return AVRational{0, 1};
    const AVStream* stream = m_context->streams[m_videoStream];
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 && av_q2d(stream->avg_frame_rate) < 1000)
        return stream->avg_frame_rate;
    if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0 && av_q2d(stream->r_frame_rate) < 1000)
        return stream->r_frame_rate;
    return AVRational{0, 1};
}

void InputFile::SeekTo(double seconds) {
    const int64_t target = static_cast<int64_t>(seconds * AV_TIME_BASE);
    const int result = avformat_seek_file(m_context.get(), -1, INT64_MIN, target, target, 0);
    if (result < 0)
        Protocol::Warning("could not jump to the start time in the input, reading from the beginning: " + ErrorText(result));
}

void InputFile::Demux(BoundedQueue<PacketPtr>* videoQueue, BoundedQueue<PacketPtr>* audioQueue, double stopSeconds,
                      bool realTime, const std::atomic<bool>& abort) {
    AVFormatContext* context = m_context.get();
    bool videoPast = !videoQueue;
    bool audioPast = !audioQueue;
    // A little beyond the stop time, for pictures that are shown later than they are stored.
    const double margin = 3.0;
    const auto wallStart = std::chrono::steady_clock::now();
    double firstSeconds = -1;
    int errors = 0;
    while (!abort && !(videoPast && audioPast)) {
        PacketPtr packet = NewPacket();
        const int result = av_read_frame(context, packet.get());
        if (result == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (result < 0) {
            if (result != AVERROR_EOF && !(context->pb && avio_feof(context->pb))) {
                // One bad read is often followed by good ones in a damaged file.
                if (++errors <= 20) {
                    Protocol::Warning("error while reading the input: " + ErrorText(result));
                    continue;
                }
                Protocol::Warning("the input could not be read to its end: " + ErrorText(result));
            }
            break;
        }
        const int index = packet->stream_index;
        BoundedQueue<PacketPtr>* queue = index == m_videoStream ? videoQueue : index == m_audioStream ? audioQueue : nullptr;
        if (!queue) continue;
        bool& past = index == m_videoStream ? videoPast : audioPast;
        double seconds = 0;
        const bool timed = PacketSeconds(*packet, *context->streams[index], seconds);
        if (timed && stopSeconds >= 0 && seconds > stopSeconds + margin) {
            past = true;
            continue;
        }
        if (past) continue;
        if (realTime && timed) {
            if (firstSeconds < 0) firstSeconds = seconds;
            const auto due = wallStart + std::chrono::duration<double>(seconds - firstSeconds);
            std::this_thread::sleep_until(due);
        }
        if (!queue->Push(std::move(packet))) past = true;  // that stage has all it wants
    }
    if (videoQueue) videoQueue->Close();
    if (audioQueue) audioQueue->Close();
}

}  // namespace vemto
