#include "vemto/InputFile.h"

#include "base/TimeUnits.h"
#include "dvd/IfoInput.h"
#include "kestrel/Kestrel.h"
#include "vemto/LocalInput.h"
#include "vemto/Protocol.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace vemto {

namespace {

// The media libraries' own time unit is the microsecond; the conversions of base/ hold for it.
static_assert(AV_TIME_BASE == kMicrosecondsPerSecond);

/// Seconds of a packet's presentation (or decoding) time on the absolute timeline; none when
/// the packet carries neither.
bool PacketSeconds(const AVPacket& packet, const AVStream& stream, double& seconds) {
    const int64_t timestamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (timestamp == AV_NOPTS_VALUE) return false;
    seconds = timestamp * av_q2d(stream.time_base);
    return true;
}

/// Demuxers that read one bare coded picture stream, as an encoder's own command line writes it:
/// the stream has no container around it and so no times.
bool BareElementaryStream(const AVInputFormat* format) {
    if (!format) return false;
    static const char* const kNames[] = {"h264",  "hevc", "vvc",  "mpegvideo", "m4v",  "cavsvideo",
                                         "avs2",  "avs3", "vc1",  "dirac",     "h261", "h263"};
    for (const char* name : kNames)
        if (std::strcmp(format->name, name) == 0) return true;
    return false;
}

/// The rate pictures without times are counted at when neither the user nor the stream gives one.
constexpr AVRational kUntimedRate{25, 1};

}  // namespace

InputFile::~InputFile() {
    if (!m_dvd) return;
    AVFormatContext* context = m_context.release();
    CloseIfoTitle(&context);
}

bool InputFile::OpenDvdTitle(const std::string& path, bool wantVideo, bool wantAudio, std::string& error) {
    m_wantAudio = wantAudio;
    IfoParameters parameters;
    if (!AuthoredIfoParameters(path, parameters, error)) {
        error = "cannot open input \"" + path + "\": " + error;
        return false;
    }
    if (!ChooseIfoTitle(path, m_dvdChain, m_dvdAngle, m_dvdTrack, parameters, error)) return false;
    if (!wantVideo) ifo_set_only_audio_pass();
    AVFormatContext* context = nullptr;
    if (!OpenIfoTitle(path, parameters, &context, error)) {
        error = "cannot open input \"" + path + "\": " + error;
        return false;
    }
    m_context.reset(context);
    m_dvd = true;
    m_videoStream = wantVideo ? 0 : -1;
    // A title without a sound track has no sound to convert: the output is picture only, and
    // the log says why.
    m_audioStream = wantAudio && DVDifo_info.audio_count > 0 ? 1 : -1;
    if (wantAudio && m_audioStream < 0)
        Protocol::Warning("the DVD title set has no sound track: the output has pictures only");
    return true;
}

int InputFile::ReadPacket(AVPacket* packet) {
    if (!m_dvd) return av_read_frame(m_context.get(), packet);
    const int result = ifo_read_packet(m_context.get(), packet);
    if (result >= 0) return 0;
    if (result == -2) return AVERROR(ENOMEM);
    // The end of the title; said when something stopped it early.
    const std::string reason = IfoLastError();
    if (!reason.empty()) Protocol::Warning("the DVD title could not be read to its end: " + reason);
    return AVERROR_EOF;
}

