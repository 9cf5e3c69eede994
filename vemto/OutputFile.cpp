#include "vemto/OutputFile.h"

#include "base/TimeUnits.h"
#include "vemto/LocalInput.h"
#include "vemto/OutputPath.h"
#include "vemto/Protocol.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace vemto {

namespace {

constexpr size_t kQueueCapacity = 256;
/// Packets kept before the header can be written; beyond this the streams cannot be brought
/// together and the conversion fails rather than fill the memory.
constexpr size_t kEarlyLimit = 512u * 1024 * 1024;
/// Packets are written in time order across the streams, so that no stream runs ahead of the
/// others in the file: a stop then ends every stream at the same point. A stream that sends
/// nothing for this long (seconds of the output) no longer holds the others back.
constexpr double kHoldLimit = 10.0;

std::string WriteErrorText(int code) {
    if (code == AVERROR(ENOSPC)) return "no space left on device";
    if (code == AVERROR(EDQUOT)) return "disk quota exceeded";
    if (code == AVERROR(EACCES) || code == AVERROR(EPERM)) return "permission denied";
    if (code == AVERROR(EROFS)) return "the output folder is on a read-only disk";
    return ErrorText(code);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

OutputFile::OutputFile() : m_queue(kQueueCapacity) {}

OutputFile::~OutputFile() {
    if (m_context) {
        if (m_context->pb && !(m_context->oformat->flags & AVFMT_NOFILE)) avio_closep(&m_context->pb);
        avformat_free_context(m_context);
    }
}

bool OutputFile::Prepare(const Settings& settings, std::string& error) {
    m_settings = &settings;
    const std::string& path = settings.output;
    if (IsUrl(path)) {
        error = "the output \"" + path + "\" is a network address: the converter writes local files only";
        return false;
    }
    // Such formats open their files (or connections) by names of their own, past the hidden
    // file below; the format names are refused earlier, this keeps every other way shut.
    if (!WritesOneLocalFile(settings.format)) {
        error = std::string("the output format '") + settings.format->name +
                "' writes files of its own and cannot be used; give a single-file format";
        return false;
    }
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && SameFile(path, settings.input)) {
        error = "the output would replace the input \"" + path + "\"";
        return false;
    }
    if (exists && !settings.overwrite) {
        error = "output file \"" + path + "\" exists already (give -y to replace it)";
        return false;
    }
    if ((exists && S_ISDIR(status.st_mode)) || OutputFileName(path).empty()) {
        error = "the output \"" + path + "\" is a folder";
        return false;
    }
    // The format was chosen from the final name; only the bytes go to the hidden file.
    int result = avformat_alloc_output_context2(&m_context, settings.format, nullptr, path.c_str());
    if (result < 0 || !m_context) {
        error = "cannot prepare the output: " + ErrorText(result);
        return false;
    }
    m_temporaryPath = TemporaryOutputPath(path, static_cast<long>(getpid()));
    if (const int created = CreateTemporaryFile(m_temporaryPath)) {
        error = "cannot create the output \"" + path + "\": " + WriteErrorText(AVERROR(created));
        return false;
    }
    m_opened = true;
    // The output is a local file, whatever its name looks like. The context names the hidden
    // file, so that a muxer reading its output back (to move the index to the front) reads what
    // it wrote; it may open nothing else.
    const std::string url = "file:" + m_temporaryPath;
    av_freep(&m_context->url);
    m_context->url = av_strdup(url.c_str());
    RestrictToOwnFile(m_context);
    result = m_context->url ? avio_open(&m_context->pb, url.c_str(), AVIO_FLAG_WRITE) : AVERROR(ENOMEM);
    if (result < 0) {
        error = "cannot create the output \"" + path + "\": " + WriteErrorText(result);
        Discard();
        return false;
    }
    for (const auto& [key, value] : settings.metadata) av_dict_set(&m_context->metadata, key.c_str(), value.c_str(), 0);
    if (settings.bitExact) m_context->flags |= AVFMT_FLAG_BITEXACT;
    return true;
}

int OutputFile::AddSlot() {
    m_slots.emplace_back();
    return static_cast<int>(m_slots.size()) - 1;
}

void OutputFile::Label(int slot, const std::vector<std::pair<std::string, std::string>>& tags, int disposition) {
    m_slots[slot].tags = tags;
    m_slots[slot].disposition = disposition;
}

void OutputFile::Ready(int slot, const AVCodecContext* encoder, AVRational constantRate, double startShift) {
    Message message;
    message.slot = slot;
    message.kind = Kind::Ready;
    message.parameters.reset(avcodec_parameters_alloc());
    if (message.parameters) avcodec_parameters_from_context(message.parameters.get(), encoder);
    message.timeBase = encoder->time_base;
    message.frameRate = constantRate;
    message.startShift = startShift;
    m_queue.Push(std::move(message));
}

void OutputFile::Empty(int slot, const std::string& reason) {
    Message message;
    message.slot = slot;
    message.kind = Kind::Empty;
    message.reason = reason;
    m_queue.Push(std::move(message));
}

bool OutputFile::Send(int slot, PacketPtr packet) {
    if (m_failed) return false;
    Message message;
    message.slot = slot;
    message.kind = Kind::Packet;
    message.packet = std::move(packet);
    return m_queue.Push(std::move(message));
}

void OutputFile::Finished(int slot) {
    Message message;
    message.slot = slot;
    message.kind = Kind::Finished;
    m_queue.Push(std::move(message));
}

void OutputFile::Abort() { m_queue.Abort(); }

void OutputFile::Stop(double cutSeconds) { m_stopCut = std::max(0.0, cutSeconds); }

void OutputFile::Fail(const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(m_errorLock);
        if (m_error.empty()) m_error = message;
    }
    m_failed = true;
    m_queue.Abort();
}

