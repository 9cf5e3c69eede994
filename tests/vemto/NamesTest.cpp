// Format and encoder names of every era, as profiles hold them.
#include "vemto/Names.h"

#include <gtest/gtest.h>

#include <string>

using namespace vemto;

TEST(ConverterNames, output_format_from_name_alias_or_extension) {
    struct Case {
        const char* formatName;
        // Only the extension of the last path part counts, so "/tmp/a.b/clip.flv" resolves by
        // ".flv" and not by the dot in the folder name.
        const char* outputPath;
        const char* format;  // the muxer's own name
    };
    // clang-format off
    const Case cases[] = {
        {"", "/tmp/out.mp4", "mp4"},
        {"", "/tmp/OUT.MKV", "matroska"},
        {"", "/tmp/clip.avi", "avi"},
        {"", "/tmp/a.b/clip.flv", "flv"},
        {"", "/tmp/x.m4a", "ipod"},
        {"", "/tmp/x.m4v", "ipod"},
        {"", "/tmp/x.wmv", "asf"},
        {"", "/tmp/x.wma", "asf"},
        {"", "/tmp/x.aac", "adts"},
        {"", "/tmp/x.mpg", "mpeg"},
        {"", "/tmp/x.ts", "mpegts"},
        {"", "/tmp/x.m2ts", "mpegts"},
        {"", "/tmp/x.mov", "mov"},
        {"", "/tmp/x.qt", "mov"},
        {"", "/tmp/x.ogv", "ogg"},
        {"", "/tmp/x.webm", "webm"},
        {"", "/tmp/x.mp3", "mp3"},
        {"", "/tmp/movie.THM", "mjpeg"},
        {"singlejpeg", "/tmp/movie.THM", "mjpeg"},
        {"avi", "/tmp/out.mp4", "avi"},
        {" MP4 ", "/tmp/out", "mp4"},
        {"mkv", "/tmp/out.avi", "matroska"},
        {"psp", "/tmp/out.mp4", "psp"},
        {"3gp", "/tmp/out.3gp", "3gp"},
        {"vob", "/tmp/out.vob", "vob"},
        {"mpeg2", "/tmp/out.mpg", "vob"},
        {"Auto", "/tmp/out.mkv", "matroska"},
        {"", "/tmp/naïve \"clip\".mp4", "mp4"},
        // One picture goes to the one output file, not to a numbered picture sequence.
        {"", "/tmp/shot.png", "image2pipe"},
        {"", "/tmp/shot.BMP", "image2pipe"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The trace spells each row as the option and path would be written, so a failing row can
        // be picked out of the loop.
        SCOPED_TRACE(std::string("-f \"") + c.formatName + "\" " + c.outputPath);
        std::string error;
        const AVOutputFormat* format = ResolveOutputFormat(c.formatName, c.outputPath, error);
        // ASSERT ends the test at the first row that resolves to nothing, because the next line
        // reads the returned format's name.
        ASSERT_NE(format, nullptr) << error;
        // Wrapped in std::string so the texts are compared, not the pointers.
        EXPECT_EQ(std::string(format->name), c.format);
    }
}

// A refusal returns null and explains why. The causes are: no extension, a dot only in a folder
// name, a trailing dot, an unknown name, or a format that writes outside the one output. A named
// format is not rescued by the extension: "h264x" with out.mp4 is still refused.
TEST(ConverterNames, output_format_that_cannot_be_told_is_refused) {
    struct Case {
        const char* formatName;
        const char* outputPath;
        // Only a fragment of the message, matched by find, so wording around it may change.
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"", "/tmp/out", "cannot tell the output format"},
        {"", "/tmp/a.folder/out", "cannot tell the output format"},
        {"", "/tmp/out.", "cannot tell the output format"},
        {"", "/tmp/out.nosuch", "output format 'nosuch' is not known"},
        {"nosuch", "/tmp/out.mp4", "output format 'nosuch' is not known"},
        {"h264x", "/tmp/out.mp4", "is not known"},
        // Formats that open files or connections of their own could write past the output.
        {"hls", "/tmp/out.m3u8", "writes files or connections of its own"},
        {"", "/tmp/out.m3u8", "writes files or connections of its own"},
        {"segment", "/tmp/out.mp4", "writes files or connections of its own"},
        {"image2", "/tmp/out.png", "writes files or connections of its own"},
        {"tee", "/tmp/out.mp4", "writes files or connections of its own"},
        {"rtp", "/tmp/out.rtp", "writes files or connections of its own"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("-f \"") + c.formatName + "\" " + c.outputPath);
        std::string error;
        // The null result and the message are both required; a refusal that leaves error empty
        // fails the row.
        EXPECT_EQ(ResolveOutputFormat(c.formatName, c.outputPath, error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Every row must resolve to an encoder that the libraries report as encoding. Case and spaces are
// ignored ("DivX", " libx264 "), and some names lead to another encoder than their own:
// "msmpeg4v1" to msmpeg4v2, "faac" to aac.
TEST(ConverterNames, encoders_of_every_era) {
    struct Case {
        const char* name;
        AVMediaType type;
        const char* encoder;
    };
    // clang-format off
    const Case cases[] = {
        {"xvid", AVMEDIA_TYPE_VIDEO, "mpeg4"},
        {"DivX", AVMEDIA_TYPE_VIDEO, "mpeg4"},
        {"mpeg4", AVMEDIA_TYPE_VIDEO, "mpeg4"},
        {"h264", AVMEDIA_TYPE_VIDEO, "libx264"},
        {"x264", AVMEDIA_TYPE_VIDEO, "libx264"},
        {"AVC", AVMEDIA_TYPE_VIDEO, "libx264"},
        {" libx264 ", AVMEDIA_TYPE_VIDEO, "libx264"},
        {"h265", AVMEDIA_TYPE_VIDEO, "libx265"},
        {"hevc", AVMEDIA_TYPE_VIDEO, "libx265"},
        {"x265", AVMEDIA_TYPE_VIDEO, "libx265"},
        {"vp8", AVMEDIA_TYPE_VIDEO, "libvpx"},
        {"vp9", AVMEDIA_TYPE_VIDEO, "libvpx-vp9"},
        {"theora", AVMEDIA_TYPE_VIDEO, "libtheora"},
        {"mpeg1", AVMEDIA_TYPE_VIDEO, "mpeg1video"},
        {"mpeg2", AVMEDIA_TYPE_VIDEO, "mpeg2video"},
        {"mpeg2video", AVMEDIA_TYPE_VIDEO, "mpeg2video"},
        {"msmpeg4v3", AVMEDIA_TYPE_VIDEO, "msmpeg4"},
        {"msmpeg4v1", AVMEDIA_TYPE_VIDEO, "msmpeg4v2"},
        {"flv", AVMEDIA_TYPE_VIDEO, "flv"},
        {"wmv", AVMEDIA_TYPE_VIDEO, "wmv2"},
        {"dv", AVMEDIA_TYPE_VIDEO, "dvvideo"},
        {"mjpeg", AVMEDIA_TYPE_VIDEO, "mjpeg"},
        {"mp3", AVMEDIA_TYPE_AUDIO, "libmp3lame"},
        {"lame", AVMEDIA_TYPE_AUDIO, "libmp3lame"},
        {"vorbis", AVMEDIA_TYPE_AUDIO, "libvorbis"},
        {"opus", AVMEDIA_TYPE_AUDIO, "libopus"},
        {"faac", AVMEDIA_TYPE_AUDIO, "aac"},
        {"AAC", AVMEDIA_TYPE_AUDIO, "aac"},
        {"wma", AVMEDIA_TYPE_AUDIO, "wmav2"},
        {"ac-3", AVMEDIA_TYPE_AUDIO, "ac3"},
        {"pcm", AVMEDIA_TYPE_AUDIO, "pcm_s16le"},
        {"mp2", AVMEDIA_TYPE_AUDIO, "mp2"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The asked media type limits which encoders qualify; the same name asked for the other
        // kind is refused in the next test.
        const AVCodec* codec = ResolveEncoder(c.name, c.type, error);
        ASSERT_NE(codec, nullptr) << error;
        EXPECT_EQ(std::string(codec->name), c.encoder);
        // A codec found by name could be a decoder of that name; this checks that an encoder was
        // returned.
        EXPECT_TRUE(av_codec_is_encoder(codec));
    }
}

// The two kinds of refusal give different messages. A name with no encoder behind it, including an
// empty one or a codec that can only be decoded, "is not available". An encoder of another kind
// "is not a video encoder" or "is not an audio encoder".
TEST(ConverterNames, unknown_encoders_and_wrong_kinds_are_refused) {
    struct Case {
        const char* name;
        AVMediaType type;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"nosuchcodec", AVMEDIA_TYPE_VIDEO, "encoder 'nosuchcodec' is not available"},
        {"", AVMEDIA_TYPE_VIDEO, "is not available"},
        // Codecs the libraries can decode but not encode.
        {"vp6", AVMEDIA_TYPE_VIDEO, "encoder 'vp6' is not available"},
        {"mp3", AVMEDIA_TYPE_VIDEO, "'mp3' is not a video encoder"},
        {"aac", AVMEDIA_TYPE_VIDEO, "'aac' is not a video encoder"},
        {"libmp3lame", AVMEDIA_TYPE_VIDEO, "is not a video encoder"},
        {"h264", AVMEDIA_TYPE_AUDIO, "'h264' is not an audio encoder"},
        {"xvid", AVMEDIA_TYPE_AUDIO, "'xvid' is not an audio encoder"},
        {"libx264", AVMEDIA_TYPE_AUDIO, "is not an audio encoder"},
        {"srt", AVMEDIA_TYPE_VIDEO, "is not a video encoder"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(ResolveEncoder(c.name, c.type, error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The rows expect the extension of the last path part only, lower-cased. "out.tar.gz" gives "gz".
// A last part without a dot, or ending in one, gives an empty extension, as does an empty path.
TEST(ConverterNames, file_extension_of_the_last_path_part) {
    struct Case {
        const char* path;
        const char* extension;
    };
    const Case cases[] = {
        {"/tmp/out.MP4", "mp4"}, {"out.tar.gz", "gz"}, {"/tmp/a.b/out", ""},
        {"/tmp/out", ""},        {"/tmp/out.", ""},    {"", ""},
        {"/tmp/é.Mkv", "mkv"},
    };
    // This loop has no SCOPED_TRACE, so the path is streamed into the failure message instead.
    for (const Case& c : cases) EXPECT_EQ(FileExtension(c.path), c.extension) << c.path;
}