bool InputFile::Open(const std::string& path, bool wantVideo, bool wantAudio, bool wantSubtitles, std::string& error) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        error =
            "cannot open input \"" + path + "\": " + std::string(errno == ENOENT ? "no such file" : strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "cannot open input \"" + path + "\": not a regular file";
        return false;
    }
    if (IsDvdInformationFile(path)) return OpenDvdTitle(path, wantVideo, wantAudio, error);
    // The input is a local file, whatever its name looks like, and reads nothing but itself.
    AVFormatContext* context = nullptr;
    std::string refusedFormat;
    int result = OpenLocalInput(&context, path, refusedFormat);
    if (result == kInputRefused) {
        error = "cannot open input \"" + path + "\": it is a playlist or list of other files (format '" +
                refusedFormat + "'), not a media file; only the media files themselves can be converted";
        return false;
    }
    if (result < 0) {
        error = "cannot open input \"" + path + "\": " +
                (result == AVERROR_INVALIDDATA ? std::string("not a media file the converter can read")
                                               : ErrorText(result));
        return false;
    }
    m_context.reset(context);
    m_wantAudio = wantAudio;
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const AVMediaType type = context->streams[index]->codecpar->codec_type;
        if (!(type == AVMEDIA_TYPE_VIDEO && wantVideo) && !(type == AVMEDIA_TYPE_AUDIO && wantAudio) &&
            !(type == AVMEDIA_TYPE_SUBTITLE && wantSubtitles))
            context->streams[index]->discard = AVDISCARD_ALL;
    }
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) Protocol::Warning("could not read all stream parameters of the input: " + ErrorText(result));

    // The track flagged default is the one players start with (a film's second sound track
    // may be the original language, flagged); without a flag, the first.
    bool videoDefault = false;
    bool audioDefault = false;
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const AVStream* stream = context->streams[index];
        const AVCodecParameters* parameters = stream->codecpar;
        if (stream->discard == AVDISCARD_ALL || parameters->codec_id == AV_CODEC_ID_NONE) continue;
        const bool flagged = stream->disposition & AV_DISPOSITION_DEFAULT;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            (m_videoStream < 0 || (flagged && !videoDefault))) {
            m_videoStream = static_cast<int>(index);
            videoDefault = flagged;
        }
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && (m_audioStream < 0 || (flagged && !audioDefault))) {
            m_audioStream = static_cast<int>(index);
            audioDefault = flagged;
        }
    }
    return true;
}

bool InputFile::PicturesUntimed() const {
    return !m_dvd && m_context && m_videoStream >= 0 && BareElementaryStream(m_context->iformat);
}

UprightTurn InputFile::VideoUpright() const {
    if (m_videoStream < 0 || m_dvd) return UprightTurn{};
    return StreamUprightTurn(m_context->streams[m_videoStream]);
}

bool InputFile::ChooseTracks(int audioTrack, int subtitleTrack, std::string& error) {
    // The n-th stream of a kind, counting every track of that kind as the probe lists them;
    // false with the message when there are fewer.
    auto nth = [this, &error](AVMediaType type, int number, const char* kind, int& chosen) {
        int count = 0;
        for (unsigned index = 0; index < m_context->nb_streams; ++index) {
            if (m_context->streams[index]->codecpar->codec_type != type) continue;
            if (++count == number) chosen = static_cast<int>(index);
        }
        if (number <= count) return true;
        error = "the input has " + (count == 0 ? std::string("no") : std::to_string(count)) + " " + kind +
                (count == 1 ? " track" : " tracks") + "; track " + std::to_string(number) + " was asked for";
        return false;
    };
    // A title set's sound track is chosen when its title is opened; asked for without sound
    // (-an), the number does not matter.
    if (audioTrack > 0 && !m_dvd && m_wantAudio && !nth(AVMEDIA_TYPE_AUDIO, audioTrack, "sound", m_audioStream))
        return false;
    if (subtitleTrack > 0 && !nth(AVMEDIA_TYPE_SUBTITLE, subtitleTrack, "subtitle", m_subtitleStream)) return false;
    if (m_subtitleStream >= 0 && m_context->streams[m_subtitleStream]->codecpar->codec_id == AV_CODEC_ID_NONE) {
        error = "subtitle track " + std::to_string(subtitleTrack) + " is in a format the converter does not know";
        return false;
    }
    // Only the chosen subtitle track is read.
    for (unsigned index = 0; index < m_context->nb_streams; ++index)
        if (m_context->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
            m_context->streams[index]->discard =
                static_cast<int>(index) == m_subtitleStream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return true;
}

double InputFile::StartTime() const {
    if (!m_context) return 0;
    // Pictures counted from 0 (see PicturesUntimed): whatever the demuxer guessed does not count.
    if (PicturesUntimed()) return 0;
    // The earliest start among the converted streams; a stream that is not converted (subtitles,
    // data) does not delay the others.
    int64_t earliest = AV_NOPTS_VALUE;
    for (int index : {m_videoStream, m_audioStream}) {
        if (index < 0) continue;
        const AVStream* stream = m_context->streams[index];
        if (stream->start_time == AV_NOPTS_VALUE) continue;
        const int64_t start = av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
        if (earliest == AV_NOPTS_VALUE || start < earliest) earliest = start;
    }
    if (earliest == AV_NOPTS_VALUE) earliest = m_context->start_time;
    return earliest != AV_NOPTS_VALUE ? SecondsFromMicroseconds(earliest) : 0;
}

double InputFile::Duration() const {
    // A bare stream's length is only guessed from its bit rate.
    if (PicturesUntimed()) return 0;
    return m_context && m_context->duration > 0 ? SecondsFromMicroseconds(m_context->duration) : 0;
}

AVRational InputFile::VideoFrameRate() const {
    if (m_videoStream < 0) return AVRational{0, 1};
    const bool untimed = PicturesUntimed();
    if (untimed && m_pictureRate.num > 0 && m_pictureRate.den > 0) return m_pictureRate;
    AVStream* stream = m_context->streams[m_videoStream];
    const AVRational rate = av_guess_frame_rate(m_context.get(), stream, nullptr);
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) < 1000) return rate;
    return untimed ? kUntimedRate : AVRational{0, 1};
}

