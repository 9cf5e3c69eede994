#include "joblist/FileInfoDescription.h"

#include "joblist/FileNames.h"
#include "lang/TextIds.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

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
    if (bitRate <= 0) return "        " + language.GetString(kText_InfoUnknownBitRate) + "\n";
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
    case 1: return language.GetString(kText_InfoMono) + "\n";
    case 2: return language.GetString(kText_InfoStereo) + "\n";
    case 6: return language.GetString(kText_InfoSurround51) + "\n";
    default: return Format("%d ", channels) + language.GetString(kText_InfoChannelsWord) + "\n";
    }
}

void DescribeVideoStreams(const VideoStreamInfoArray& streams, const FileInfoTextSink& append,
                          const ZemLanguage& language) {
    for (size_t index = 0; index < streams.GetCount(); ++index) {
        const _VideoStreamInfo& video = streams[index];
        append(Heading(language.GetString(kText_InfoVideoStream), index, streams.GetCount()));
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoCodec));
        append(NINE_BLANKS);
        append(video.codec);
        append("\n");
        if (video.width != 0) {
            append(EIGHT_BLANKS);
            append(language.GetString(kText_InfoFrameSize));
            append(Format("        %dx%d\n", video.width, video.height));
        }
        if (video.aspect_num > 0 && video.aspect_den > 0) {
            append(EIGHT_BLANKS);
            append(language.GetString(kText_InfoDisplayAspect));
            append(AspectText(video.aspect_num, video.aspect_den));
        }
        if (video.bit_rate > 0) {
            append(EIGHT_BLANKS);
            append(language.GetString(kText_InfoBitRate));
            append(KilobitsPerSecond(video.bit_rate, language));
        }
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoFrameRate));
        append(Format("        %0.2ffps\n", static_cast<double>(video.frame_rate)));
    }
}

void DescribeAudioStreams(const AudioStreamInfoArray& streams, const FileInfoTextSink& append,
                          const ZemLanguage& language) {
    for (size_t index = 0; index < streams.GetCount(); ++index) {
        const _AudioStreamInfo& audio = streams[index];
        append(Heading(language.GetString(kText_InfoAudioStream), index, streams.GetCount()));
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoCodec));
        append(EIGHT_BLANKS);
        append(audio.codec);
        append("\n");
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoBitRate));
        append(KilobitsPerSecond(audio.bit_rate, language));
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoSampleRate));
        append(Format("        %dHz\n", audio.sample_rate));
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoChannels));
        append(EIGHT_BLANKS);
        append(ChannelText(audio.channels, language));
    }
}

void DescribeDataStreams(const DataStreamInfoArray& streams, const FileInfoTextSink& append,
                         const ZemLanguage& language) {
    for (size_t index = 0; index < streams.GetCount(); ++index) {
        const _DataStreamInfo& data = streams[index];
        append(Heading(language.GetString(kText_InfoDataStream), index, streams.GetCount()));
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoCodec));
        append(NINE_BLANKS);
        append(data.codec);
        append("\n");
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoBitRate));
        append(KilobitsPerSecond(data.bit_rate, language));
    }
}

}  // namespace

void DescribeFileInfo(const _ZemFileInfo& info, const FileInfoTextSink& append, const ZemLanguage& language) {
    append("\n");
    append(language.GetString(kText_InfoFolder));
    append(FolderOf(info.path));
    append("\n");
    append(language.GetString(kText_InfoFileName));
    append(GetFileName(info.path));
    append("\n\n");

    append(language.GetString(kText_InfoGeneral) + "\n");
    append(EIGHT_BLANKS);
    append(language.GetString(kText_InfoDuration));
    append(Format("        %02d:%02d:%02d\n", info.hours, info.minutes, info.seconds));
    append(EIGHT_BLANKS);
    append(language.GetString(kText_InfoBitRate));
    append(KilobitsPerSecond(info.bit_rate, language));

    DescribeVideoStreams(info.video_streams, append, language);
    DescribeAudioStreams(info.audio_streams, append, language);
    DescribeDataStreams(info.data_streams, append, language);
}
