/*
 * Writes a readable description of a probed media file, piece by piece, to a caller-supplied sink.
 * It covers folder and name, the general duration and bit rate, then one section per video, audio,
 * and subtitle or data stream. Each section starts with a heading from Heading carrying a remark
 * from TrackRemark, followed by label-and-value lines built from the language's texts and fixed
 * runs of blanks. DescribeTrack adds the language and name lines shared by every kind, and all
 * output goes through `append` in the order the lines appear.
 */
#include "joblist/FileInfoDescription.h"

#include "joblist/FileNames.h"
#include "joblist/TrackChoices.h"
#include "lang/TextIds.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Fixed padding before each label and between label and value. For video and data, the codec line
// uses NINE_BLANKS in place of the second run.
const char* const EIGHT_BLANKS = "        ";
const char* const NINE_BLANKS = "         ";

// Declared with the printf format attribute, so GCC and Clang check each call's arguments against
// its pattern.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    // A va_list is used up by one vsnprintf call, so the measuring pass gets its own copy and the
    // original is kept for writing.
    va_copy(measuring, arguments);
    // With a null buffer and size 0, vsnprintf only returns the length the text needs.
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text;
    // A length of 0, or a negative one from a formatting error, yields an empty string.
    if (length > 0) {
        // One extra byte holds the terminating zero vsnprintf writes; the string takes only the
        // text.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(arguments);
    return text;
}

/// A stream heading is numbered only when there are several streams of its kind; `remark`
/// ("(default)") follows it.
std::string Heading(const std::string& title, size_t index, size_t count, const std::string& remark = "") {
    // The index is printed as passed, so several streams are numbered from 0: two video streams
    // read "... 0" and "... 1".
    std::string heading = count == 1 ? title : title + Format(" %d", static_cast<int>(index));
    if (!remark.empty()) heading += " " + remark;
    return heading + "\n";
}

/// What a track's heading adds: cover art, then the default flag. A lone picture or sound track
/// is played whatever its flag says, so its flag is told only where there is a choice.
std::string TrackRemark(bool isDefault, bool coverArt, const ZemLanguage& language) {
    std::string remark = coverArt ? language.GetString(kText_InfoCoverArt) : "";
    // Example: default cover art reads as the cover-art text, a space and the default text; a
    // default track without cover art shows just the default text.
    if (isDefault) remark += (remark.empty() ? "" : " ") + language.GetString(kText_TrackDefault);
    return remark;
}

/// A rate of 0 or less is one that neither the file states nor the probe could measure: it
/// reads "unknown", not "0kbps".
std::string KilobitsPerSecond(int bitRate, const ZemLanguage& language) {
    if (bitRate <= 0) return "        " + language.GetString(kText_InfoUnknownBitRate) + "\n";
    // Integer division truncates, so 192500 reads "192kbps".
    return Format("        %dkbps\n", bitRate / 1000);
}

/// "4:3", "16:9"; shapes without small whole numbers as "2.35:1".
std::string AspectText(int num, int den) {
    // The ratio is printed as given, not reduced: 16:9 stays "16:9", while 235:100 reads "2.35:1".
    if (num <= 99 && den <= 99) return Format("        %d:%d\n", num, den);
    return Format("        %.2f:1\n", double(num) / den);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A path without a slash has no folder and reads empty, and so does "/clip.mp4".
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ChannelText(int channels, const ZemLanguage& language) {
    switch (channels) {
    case 1: return language.GetString(kText_InfoMono) + "\n";
    case 2: return language.GetString(kText_InfoStereo) + "\n";
    case 6: return language.GetString(kText_InfoSurround51) + "\n";
    // Other counts read as the number followed by the language's word for channels, for example "8
    // " and that word.
    default: return Format("%d ", channels) + language.GetString(kText_InfoChannelsWord) + "\n";
    }
}

/// The lines every kind of track may have: its language and its name.
template <typename TrackInfo>
void DescribeTrack(const TrackInfo& track, const FileInfoTextSink& append, const ZemLanguage& language) {
    // Each line is skipped when its field is empty. The template serves video, audio and data
    // tracks alike.
    if (!track.language.empty()) {
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoLanguage));
        append(EIGHT_BLANKS);
        // LanguageName turns the stored language code into a name in the current language.
        append(LanguageName(track.language, language) + "\n");
    }
    if (!track.title.empty()) {
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoTrackTitle));
        append(EIGHT_BLANKS);
        append(track.title + "\n");
    }
}