bool OutputFile::WriteHeader() {
    for (Slot& slot : m_slots) {
        if (slot.state != Slot::State::Ready) continue;
        slot.stream = avformat_new_stream(m_context, nullptr);
        if (!slot.stream || !slot.parameters ||
            avcodec_parameters_copy(slot.stream->codecpar, slot.parameters.get()) < 0) {
            Fail("out of memory");
            return false;
        }
        AVCodecParameters* parameters = slot.stream->codecpar;
        slot.stream->time_base = slot.timeBase;
        slot.stream->disposition = slot.disposition;
        for (const auto& [key, value] : slot.tags) av_dict_set(&slot.stream->metadata, key.c_str(), value.c_str(), 0);
        if (slot.frameRate.num > 0 && slot.frameRate.den > 0)
            slot.stream->avg_frame_rate = slot.stream->r_frame_rate = slot.frameRate;
        // Let the muxer pick the tag it knows for the codec, except for HEVC in the QuickTime
        // family, where players want "hvc1".
        parameters->codec_tag = 0;
        const std::string formatName = m_context->oformat->name;
        if (parameters->codec_id == AV_CODEC_ID_HEVC &&
            (formatName == "mp4" || formatName == "mov" || formatName == "ipod" || formatName == "psp"))
            parameters->codec_tag = MKTAG('h', 'v', 'c', '1');
        if (avformat_query_codec(m_context->oformat, parameters->codec_id, FF_COMPLIANCE_NORMAL) == 0) {
            Fail("the output format '" + formatName + "' cannot hold " + avcodec_get_name(parameters->codec_id));
            return false;
        }
    }
    if (m_context->nb_streams == 0) {
        Fail("nothing to convert: no picture or sound of the input could be decoded");
        return false;
    }
    // Streams may lead each other by this much in the file (program streams need a bound): 0.7 s.
    m_context->max_delay = static_cast<int>(kMicrosecondsPerSecond * 7 / 10);
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : m_settings->muxerOptions) av_dict_set(&options, key.c_str(), value.c_str(), 0);
    const std::string formatName = m_context->oformat->name;
    if (formatName == "mp3") {
        if (m_settings->id3v1) av_dict_set(&options, "write_id3v1", "1", 0);
        if (m_settings->id3v2) av_dict_set(&options, "id3v2_version", "3", 0);
    }
    const int result = avformat_write_header(m_context, &options);
    for (const AVDictionaryEntry* entry = nullptr; (entry = av_dict_get(options, "", entry, AV_DICT_IGNORE_SUFFIX));)
        Protocol::Warning(std::string("the output format takes no setting '") + entry->key + "'");
    av_dict_free(&options);
    if (result < 0) {
        Fail("cannot write the output: " + WriteErrorText(result));
        return false;
    }
    m_headerWritten = true;
    return true;
}