bool InputFile::Jump(double seconds) {
    const int64_t target = MicrosecondsFromSeconds(seconds);
    if (m_dvd) return ifo_read_seek(m_context.get(), -1, target) == 0;
    return avformat_seek_file(m_context.get(), -1, INT64_MIN, target, target, 0) >= 0;
}

bool InputFile::KeyFrameFirst(double seconds) {
    // Bounded: a picture stream without key frames marked must not make this read the whole file.
    constexpr int kPacketLimit = 5000;
    const AVStream* stream = m_context->streams[m_videoStream];
    PacketPtr packet = NewPacket();
    for (int count = 0; count < kPacketLimit; ++count) {
        av_packet_unref(packet.get());
        if (ReadPacket(packet.get()) < 0) return false;
        if (packet->stream_index != m_videoStream) continue;
        double time = 0;
        const bool timed = PacketSeconds(*packet, *stream, time);
        if (packet->flags & AV_PKT_FLAG_KEY) return !timed || time <= seconds + 0.001;
        if (timed && time > seconds) return false;
    }
    return false;
}

void InputFile::SeekTo(double seconds, bool withPicture) {
    // Untimed pictures get their times only when decoded: the start point is reached by
    // decoding from the beginning, where the input still is.
    if (PicturesUntimed()) return;
    const double beginning = StartTime();
    // Sound decoders need what comes before their first sample: Vorbis gives nothing for the
    // first packet it is handed, AAC and Opus have their own lead-in. Reading begins this much
    // before the start point, so that the sound is there from the start point on.
    const double soundLeadIn = m_audioStream >= 0 ? 0.5 : 0;
    for (double back = 0;; back = back == 0 ? 1 : back * 2) {
        const double at = seconds - soundLeadIn - back;
        if (at <= beginning) break;
        if (!Jump(at)) break;
        if (!withPicture || m_videoStream < 0) return;
        const bool found = KeyFrameFirst(seconds);
        // The same jump lands in the same place again.
        if (!Jump(at)) break;
        if (found) return;
    }
    // From the beginning. A transport or program stream begins where its bytes do: its
    // beginning's time would find the first packet stored with that time, and where decoding
    // order differs from display order (B-frames) the first key frame is stored before that
    // packet, its decoding time earlier than the first picture shown. Other formats by time,
    // else by position.
    AVFormatContext* context = m_context.get();
    const bool byPosition = !m_dvd && context->iformat && (context->iformat->flags & AVFMT_TS_DISCONT);
    if (byPosition && av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE) >= 0) return;
    if (!Jump(beginning) && (m_dvd || av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE) < 0))
        Protocol::Warning("could not move back in the input to find the start point");
}

