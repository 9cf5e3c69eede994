#include "joblist/MediaProbe.h"

#include "dvd/IfoInput.h"
#include "joblist/FileNames.h"
#include "joblist/StreamFacts.h"
#include "kestrel/Kestrel.h"
#include "vemto/LocalInput.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace {

struct FormatContextCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;

struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

/// Bounds how far libavformat may read in one phase of the probe: reads fail once the file
/// position has passed `limit`. Unlimited until a phase sets it.
struct ReadBudget {
    AVFormatContext* context = nullptr;
    int64_t limit = INT64_MAX;
};

int IsPastReadBudget(void* opaque) {
    const auto* budget = static_cast<const ReadBudget*>(opaque);
    return budget->context != nullptr && budget->context->pb != nullptr &&
           avio_tell(budget->context->pb) > budget->limit;
}

/// How much the layer search may read beyond what the stream-info pass has read already, and
/// how many packets it looks at.
constexpr int64_t LAYER_SEARCH_BYTES = 1 << 20;
constexpr int LAYER_SEARCH_PACKETS = 64;

/// Files up to this size are read through once to measure the bit rate of streams whose
/// container states none (Matroska keeps none for most codecs). A larger file would hold up the
/// job list while it is read, and such streams' rates stay unknown.
constexpr int64_t MEASURE_BYTES_LIMIT = int64_t{32} << 20;

/// What the probe learns from the packets themselves.
struct PacketFacts {
    std::vector<int> mpegAudioLayers;  ///< per stream, 0 where unknown or not wanted
    std::vector<int64_t> bytes;        ///< per stream, the sizes of all its packets
    bool readToEnd = false;            ///< `bytes` covers the whole file
};