bool OutputFile::WritePacket(int index, PacketPtr packet) {
    Slot& slot = m_slots[index];
    if (!slot.stream) return true;
    av_packet_rescale_ts(packet.get(), packet->time_base, slot.stream->time_base);
    packet->time_base = slot.stream->time_base;
    packet->stream_index = slot.stream->index;
    if (slot.shift == AV_NOPTS_VALUE) {
        slot.shift = llrint(slot.startShift / av_q2d(slot.stream->time_base));
        // Where streams start together, the lead-in an encoder puts before the sound (its
        // priming, timed below 0) is not carried over: moving every stream to make room for it
        // would start the picture late.
        const int64_t first = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (m_settings->startTogether && slot.stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
            first != AV_NOPTS_VALUE && first < 0)
            slot.shift -= first;
        // Opus in Matroska and WebM comes back from the container earlier by the encoder's
        // lead-in (written as the track's codec delay, then taken off the timestamps again on
        // reading): the sound is moved later by as much, so that it plays with its picture.
        const AVCodecParameters* parameters = slot.stream->codecpar;
        const std::string container = m_context->oformat->name;
        if (parameters->codec_id == AV_CODEC_ID_OPUS && parameters->initial_padding > 0 &&
            parameters->sample_rate > 0 && (container == "matroska" || container == "webm"))
            slot.shift += av_rescale_q(parameters->initial_padding, AVRational{1, parameters->sample_rate},
                                       slot.stream->time_base);
    }
    if (slot.shift) {
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += slot.shift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += slot.shift;
    }
    const double stopCut = m_stopCut;
    if (stopCut >= 0 && !slot.cut) {
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        // Packets come in decoding order: once one begins past the cut, the rest of the stream
        // goes too, so that nothing kept refers to a picture that is not.
        if (stamp != AV_NOPTS_VALUE && stamp * av_q2d(slot.stream->time_base) > stopCut) slot.cut = true;
    }
    if (slot.cut) return true;
    // Decoding times rise strictly, whatever rounding into the container's time base did; a
    // muxer refuses anything else.
    if (packet->dts != AV_NOPTS_VALUE && slot.lastDts != AV_NOPTS_VALUE &&
        !(m_context->oformat->flags & AVFMT_NOTIMESTAMPS)) {
        const int64_t least = slot.lastDts + ((m_context->oformat->flags & AVFMT_TS_NONSTRICT) ? 0 : 1);
        if (packet->dts < least) {
            if (packet->pts != AV_NOPTS_VALUE && packet->pts >= packet->dts) packet->pts = std::max(packet->pts, least);
            packet->dts = least;
        }
    }
    if (packet->dts != AV_NOPTS_VALUE) slot.lastDts = packet->dts;
    const int64_t end = packet->pts != AV_NOPTS_VALUE ? packet->pts + packet->duration : packet->dts;
    if (end != AV_NOPTS_VALUE) {
        const double seconds = end * av_q2d(slot.stream->time_base);
        if (seconds > slot.lastSeconds) slot.lastSeconds = seconds;
    }
    const int result = av_interleaved_write_frame(m_context, packet.get());
    if (result < 0) {
        Fail("cannot write the output: " + WriteErrorText(result));
        return false;
    }
    UpdateProgress();
    return true;
}

void OutputFile::UpdateProgress() {
    double progress = -1;
    double latest = 0;
    for (const Slot& slot : m_slots) {
        if (slot.state != Slot::State::Ready) continue;
        if (slot.sparse) continue;
        latest = std::max(latest, slot.lastSeconds);
        if (!slot.finished && (progress < 0 || slot.lastSeconds < progress)) progress = slot.lastSeconds;
    }
    m_progress = progress < 0 ? latest : progress;
}

bool OutputFile::Handle(Message& message) {
    Slot& slot = m_slots[message.slot];
    switch (message.kind) {
    case Kind::Ready:
        slot.state = Slot::State::Ready;
        slot.parameters = std::move(message.parameters);
        slot.timeBase = message.timeBase;
        slot.frameRate = message.frameRate;
        slot.startShift = message.startShift;
        slot.sparse = slot.parameters && slot.parameters->codec_type == AVMEDIA_TYPE_SUBTITLE;
        break;
    case Kind::Empty: Fail("nothing to convert: " + message.reason); return false;
    case Kind::Finished: slot.finished = true; break;
    case Kind::Packet:
        if (!m_headerWritten) {
            m_earlyBytes += message.packet->size + sizeof(AVPacket);
            m_early.push_back(std::move(message));
            if (m_earlyBytes > kEarlyLimit) {
                Fail("the streams of the input could not be brought together (one of them produced nothing)");
                return false;
            }
            return true;
        }
        return Hold(message.slot, std::move(message.packet));
    }
    if (!m_headerWritten) {
        for (const Slot& each : m_slots)
            if (each.state == Slot::State::Waiting) return true;
        if (!WriteHeader()) return false;
        while (!m_early.empty()) {
            Message early = std::move(m_early.front());
            m_early.pop_front();
            if (!Hold(early.slot, std::move(early.packet))) return false;
        }
        m_earlyBytes = 0;
    }
    // A stream that has finished holds the others back no longer.
    if (message.kind == Kind::Finished && !WriteHeld(false)) return false;
    UpdateProgress();
    return true;
}