void InputFile::Demux(BoundedQueue<PacketPtr>* videoQueue, BoundedQueue<PacketPtr>* audioQueue, double stopSeconds,
                      bool realTime, const std::atomic<bool>& abort, const std::atomic<bool>& finish) {
    AVFormatContext* context = m_context.get();
    // Packets of untimed pictures carry no times (or the demuxer's guesses): the end of the range
    // is seen only once they are decoded and counted, which ends the reading as well.
    if (PicturesUntimed()) stopSeconds = -1;
    bool videoPast = !videoQueue;
    bool audioPast = !audioQueue;
    // A little beyond the stop time, for pictures that are shown later than they are stored.
    const double margin = 3.0;
    const auto wallStart = std::chrono::steady_clock::now();
    double firstSeconds = -1;
    int errors = 0;

    // Bridging jumps in the timeline: every packet is moved by `offset` (microseconds); when a
    // stream's packet lands far from where that stream's last packet ended (or runs backwards),
    // the offset changes so that it lands there instead. The offset is shared, so the other
    // stream follows without a jump of its own.
    const bool mayJump = context->iformat && (context->iformat->flags & AVFMT_TS_DISCONT);
    constexpr int64_t kJumpLimit = 10 * kMicrosecondsPerSecond;  // further than this is a jump
    constexpr int64_t kBackLimit = kMicrosecondsPerSecond / 10;  // running back further is a jump
    int64_t offset = 0;
    struct Clock {
        int64_t last = AV_NOPTS_VALUE;  ///< the last packet's decoding time (microseconds)
        int64_t next = AV_NOPTS_VALUE;  ///< where the next packet is expected
    };
    Clock clocks[2];

    while (!abort && !finish && !(videoPast && audioPast)) {
        PacketPtr packet = NewPacket();
        const int result = ReadPacket(packet.get());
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
        if (index == m_subtitleStream && m_subtitleSink) {
            // Subtitles follow the bridged timeline without moving it: they are too sparse to
            // tell a jump.
            if (mayJump && offset) {
                const int64_t shift = av_rescale_q(offset, AV_TIME_BASE_Q, context->streams[index]->time_base);
                if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
                if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
            }
            m_subtitleSink(packet.get());
            continue;
        }
        BoundedQueue<PacketPtr>* queue = index == m_videoStream   ? videoQueue
                                         : index == m_audioStream ? audioQueue
                                                                  : nullptr;
        if (!queue) continue;
        const AVRational timeBase = context->streams[index]->time_base;
        if (mayJump) {
            Clock& clock = clocks[index == m_videoStream ? 0 : 1];
            if (offset) {
                const int64_t shift = av_rescale_q(offset, AV_TIME_BASE_Q, timeBase);
                if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
                if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
            }
            const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (stamp != AV_NOPTS_VALUE) {
                int64_t time = av_rescale_q(stamp, timeBase, AV_TIME_BASE_Q);
                if (clock.next != AV_NOPTS_VALUE) {
                    const int64_t delta = time - clock.next;
                    if (delta > kJumpLimit || delta < -kJumpLimit || time + kBackLimit < clock.last) {
                        offset -= delta;
                        const int64_t shift = av_rescale_q(delta, AV_TIME_BASE_Q, timeBase);
                        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
                        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
                        time -= delta;
                    }
                }
                clock.last = time;
                clock.next =
                    time + (packet->duration > 0 ? av_rescale_q(packet->duration, timeBase, AV_TIME_BASE_Q) : 0);
            }
        }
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
    if (m_subtitleSink) m_subtitleSink(nullptr);
}

}  // namespace vemto
