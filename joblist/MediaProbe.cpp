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

/// Some containers (MP4 among them) give MPEG audio layers I to III the one codec ID of layer
/// III; only a frame header tells the layer then. The first packets mostly come from what the
/// stream-info pass has buffered already, and the budget keeps a file without any frame header
/// from being read to its end. Returns the layer per stream, 0 where unknown or not wanted.
std::vector<int> ReadMpegAudioLayers(AVFormatContext& context, unsigned streamCount, ReadBudget& budget) {
    std::vector<int> layers(streamCount, 0);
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
    if (pending == 0) return layers;

    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return layers;
    if (context.pb != nullptr) budget.limit = avio_tell(context.pb) + LAYER_SEARCH_BYTES;
    for (int count = 0; pending > 0 && count < LAYER_SEARCH_PACKETS; ++count) {
        if (av_read_frame(&context, packet) < 0) break;
        const int index = packet->stream_index;
        if (index >= 0 && static_cast<unsigned>(index) < streamCount && wanted[index]) {
            layers[index] = StreamFacts::MpegAudioLayer(packet->data, packet->size);
            wanted[index] = false;
            --pending;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return layers;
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
    video.bit_rate = StreamFacts::ClampToInt(parameters.bit_rate);
    const AVRational sample =
        stream.sample_aspect_ratio.num > 0 ? stream.sample_aspect_ratio : parameters.sample_aspect_ratio;
    if (parameters.width > 0 && parameters.height > 0 && sample.num > 0 && sample.den > 0 && sample.num != sample.den)
        av_reduce(&video.aspect_num, &video.aspect_den, int64_t{parameters.width} * sample.num,
                  int64_t{parameters.height} * sample.den, 10000);
    return video;
}

void AddStream(const AVStream& stream, int mpegAudioLayer, _ZemFileInfo& info) {
    const AVCodecParameters& parameters = *stream.codecpar;
    const std::string codecText = StreamFacts::CodecText(parameters, mpegAudioLayer);
    switch (parameters.codec_type) {
    case AVMEDIA_TYPE_VIDEO: info.video_streams.Add(DescribeVideoStream(stream, codecText)); break;
    case AVMEDIA_TYPE_AUDIO: {
        _AudioStreamInfo audio;
        audio.codec = codecText;
        audio.channels = parameters.ch_layout.nb_channels;
        audio.bit_rate = StreamFacts::AudioBitRate(parameters);
        audio.sample_rate = parameters.sample_rate;
        info.audio_streams.Add(audio);
        break;
    }
    // Subtitles count as data streams: the file information lists them there.
    case AVMEDIA_TYPE_DATA:
    case AVMEDIA_TYPE_SUBTITLE: {
        _DataStreamInfo data;
        data.codec = codecText;
        data.bit_rate = StreamFacts::ClampToInt(parameters.bit_rate);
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
    const std::vector<int> mpegAudioLayers = ReadMpegAudioLayers(*context, streamCount, budget);
    for (unsigned index = 0; index < streamCount; ++index) {
        const AVStream* stream = context->streams[index];
        if (stream != nullptr && stream->codecpar != nullptr) AddStream(*stream, mpegAudioLayers[index], info);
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
/// libavformat takes no outside formats: the title as authored (its first program chain and
/// sound track), described as the disc holds it (MPEG-2 pictures, the track's own sound format).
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
    // The chain's sectors over its length: the bit rate the disc reads at.
    const DVDChainRecord& chain = DVDifo_info.chains[parameters.ifo_pgc];
    int64_t bytes = 0;
    for (int index = 0; index < chain.cell_count; ++index)
        bytes += (int64_t{chain.cells[index].last_sector} - chain.cells[index].first_sector + 1) * 2048;
    info.bit_rate = context->duration > 0 ? StreamFacts::ClampToInt(bytes * 8 * AV_TIME_BASE / context->duration) : -1;

    _VideoStreamInfo video = DescribeVideoStream(*context->streams[0], "mpeg2video");
    video.codec = "mpeg2video";
    info.video_streams.Add(video);
    if (DVDifo_info.audio_count > 0) {
        _AudioStreamInfo audio;
        audio.codec = DvdSoundCodecText(DVDifo_info.audio_format[0]);
        audio.channels = DVDifo_info.audio_channels[0];
        audio.sample_rate = DVDifo_info.audio_sample_rate[0];
        info.audio_streams.Add(audio);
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