double OutputFile::HeldTime(const Slot& slot, const AVPacket& packet) {
    const int64_t stamp = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    return stamp == AV_NOPTS_VALUE ? slot.receivedUpTo : stamp * av_q2d(packet.time_base) + slot.startShift;
}

bool OutputFile::Hold(int index, PacketPtr packet) {
    Slot& slot = m_slots[index];
    slot.receivedUpTo = std::max(slot.receivedUpTo, HeldTime(slot, *packet));
    slot.held.push_back(std::move(packet));
    return WriteHeld(false);
}

bool OutputFile::WriteHeld(bool all) {
    for (;;) {
        // The earliest packet held, of any stream.
        int earliest = -1;
        double time = 0;
        double newest = 0;
        for (size_t index = 0; index < m_slots.size(); ++index) {
            const Slot& slot = m_slots[index];
            newest = std::max(newest, slot.receivedUpTo);
            if (slot.held.empty()) continue;
            const double front = HeldTime(slot, *slot.held.front());
            if (earliest < 0 || front < time) {
                earliest = static_cast<int>(index);
                time = front;
            }
        }
        if (earliest < 0) return true;
        if (!all && newest - time < kHoldLimit) {
            // It may go once no stream that is still running could send anything earlier.
            for (const Slot& slot : m_slots)
                if (slot.state == Slot::State::Ready && !slot.finished && !slot.sparse && slot.held.empty() &&
                    slot.receivedUpTo < time)
                    return true;
        }
        Slot& slot = m_slots[earliest];
        PacketPtr packet = std::move(slot.held.front());
        slot.held.pop_front();
        if (!WritePacket(earliest, std::move(packet))) return false;
    }
}

void OutputFile::Run() {
    Message message;
    auto allFinished = [this] {
        for (const Slot& slot : m_slots)
            if (!slot.finished) return false;
        return true;
    };
    while (!allFinished()) {
        if (!m_queue.Pop(message)) {
            if (!m_failed) Fail("the conversion was stopped");
            return;
        }
        if (!Handle(message)) return;
    }
    if (!m_headerWritten) {
        if (!WriteHeader()) return;
    }
    if (!WriteHeld(true)) return;
    int result = av_write_trailer(m_context);
    if (result < 0) {
        Fail("cannot finish the output: " + WriteErrorText(result));
        return;
    }
    if (m_context->pb && !(m_context->oformat->flags & AVFMT_NOFILE)) {
        avio_flush(m_context->pb);
        result = m_context->pb->error;
        const int closed = avio_closep(&m_context->pb);
        if (result >= 0) result = closed;
        if (result < 0) {
            Fail("cannot finish the output: " + WriteErrorText(result));
            return;
        }
    }
    // Only a complete output takes the final name; without -y a file that appeared there
    // during the conversion is left alone. The conversion still fails, as its output is not
    // where it was asked for, but the work is kept under a free name beside it: a hidden file
    // would be cleared away as a leftover.
    if (m_opened) {
        const int moved = MoveIntoPlace(m_temporaryPath, m_settings->output, m_settings->overwrite);
        if (moved == EEXIST && !m_settings->overwrite) {
            const std::string clash = "output file \"" + m_settings->output +
                                      "\" was created by something else during the conversion; it is kept as it is";
            std::string kept;
            if (MoveBeside(m_temporaryPath, m_settings->output, kept) == 0) {
                m_opened = false;  // the hidden file has become the kept one: never removed
                Fail(clash + ", and the converted file was saved as \"" + kept + "\"");
            } else {
                Fail(clash + " (give -y to replace it)");
            }
            return;
        }
        if (moved != 0) {
            Fail("cannot put the output in place as \"" + m_settings->output + "\": " + WriteErrorText(AVERROR(moved)));
            return;
        }
        m_inPlace = true;
    }
    m_queue.Close();
}

int64_t OutputFile::BytesWritten() const {
    // Read without the muxer's knowledge: only an estimate for status lines.
    if (!m_opened && !m_inPlace) return 0;
    struct stat status {};
    if (!m_inPlace && stat(m_temporaryPath.c_str(), &status) == 0) return status.st_size;
    return m_inPlace && stat(m_settings->output.c_str(), &status) == 0 ? status.st_size : 0;
}

void OutputFile::Discard() {
    if (m_context && m_context->pb && !(m_context->oformat->flags & AVFMT_NOFILE)) avio_closep(&m_context->pb);
    // Only the hidden file is ours to remove; a file under the final name is never touched.
    if (m_opened && !m_inPlace) unlink(m_temporaryPath.c_str());
    m_opened = false;
}

}  // namespace vemto