void DescribeVideoStreams(const VideoStreamInfoArray& streams, const FileInfoTextSink& append,
                          const ZemLanguage& language) {
    for (size_t index = 0; index < streams.GetCount(); ++index) {
        const _VideoStreamInfo& video = streams[index];
        append(Heading(language.GetString(kText_InfoVideoStream), index, streams.GetCount(),
                       TrackRemark(video.is_default && streams.GetCount() > 1, video.attached_pic, language)));
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoCodec));
        append(NINE_BLANKS);
        append(video.codec);
        append("\n");
        // A width of 0 means the size is unknown, and the line is left out.
        if (video.width != 0) {
            append(EIGHT_BLANKS);
            append(language.GetString(kText_InfoFrameSize));
            append(Format("        %dx%d\n", video.width, video.height));
        }
        // Both parts must be positive, which also keeps AspectText from dividing by 0.
        if (video.aspect_num > 0 && video.aspect_den > 0) {
            append(EIGHT_BLANKS);
            append(language.GetString(kText_InfoDisplayAspect));
            append(AspectText(video.aspect_num, video.aspect_den));
        }
        // Unlike audio and data, an unknown video bit rate leaves the line out, so
        // KilobitsPerSecond's "unknown" never appears here.
        if (video.bit_rate > 0) {
            append(EIGHT_BLANKS);
            append(language.GetString(kText_InfoBitRate));
            append(KilobitsPerSecond(video.bit_rate, language));
        }
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoFrameRate));
        // Always written, with two decimals; the cast matches %f whatever type frame_rate has.
        append(Format("        %0.2ffps\n", static_cast<double>(video.frame_rate)));
        // Example: rotation 90 with mirroring reads "90°" followed by a comma and the mirrored
        // text; mirroring alone reads "0°" with the same addition.
        if (video.rotation != 0 || video.flipped) {
            append(EIGHT_BLANKS);
            append(language.GetString(kText_InfoRotation));
            std::string turn = Format("        %d°", video.rotation);
            if (video.flipped) turn += ", " + language.GetString(kText_InfoMirrored);
            append(turn + "\n");
        }
        DescribeTrack(video, append, language);
    }
}

void DescribeAudioStreams(const AudioStreamInfoArray& streams, const FileInfoTextSink& append,
                          const ZemLanguage& language) {
    for (size_t index = 0; index < streams.GetCount(); ++index) {
        const _AudioStreamInfo& audio = streams[index];
        append(Heading(language.GetString(kText_InfoAudioStream), index, streams.GetCount(),
                       TrackRemark(audio.is_default && streams.GetCount() > 1, false, language)));
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoCodec));
        append(EIGHT_BLANKS);
        append(audio.codec);
        append("\n");
        // Bit rate, sample rate and channels are always written, even when unknown.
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
        DescribeTrack(audio, append, language);
    }
}

void DescribeDataStreams(const DataStreamInfoArray& streams, const FileInfoTextSink& append,
                         const ZemLanguage& language) {
    // Subtitle tracks and other data are headed and numbered apart, each among its own kind.
    size_t subtitleCount = 0;
    for (size_t index = 0; index < streams.GetCount(); ++index)
        if (streams[index].kind != _DataStreamInfo::Data) ++subtitleCount;
    const size_t dataCount = streams.GetCount() - subtitleCount;
    // Example: a subtitle, a data stream and a subtitle are headed subtitle 0, data (unnumbered,
    // being alone) and subtitle 1.
    size_t subtitleIndex = 0, dataIndex = 0;
    for (size_t index = 0; index < streams.GetCount(); ++index) {
        const _DataStreamInfo& data = streams[index];
        const bool subtitles = data.kind != _DataStreamInfo::Data;
        // Here the default flag is shown even for a lone track.
        const std::string remark = TrackRemark(data.is_default, false, language);
        if (subtitles)
            append(Heading(language.GetString(kText_InfoSubtitleStream), subtitleIndex++, subtitleCount, remark));
        else
            append(Heading(language.GetString(kText_InfoDataStream), dataIndex++, dataCount, remark));
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoCodec));
        append(NINE_BLANKS);
        append(data.codec);
        append("\n");
        append(EIGHT_BLANKS);
        append(language.GetString(kText_InfoBitRate));
        append(KilobitsPerSecond(data.bit_rate, language));
        // Only subtitles get the kind line: text subtitles by their own text, every other non-data
        // kind as picture subtitles.
        if (subtitles) {
            append(EIGHT_BLANKS);
            append(language.GetString(kText_InfoSubtitleKind));
            append(EIGHT_BLANKS);
            append(language.GetString(data.kind == _DataStreamInfo::TextSubtitle ? kText_InfoTextSubtitles
                                                                                 : kText_InfoPictureSubtitles) +
                   "\n");
        }
        DescribeTrack(data, append, language);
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
    // Hours are not wrapped, so a 30-hour file reads 30:00:00.
    append(Format("        %02d:%02d:%02d\n", info.hours, info.minutes, info.seconds));
    append(EIGHT_BLANKS);
    append(language.GetString(kText_InfoBitRate));
    append(KilobitsPerSecond(info.bit_rate, language));

    // Streams follow in a fixed order: all video, then all audio, then subtitles and data
    // together.
    DescribeVideoStreams(info.video_streams, append, language);
    DescribeAudioStreams(info.audio_streams, append, language);
    DescribeDataStreams(info.data_streams, append, language);
}
