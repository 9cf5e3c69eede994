#include "vemto/Names.h"

#include "vemto/OutputPath.h"
#include "vemto/ValueParsing.h"

namespace vemto {

namespace {

struct Alias {
    const char* name;
    const char* meaning;
};

const Alias kFormatAliases[] = {
    {"singlejpeg", "mjpeg"}, {"jpg", "mjpeg"}, {"jpeg", "mjpeg"},   {"thm", "mjpeg"},    {"m4a", "ipod"},
    {"m4v", "ipod"},         {"m4b", "ipod"},  {"mkv", "matroska"}, {"mka", "matroska"}, {"wmv", "asf"},
    {"wma", "asf"},          {"aac", "adts"},  {"mpg", "mpeg"},     {"mpeg1", "mpeg"},   {"mpeg2", "vob"},
    {"ts", "mpegts"},        {"oga", "ogg"},   {"ogv", "ogg"},      {"opus", "ogg"},     {"qt", "mov"},
};

// clang-format off
const Alias kVideoEncoderAliases[] = {
    {"xvid", "mpeg4"},          {"divx", "mpeg4"},        {"mpeg4", "mpeg4"},          {"h264", "libx264"},
    {"x264", "libx264"},        {"avc", "libx264"},       {"h265", "libx265"},         {"hevc", "libx265"},
    {"x265", "libx265"},        {"vp8", "libvpx"},        {"vp9", "libvpx-vp9"},       {"theora", "libtheora"},
    {"mpeg1", "mpeg1video"},    {"mpeg2", "mpeg2video"},  {"msmpeg4v3", "msmpeg4"},    {"msmpeg4v1", "msmpeg4v2"},
    {"mjpg", "mjpeg"},          {"jpeg", "mjpeg"},        {"flv1", "flv"},             {"sorenson", "flv"},
    {"dv", "dvvideo"},          {"wmv", "wmv2"},
};
// clang-format on

const Alias kAudioEncoderAliases[] = {
    {"mp3", "libmp3lame"}, {"lame", "libmp3lame"}, {"vorbis", "libvorbis"}, {"opus", "libopus"},
    {"faac", "aac"},       {"libfaac", "aac"},     {"wma", "wmav2"},        {"pcm", "pcm_s16le"},
    {"ac-3", "ac3"},       {"mp2", "mp2"},         {"adpcm_g726", "g726"},
};

const char* Lookup(const Alias* aliases, size_t count, const std::string& name) {
    for (size_t index = 0; index < count; ++index)
        if (name == aliases[index].name) return aliases[index].meaning;
    return nullptr;
}

}  // namespace

std::string FileExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return AsciiLower(path.substr(dot + 1));
}

const AVOutputFormat* ResolveOutputFormat(const std::string& formatName, const std::string& outputPath,
                                          std::string& error) {
    // "Auto" is "not set" here as for every value: the extension decides.
    std::string name = IsAuto(formatName) ? std::string() : AsciiLower(Trimmed(formatName));
    if (name.empty()) name = FileExtension(outputPath);
    if (name.empty()) {
        error = "cannot tell the output format: give a format or an output file name with an extension";
        return nullptr;
    }
    if (const char* alias = Lookup(kFormatAliases, std::size(kFormatAliases), name)) name = alias;
    const AVOutputFormat* format = av_guess_format(name.c_str(), nullptr, nullptr);
    if (!format) {
        // A name that is really an extension ("mp4", "flv" are both; "m2ts" is only an extension).
        const std::string byExtension = "x." + name;
        format = av_guess_format(nullptr, byExtension.c_str(), nullptr);
        // A picture's extension ("png", "bmp", "tif") names the picture-sequence format, which
        // opens files of its own; one picture goes to our own file instead, and its codec is
        // still told by the output's extension.
        if (format && std::string(format->name) == "image2") format = av_guess_format("image2pipe", nullptr, nullptr);
    }
    if (!format) {
        error = "output format '" + name + "' is not known";
        return nullptr;
    }
    if (!WritesOneLocalFile(format)) {
        error = "output format '" + std::string(format->name) +
                "' writes files or connections of its own and cannot be used; the output is one local file";
        return nullptr;
    }
    return format;
}

const AVCodec* ResolveEncoder(const std::string& requested, AVMediaType type, std::string& error) {
    std::string name = AsciiLower(Trimmed(requested));
    const bool video = type == AVMEDIA_TYPE_VIDEO;
    const char* alias = video ? Lookup(kVideoEncoderAliases, std::size(kVideoEncoderAliases), name)
                              : Lookup(kAudioEncoderAliases, std::size(kAudioEncoderAliases), name);
    // An alias of the other kind ("xvid" given as the sound encoder) is still known: it is
    // refused below as the wrong kind rather than reported missing.
    if (!alias)
        alias = video ? Lookup(kAudioEncoderAliases, std::size(kAudioEncoderAliases), name)
                      : Lookup(kVideoEncoderAliases, std::size(kVideoEncoderAliases), name);
    if (alias) name = alias;
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) {
        // A codec name ("h264", "mp3") finds its preferred encoder.
        if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(name.c_str()))
            codec = avcodec_find_encoder(descriptor->id);
    }
    if (!codec) {
        error = "encoder '" + Trimmed(requested) + "' is not available";
        return nullptr;
    }
    if (codec->type != type) {
        error = "'" + Trimmed(requested) + "' is not a" + std::string(video ? " video" : "n audio") + " encoder";
        return nullptr;
    }
    return codec;
}

}  // namespace vemto
