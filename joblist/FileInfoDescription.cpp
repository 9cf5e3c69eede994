#include "joblist/FileInfoDescription.h"

#include "joblist/FileNames.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t ID_GENERAL_HEADING = 111;
constexpr uint32_t ID_VIDEO_HEADING = 112;
constexpr uint32_t ID_AUDIO_HEADING = 113;
constexpr uint32_t ID_DATA_HEADING = 114;
constexpr uint32_t ID_CODEC_LABEL = 115;
constexpr uint32_t ID_DURATION_LABEL = 116;
constexpr uint32_t ID_BIT_RATE_LABEL = 117;
constexpr uint32_t ID_FRAME_SIZE_LABEL = 118;
constexpr uint32_t ID_FRAME_RATE_LABEL = 119;
constexpr uint32_t ID_SAMPLE_RATE_LABEL = 120;
constexpr uint32_t ID_CHANNELS_LABEL = 141;
constexpr uint32_t ID_MONO = 142;
constexpr uint32_t ID_STEREO = 143;
constexpr uint32_t ID_SURROUND_5_1 = 144;
constexpr uint32_t ID_CHANNELS_WORD = 145;
constexpr uint32_t ID_ASPECT_LABEL = 146;
constexpr uint32_t ID_FOLDER_LABEL = 735;
constexpr uint32_t ID_FILE_NAME_LABEL = 736;
constexpr uint32_t ID_UNKNOWN_BIT_RATE = 745;

const char* const EIGHT_BLANKS = "        ";
const char* const NINE_BLANKS = "         ";

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(arguments);
    return text;
}

/// A stream heading is numbered only when there are several streams of its kind.
std::string Heading(const std::string& title, size_t index, size_t count) {
    if (count == 1) return title + "\n";
    return title + Format(" %d\n", static_cast<int>(index));
}

/// A rate of 0 or less is one that neither the file states nor the probe could measure: it
/// reads "unknown", not "0kbps".
std::string KilobitsPerSecond(int bitRate, const ZemLanguage& language) {
    if (bitRate <= 0) return "        " + language.GetString(ID_UNKNOWN_BIT_RATE) + "\n";
    return Format("        %dkbps\n", bitRate / 1000);
}

/// "4:3", "16:9"; shapes without small whole numbers as "2.35:1".
std::string AspectText(int num, int den) {
    if (num <= 99 && den <= 99) return Format("        %d:%d\n", num, den);
    return Format("        %.2f:1\n", double(num) / den);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ChannelText(int channels, const ZemLanguage& language) {
    switch (channels) {
    case 1: return language.GetString(ID_MONO) + "\n";
    case 2: return language.GetString(ID_STEREO) + "\n";
    case 6: return language.GetString(ID_SURROUND_5_1) + "\n";
    default: return Format("%d ", channels) + language.GetString(ID_CHANNELS_WORD) + "\n";
    }
}

void DescribeVideoStreams(const VideoStreamInfoArray& streams, const FileInfoTextSink& append,
                          const ZemLanguage& language) {
    for (size_t index = 0; index < streams.GetCount(); ++index) {
        const _VideoStreamInfo& video = streams[index];
        append(Heading(language.GetString(ID_VIDEO_HEADING), index, streams.GetCount()));
        append(EIGHT_BLANKS);
        append(language.GetString(ID_CODEC_LABEL));
        append(NINE_BLANKS);
        append(video.codec);
        append("\n");
        if (video.width != 0) {
            append(EIGHT_BLANKS);
            append(language.GetString(ID_FRAME_SIZE_LABEL));
            append(Format("        %dx%d\n", video.width, video.height));
        }
        if (video.aspect_num > 0 && video.aspect_den > 0) {
            append(EIGHT_BLANKS);
            append(language.GetString(ID_ASPECT_LABEL));
            append(AspectText(video.aspect_num, video.aspect_den));
        }
        if (video.bit_rate > 0) {
            append(EIGHT_BLANKS);
            append(language.GetString(ID_BIT_RATE_LABEL));
            append(KilobitsPerSecond(video.bit_rate, language));
        }
        append(EIGHT_BLANKS);
        append(language.GetString(ID_FRAME_RATE_LABEL));
        append(Format("        %0.2ffps\n", static_cast<double>(video.frame_rate)));
    }
}

void DescribeAudioStreams(const AudioStreamInfoArray& streams, const FileInfoTextSink& append,
                          const ZemLanguage& language) {
    for (size_t index = 0; index < streams.GetCount(); ++index) {
        const _AudioStreamInfo& audio = streams[index];
        append(Heading(language.GetString(ID_AUDIO_HEADING), index, streams.GetCount()));
        append(EIGHT_BLANKS);
        append(language.GetString(ID_CODEC_LABEL));
        append(EIGHT_BLANKS);
        append(audio.codec);
        append("\n");
        append(EIGHT_BLANKS);
        append(language.GetString(ID_BIT_RATE_LABEL));
        append(KilobitsPerSecond(audio.bit_rate, language));
        append(EIGHT_BLANKS);
        append(language.GetString(ID_SAMPLE_RATE_LABEL));
        append(Format("        %dHz\n", audio.sample_rate));
        append(EIGHT_BLANKS);
        append(language.GetString(ID_CHANNELS_LABEL));
        append(EIGHT_BLANKS);
        append(ChannelText(audio.channels, language));
    }
}

void DescribeDataStreams(const DataStreamInfoArray& streams, const FileInfoTextSink& append,
                         const ZemLanguage& language) {
    for (size_t index = 0; index < streams.GetCount(); ++index) {
        const _DataStreamInfo& data = streams[index];
        append(Heading(language.GetString(ID_DATA_HEADING), index, streams.GetCount()));
        append(EIGHT_BLANKS);
        append(language.GetString(ID_CODEC_LABEL));
        append(NINE_BLANKS);
        append(data.codec);
        append("\n");
        append(EIGHT_BLANKS);
        append(language.GetString(ID_BIT_RATE_LABEL));
        append(KilobitsPerSecond(data.bit_rate, language));
    }
}

}  // namespace

void DescribeFileInfo(const _ZemFileInfo& info, const FileInfoTextSink& append, const ZemLanguage& language) {
    append("\n");
    append(language.GetString(ID_FOLDER_LABEL));
    append(FolderOf(info.path));
    append("\n");
    append(language.GetString(ID_FILE_NAME_LABEL));
    append(GetFileName(info.path));
    append("\n\n");

    append(language.GetString(ID_GENERAL_HEADING) + "\n");
    append(EIGHT_BLANKS);
    append(language.GetString(ID_DURATION_LABEL));
    append(Format("        %02d:%02d:%02d\n", info.hours, info.minutes, info.seconds));
    append(EIGHT_BLANKS);
    append(language.GetString(ID_BIT_RATE_LABEL));
    append(KilobitsPerSecond(info.bit_rate, language));

    DescribeVideoStreams(info.video_streams, append, language);
    DescribeAudioStreams(info.audio_streams, append, language);
    DescribeDataStreams(info.data_streams, append, language);
}
