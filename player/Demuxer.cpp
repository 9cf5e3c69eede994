#include "player/Demuxer.h"

#include "base/TimeUnits.h"
#include "dvd/IfoInput.h"
#include "player/PlaybackClock.h"
#include "vemto/LocalInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

/// The reader waits while the queues hold this much: enough to ride out a slow read.
constexpr int kMostAudioBytes = 81920;
constexpr int kMostVideoBytes = 1310720;
/// The furthest back, in seconds, the reader seeks before a place to find a key frame.
constexpr double kMostSeekBack = 16;

}  // namespace

Demuxer::Demuxer(std::string path) : m_path(path.substr(0, 1023)) {}

Demuxer::~Demuxer() { Close(); }

int Demuxer::Interrupted(void* demuxer) { return static_cast<Demuxer*>(demuxer)->m_abort.load() ? 1 : 0; }

bool Demuxer::Open(const IfoParameters& dvdParameters) {
    if (IsDvdInformationFile(m_path)) {
        std::string error;
        IfoParameters parameters = dvdParameters;
        if (!OpenIfoTitle(m_path, parameters, &m_input, error)) {
            std::fprintf(stderr, "%s: %s\n", m_path.c_str(), error.c_str());
            return false;
        }
        m_dvd = true;
    } else {
        m_input = avformat_alloc_context();
        if (!m_input) return false;
        m_input->interrupt_callback.callback = &Demuxer::Interrupted;
        m_input->interrupt_callback.opaque = this;
        std::string refused;
        if (vemto::OpenLocalInput(&m_input, m_path, refused) < 0) return false;  // the context is freed
        if (avformat_find_stream_info(m_input, nullptr) < 0) {
            std::fprintf(stderr, "%s: could not find codec parameters\n", m_path.c_str());
            avformat_close_input(&m_input);
            return false;
        }
        // The file's description on standard error (a DVD title's context has no format for
        // libavformat to describe).
        av_dump_format(m_input, 0, m_path.c_str(), 0);
    }
    m_duration = m_input->duration > 0 ? SecondsFromMicroseconds(m_input->duration) : 0.0;
    if (!m_dvd && m_input->start_time != AV_NOPTS_VALUE) m_startSeconds = SecondsFromMicroseconds(m_input->start_time);
    return true;
}

int Demuxer::FirstStream(AVMediaType type) const {
    for (unsigned index = 0; index < m_input->nb_streams; ++index) {
        const AVStream* stream = m_input->streams[index];
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        if (stream->codecpar->codec_type == type) return int(index);
    }
    return -1;
}

AVCodecContext* Demuxer::OpenDecoder(int index) const {
    if (index < 0 || index >= int(m_input->nb_streams)) return nullptr;
    const AVStream* stream = m_input->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = 0;  // as many as the decoder finds useful
    context->workaround_bugs = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

void Demuxer::Close() {
    if (m_dvd)
        CloseIfoTitle(&m_input);
    else if (m_input)
        avformat_close_input(&m_input);
}

void Demuxer::Abort() {
    m_abort = true;
    m_audioPackets.Abort();
    m_videoPackets.Abort();
}

int Demuxer::ReadPacket(AVPacket* packet) {
    if (!m_dvd) return av_read_frame(m_input, packet);
    const int result = ifo_read_packet(m_input, packet);
    m_dvdPosition = SecondsFromMilliseconds(ifo_get_cur_time());
    return result >= 0 ? 0 : AVERROR_EOF;
}

bool Demuxer::SeekInput(double seconds) {
    const int64_t target = MicrosecondsFromSeconds(seconds);
    if (m_dvd) return ifo_read_seek(m_input, -1, target) == 0;
    const int64_t start = m_input->start_time != AV_NOPTS_VALUE ? m_input->start_time : 0;
    return avformat_seek_file(m_input, -1, INT64_MIN, target + start, target + start, 0) >= 0;
}

void Demuxer::Seek(double seconds) {
    m_seekTo = seconds;
    m_seekBack = 0;
    m_seekPending = true;
}

bool Demuxer::RetryFurtherBack() {
    if (m_seekBack.load() >= kMostSeekBack || m_seekPending.load()) return false;
    m_seekBack = std::max(1.0, m_seekBack.load() * 2);
    m_seekPending = true;
    return true;
}

bool Demuxer::KeyFrameLanded(int serial, double at) {
    if (serial != m_dropSerial.load() || m_landedSerial.load() == serial) return false;
    m_landedSerial = serial;
    // After the place (and not at the file's very start, where no key frame lies before it):
    // the reader landed between key frames.
    const double until = m_dropUntil.load();
    return at > until + 0.05 && until - m_startSeconds.load() > 0.01 && RetryFurtherBack();
}

bool Demuxer::Run(int audioIndex, int videoIndex, const PlaybackClock& clock) {
    AVPacket* packet = av_packet_alloc();
    if (!packet) return false;
    bool readingPaused = false;
    while (!m_abort.load()) {
        const bool paused = clock.IsPaused();
        if (paused != readingPaused) {
            readingPaused = paused;
            if (!m_dvd) paused ? av_read_pause(m_input) : av_read_play(m_input);
        }
        if (m_seekPending.load()) {
            const double place = m_seekTo.load();
            if (!SeekInput(std::max(0.0, place - m_seekBack.load()))) {
                std::fprintf(stderr, "%s: error while seeking\n", m_path.c_str());
            } else {
                // The DVD reader lands on a cell's sector and times from there: no exact place.
                if (!m_dvd) {
                    m_dropUntil = m_startSeconds.load() + place;
                    m_dropSerial = m_serial.load() + 1;
                }
                const int serial = ++m_serial;
                if (audioIndex >= 0) m_audioPackets.FlushAndMark(serial);
                if (videoIndex >= 0) m_videoPackets.FlushAndMark(serial);
                m_atEnd = false;
            }
            m_seekPending = false;
        }
        // The end reached after a seek without a key frame: the place lies after the last one
        // the reader passed, so it seeks again from further back.
        if (m_atEnd.load() && videoIndex >= 0 && m_dropSerial.load() == m_serial.load() &&
            m_landedSerial.load() != m_serial.load() && m_videoPackets.Bytes() == 0 && RetryFurtherBack())
            continue;
        if (m_audioPackets.Bytes() > kMostAudioBytes || m_videoPackets.Bytes() > kMostVideoBytes || m_atEnd.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (ReadPacket(packet) < 0) {
            // The end (or an error): the last picture stays, position and length stay readable,
            // and a seek may start reading again.
            m_atEnd = true;
            if (videoIndex >= 0) m_videoPackets.PutEnd();
            continue;
        }
        if (packet->stream_index == audioIndex)
            m_audioPackets.Put(packet);
        else if (packet->stream_index == videoIndex)
            m_videoPackets.Put(packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return true;
}