/// Some containers (MP4 among them) give MPEG audio layers I to III the one codec ID of layer
/// III; only a frame header tells the layer then. The first packets mostly come from what the
/// stream-info pass has buffered already, and the budget keeps a file without any frame header
/// from being read to its end. With `measure`, every packet of the (small) file is read and
/// counted instead; the packets the stream-info pass buffered come first, so the count starts at
/// the file's start.
PacketFacts ReadPacketFacts(AVFormatContext& context, unsigned streamCount, ReadBudget& budget, bool measure) {
    PacketFacts facts;
    facts.mpegAudioLayers.assign(streamCount, 0);
    facts.bytes.assign(streamCount, 0);
    std::vector<bool> wanted(streamCount, false);
    unsigned pending = 0;
    for (unsigned index = 0; index < streamCount; ++index) {
        const AVStream* stream = context.streams[index];
        const AVCodecParameters* parameters = stream != nullptr ? stream->codecpar : nullptr;
        if (parameters != nullptr && parameters->codec_type == AVMEDIA_TYPE_AUDIO &&
            parameters->codec_id == AV_CODEC_ID_MP3) {
            wanted[index] = true;
            ++pending;
        }
    }
    if (pending == 0 && !measure) return facts;

    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return facts;
    if (context.pb != nullptr)
        budget.limit = measure ? MEASURE_BYTES_LIMIT + LAYER_SEARCH_BYTES : avio_tell(context.pb) + LAYER_SEARCH_BYTES;
    for (int count = 0; measure || (pending > 0 && count < LAYER_SEARCH_PACKETS); ++count) {
        const int result = av_read_frame(&context, packet);
        if (result < 0) {
            facts.readToEnd = measure && result == AVERROR_EOF;
            break;
        }
        const int index = packet->stream_index;
        if (index >= 0 && static_cast<unsigned>(index) < streamCount) {
            facts.bytes[index] += packet->size;
            if (wanted[index]) {
                facts.mpegAudioLayers[index] = StreamFacts::MpegAudioLayer(packet->data, packet->size);
                wanted[index] = false;
                --pending;
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return facts;
}

/// The bit rate a stream's tags state: mkvmerge writes "BPS", or "BPS-" and a language; 0 when
/// there is none that reads as a positive number.
int TaggedBitRate(const AVStream& stream) {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(stream.metadata, "BPS", entry, AV_DICT_IGNORE_SUFFIX | AV_DICT_MATCH_CASE)) !=
           nullptr) {
        const std::string key = entry->key, value = entry->value;
        if (key.size() > 3 && key[3] != '-') continue;
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int64_t rate = std::stoll(value);
        if (rate > 0) return StreamFacts::ClampToInt(rate);
    }
    return 0;
}

/// The rate a stream's description gives, as the probe takes it before tags and measuring.
int64_t StatedBitRate(const AVCodecParameters& parameters) {
    return parameters.codec_type == AVMEDIA_TYPE_AUDIO ? StreamFacts::AudioBitRate(parameters) : parameters.bit_rate;
}

/// Whether some stream of the file states no bit rate in its description nor in its tags.
bool SomeRateUnstated(const AVFormatContext& context, unsigned streamCount) {
    for (unsigned index = 0; index < streamCount; ++index) {
        const AVStream* stream = context.streams[index];
        if (stream == nullptr || stream->codecpar == nullptr) continue;
        const AVMediaType type = stream->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_DATA &&
            type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        if (StatedBitRate(*stream->codecpar) <= 0 && TaggedBitRate(*stream) <= 0) return true;
    }
    return false;
}

/// Opening a FIFO blocks until some writer appears and a device may deliver data without end,
/// and either would freeze the job list; a media file is always a regular file.
bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

/// The macroblock decision mode of the stream's codec context. It is an encoder's setting, so a
/// stream read from a file normally reports the default, 0.
int MacroblockDecision(const AVCodecParameters& parameters) {
    std::unique_ptr<AVCodecContext, CodecContextFreer> context(avcodec_alloc_context3(nullptr));
    if (!context || avcodec_parameters_to_context(context.get(), &parameters) < 0) return 0;
    return context->mb_decision;
}

_VideoStreamInfo DescribeVideoStream(const AVStream& stream, const std::string& codecText) {
    const AVCodecParameters& parameters = *stream.codecpar;
    _VideoStreamInfo video;
    video.codec = StreamFacts::DecorateVideoCodecText(codecText, parameters, MacroblockDecision(parameters));
    if (parameters.width != 0) {
        video.width = parameters.width;
        video.height = parameters.height;
        // The average rate is the one players show; the base rate is only a fallback for
        // containers that cannot tell the average (it may be a multiple of the real rate).
        video.frame_rate = StreamFacts::FrameRate(stream.avg_frame_rate);
        if (video.frame_rate == 0.f) video.frame_rate = StreamFacts::FrameRate(stream.r_frame_rate);
    }
    video.bit_rate = parameters.bit_rate > 0 ? StreamFacts::ClampToInt(parameters.bit_rate) : 0;
    const AVRational sample =
        stream.sample_aspect_ratio.num > 0 ? stream.sample_aspect_ratio : parameters.sample_aspect_ratio;
    if (parameters.width > 0 && parameters.height > 0 && sample.num > 0 && sample.den > 0 && sample.num != sample.den)
        av_reduce(&video.aspect_num, &video.aspect_den, int64_t{parameters.width} * sample.num,
                  int64_t{parameters.height} * sample.den, 10000);
    return video;
}

std::string Tag(const AVStream& stream, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(stream.metadata, key, nullptr, 0);
    return entry != nullptr && entry->value != nullptr ? std::string(entry->value) : std::string();
}

/// What a track is called and flagged, whatever its kind.
template <typename TrackInfo>
void DescribeTrack(const AVStream& stream, TrackInfo& track) {
    track.is_default = (stream.disposition & AV_DISPOSITION_DEFAULT) != 0;
    track.language = Tag(stream, "language");
    // "und" is how a muxer says it does not know.
    if (track.language == "und") track.language.clear();
    track.title = Tag(stream, "title");
    if (track.title.empty()) {
        const std::string handler = Tag(stream, "handler_name");
        if (!StreamFacts::IsMuxerHandlerName(handler)) track.title = handler;
    }
}

/// `unstatedRate` stands in for the rate when the stream's description states none (0: unknown).
void AddStream(const AVStream& stream, int mpegAudioLayer, int unstatedRate, _ZemFileInfo& info) {
    const AVCodecParameters& parameters = *stream.codecpar;
    const std::string codecText = StreamFacts::CodecText(parameters, mpegAudioLayer);
    const int64_t stated = StatedBitRate(parameters);
    const int bitRate = stated > 0 ? StreamFacts::ClampToInt(stated) : unstatedRate;
    switch (parameters.codec_type) {
    case AVMEDIA_TYPE_VIDEO: {
        _VideoStreamInfo video = DescribeVideoStream(stream, codecText);
        video.bit_rate = bitRate;
        DescribeTrack(stream, video);
        video.attached_pic = (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        size_t matrixSize = 0;
        const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
        if (matrix != nullptr && matrixSize >= 9 * sizeof(int32_t))
            StreamFacts::TurnFromDisplayMatrix(reinterpret_cast<const int32_t*>(matrix), video.rotation, video.flipped);
        info.video_streams.Add(video);
        break;
    }
    case AVMEDIA_TYPE_AUDIO: {
        _AudioStreamInfo audio;
        audio.codec = codecText;
        audio.channels = parameters.ch_layout.nb_channels;
        audio.bit_rate = bitRate;
        audio.sample_rate = parameters.sample_rate;
        DescribeTrack(stream, audio);
        info.audio_streams.Add(audio);
        break;
    }
    // Subtitles count as data streams: the file information lists them there.
    case AVMEDIA_TYPE_DATA:
    case AVMEDIA_TYPE_SUBTITLE: {
        _DataStreamInfo data;
        data.codec = codecText;
        data.bit_rate = bitRate;
        data.kind = parameters.codec_type == AVMEDIA_TYPE_SUBTITLE ? StreamFacts::SubtitleKind(parameters.codec_id)
                                                                   : _DataStreamInfo::Data;
        DescribeTrack(stream, data);
        info.data_streams.Add(data);
        break;
    }
    default: break;
    }
}

int ProbeWithLibavformat(const std::string& path, _ZemFileInfo& info) {
    if (!IsRegularFile(path)) return 0;

    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr) return 0;
    // The callback must be in place before opening: the file's I/O context takes its copy then.
    ReadBudget budget;
    budget.context = opened;
    opened->interrupt_callback.callback = IsPastReadBudget;
    opened->interrupt_callback.opaque = &budget;
    // The converter's rule: a name such as "http:clip.mp4" is a local file, and the file reads
    // only itself. A playlist or list of files (whatever its name) is refused before it could
    // make libavformat read another file of the user, or go on the network from the main
    // thread, and so reads as a file that is not media.
    std::string refusedFormat;
    if (vemto::OpenLocalInput(&opened, path, refusedFormat) < 0) return 0;  // the context is freed already
    const FormatContextPtr context(opened);

    // Without full stream information the header's facts are still worth showing (the missing
    // ones read 0, and the duration alone decides whether the job is usable), so a failure here
    // is only noted.
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        av_log(context.get(), AV_LOG_VERBOSE, "stream details incomplete; described as far as known\n");

    if (context->duration != AV_NOPTS_VALUE) StreamFacts::SetDuration(context->duration, info);
    info.bit_rate = context->bit_rate == 0 ? -1 : StreamFacts::ClampToInt(context->bit_rate);

    // Reading packets may reveal further streams; the description keeps to those the
    // stream-info pass found.
    const unsigned streamCount = context->nb_streams;
    // A stream whose rate is stated nowhere is measured over the whole file when that is cheap:
    // its packets' sizes over the file's duration.
    const int64_t fileSize = context->pb != nullptr ? avio_size(context->pb) : -1;
    const bool measure = context->duration > 0 && fileSize > 0 && fileSize <= MEASURE_BYTES_LIMIT &&
                         SomeRateUnstated(*context, streamCount);
    const PacketFacts facts = ReadPacketFacts(*context, streamCount, budget, measure);
    for (unsigned index = 0; index < streamCount; ++index) {
        const AVStream* stream = context->streams[index];
        if (stream == nullptr || stream->codecpar == nullptr) continue;
        int unstatedRate = TaggedBitRate(*stream);
        if (unstatedRate <= 0 && facts.readToEnd && facts.bytes[index] > 0)
            unstatedRate = StreamFacts::ClampToInt(facts.bytes[index] * 8 * AV_TIME_BASE / context->duration);
        AddStream(*stream, facts.mpegAudioLayers[index], unstatedRate, info);
    }
    return 1;
}

/// The name libavcodec gives a DVD sound track's format.
const char* DvdSoundCodecText(int format) {
    switch (format) {
    case DVD_AUDIO_AC3: return "ac3";
    case DVD_AUDIO_MPEG1:
    case DVD_AUDIO_MPEG2: return "mp2";
    case DVD_AUDIO_LPCM: return "pcm_dvd";
    case DVD_AUDIO_DTS: return "dts";
    default: return "unknown";
    }
}

/// DVD title sets (an IFO file with its VOB files) belong to the DVD title reader, since
/// libavformat takes no outside formats: the title as authored (its first program chain),
/// described as the disc holds it (MPEG-2 pictures, each sound track in its own format), with
/// every program chain the title set holds.
int ProbeDvdTitleSet(const std::string& path, _ZemFileInfo& info) {
    if (!IsRegularFile(path)) return 0;
    IfoParameters parameters;
    std::string error;
    AVFormatContext* context = nullptr;
    if (!AuthoredIfoParameters(path, parameters, error) || !OpenIfoTitle(path, parameters, &context, error)) {
        av_log(nullptr, AV_LOG_VERBOSE, "not read as a DVD title: %s\n", error.c_str());
        return 0;
    }
    StreamFacts::SetDuration(context->duration, info);
    // The chain's sectors over its length: the bit rate the disc reads at. A damaged IFO file's
    // cells may run backwards (they hold nothing) or over terabytes, so the sum is a double.
    const DVDChainRecord& chain = DVDifo_info.chains[parameters.ifo_pgc];
    double bytes = 0;
    for (int index = 0; index < chain.cell_count; ++index)
        bytes += std::max(0.0, double(chain.cells[index].last_sector) - chain.cells[index].first_sector + 1) * 2048;
    info.bit_rate = context->duration > 0
                        ? StreamFacts::ClampToInt(int64_t(std::min(bytes * 8 * AV_TIME_BASE / context->duration, 1e18)))
                        : -1;

    _VideoStreamInfo video = DescribeVideoStream(*context->streams[0], "mpeg2video");
    video.codec = "mpeg2video";
    info.video_streams.Add(video);
    // Every sound track of the title set, in the IFO file's order (the converter's -atrack).
    for (int index = 0; index < DVDifo_info.audio_count; ++index) {
        _AudioStreamInfo audio;
        audio.codec = DvdSoundCodecText(DVDifo_info.audio_format[index]);
        audio.channels = DVDifo_info.audio_channels[index];
        audio.sample_rate = DVDifo_info.audio_sample_rate[index];
        audio.bit_rate = DVDifo_info.audio_bit_rate[index];
        audio.language = DVDifo_info.audio_language[index];
        audio.is_default = index == 0;
        info.audio_streams.Add(audio);
    }
    // Every program chain, each a title of its own (the converter's -pgc).
    for (int index = 0; index < DVDifo_info.chain_count; ++index) {
        const DVDChainRecord& record = DVDifo_info.chains[index];
        _DvdTitleInfo title;
        title.number = index + 1;
        for (int cell = 0; cell < record.cell_count; ++cell) title.seconds += record.cells[cell].seconds;
        title.angles = DVDifo_info.chain_angles ? std::max(DVDifo_info.chain_angles[index], 1) : 1;
        info.dvd_titles.push_back(title);
    }
    CloseIfoTitle(&context);
    return 1;
}

}  // namespace

int GetAVFileInfo(const std::string& path, _ZemFileInfo& info) {
    // `path` may be `info.path` itself; copy it before `info` is emptied.
    std::string probedPath = path;
    info = _ZemFileInfo();
    info.path = std::move(probedPath);
    if (IsDvdInformationFile(info.path)) return ProbeDvdTitleSet(info.path, info);
    return ProbeWithLibavformat(info.path, info);
}
