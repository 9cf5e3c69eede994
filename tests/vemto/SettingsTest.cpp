// What a command line turns into before any file is opened: the values profiles hold, the
// classic targets, and the values that must be refused with a message.
#include "vemto/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vemto;

namespace {

// A zero numerator stands for a source whose frame rate is not known. The profile test passes it
// so that no expected value there can depend on the source's rate.
const AVRational kUnknownRate{0, 1};
// Both standards are kept as exact rationals: 25/1 for PAL and 30000/1001 (about 29.97) for NTSC.
// Same compares them with av_cmp_q, so a decimal that only comes near them would not match.
const AVRational kPal{25, 1};
const AVRational kNtsc{30000, 1001};

/// Builds the settings for `options` followed by an input and `output`.
bool Build(std::vector<std::string> options, AVRational inputRate, Settings& settings, std::string& error,
           const std::string& output = "/tmp/out.mp4") {
    // The input and the output go after the caller's options, so every option is read as coming
    // before "-i". The output is always the last word, and its extension is what the "-f Auto" and
    // no-extension cases depend on. The vector is taken by value, so the caller's list is not
    // changed.
    options.insert(options.end(), {"-i", "/tmp/in.mov", output});
    CommandLine command;
    // A refusal from parsing and a refusal from building both come back as false with `error`
    // filled. The refusal test therefore checks messages without knowing which stage gave them.
    if (!CommandLine::Parse(options, command, error)) return false;
    return BuildSettings(command, inputRate, settings, error);
}

// Joins the words with single spaces and puts none before the first, so {"-ss", "2.40"} gives "-ss
// 2.40". An empty word still adds its space: {"-ab", ""} gives "-ab ".
std::string Joined(const std::vector<std::string>& options) {
    std::string text;
    for (const std::string& option : options) text += (text.empty() ? "" : " ") + option;
    return text;
}

// A null encoder means the output format's own choice. Turning it into text lets EXPECT_EQ compare
// plain strings and print something readable, with no null dereference.
std::string EncoderName(const AVCodec* codec) { return codec ? codec->name : "(format's own)"; }

// An empty optional counts as no match, so a case that expects a rate fails when none was set.
// av_cmp_q compares values rather than fields, so 50/2 matches 25/1.
bool Same(const std::optional<AVRational>& rate, AVRational expected) { return rate && av_cmp_q(*rate, expected) == 0; }

}  // namespace

// Each case builds from the same unknown source rate and then runs its own check on the settings.
TEST(ConverterSettings, profile_values_are_read) {
    struct Case {
        std::vector<std::string> options;
        std::function<void(const Settings&)> check;
    };
    // Each case's options stand alone, since Build starts from a fresh CommandLine and Settings
    // every time.
    const Case cases[] = {
        {{"-ss", "2.40", "-t", "00:01:02.5", "-itsoffset", "1.5"},
         [](const Settings& s) {
             EXPECT_DOUBLE_EQ(s.start, 2.4);
             // "00:01:02.5" is 0 h, 1 min and 2.5 s, which traces to 60 + 2.5 = 62.5 seconds.
             EXPECT_DOUBLE_EQ(s.duration, 62.5);
             EXPECT_DOUBLE_EQ(s.inputOffset, 1.5);
         }},
        {{"-itsoffset", "24:00:00"}, [](const Settings& s) { EXPECT_EQ(s.inputOffset, 86400); }},
        {{"-t", "Full"}, [](const Settings& s) { EXPECT_EQ(s.duration, 0); }},
        {{"-t", "0.00", "-ss", "auto"}, [](const Settings& s) { EXPECT_EQ(s.duration + s.start, 0); }},
        {{"-s", "hd720"},
         [](const Settings& s) {
             // "hd720" is a named size, read as 1280 by 720.
             EXPECT_EQ(s.video.width, 1280);
             EXPECT_EQ(s.video.height, 720);
         }},
        {{"-s", "768x576 (PAL)"},
         [](const Settings& s) {
             // Words after the size, such as "(PAL)", are expected to be ignored.
             EXPECT_EQ(s.video.width, 768);
             EXPECT_EQ(s.video.height, 576);
         }},
        {{"-s", "Auto"}, [](const Settings& s) { EXPECT_EQ(s.video.width + s.video.height, 0); }},
        {{"-s", "16384x16384"}, [](const Settings& s) { EXPECT_EQ(s.video.width, 16384); }},
        {{"-b", "1500k", "-ab", "128", "-maxrate", "2M", "-minrate", "768", "-bufsize", "1835", "-bt", "20000000"},
         [](const Settings& s) {
             EXPECT_EQ(s.video.bitRate, 1500000);
             // A bare "128" is read as kilobits, giving 128000. The bare "768" for -minrate and
             // "1835" for -bufsize below are read the same way.
             EXPECT_EQ(s.audio.bitRate, 128000);
             EXPECT_EQ(s.video.maxRate, 2000000);
             EXPECT_EQ(s.video.minRate, 768000);
             EXPECT_EQ(s.video.bufferSize, 1835000);
             // A bare value this large is expected to stand as bits per second, not to be
             // multiplied by 1000.
             EXPECT_EQ(s.video.tolerance, 20000000);
         }},
        {{"-b", "Auto", "-ab", ""},
         [](const Settings& s) { EXPECT_EQ(s.video.bitRate + s.audio.bitRate, 0) << "the converter chooses"; }},
        {{"-b", "500", "-b:v", "800", "-ab", "96", "-b:a", "160"},
         [](const Settings& s) {
             // When both the -b and the -b:v spellings are given, the -b:v value (800 kbit/s) is
             // the one expected. The audio pair below behaves the same way.
             EXPECT_EQ(s.video.bitRate, 800000) << "today's spelling wins";
             EXPECT_EQ(s.audio.bitRate, 160000);
         }},
        {{"-ac", "2 (Stereo)", "-ar", "44100"},
         [](const Settings& s) {
             // Only the leading number of "2 (Stereo)" counts.
             EXPECT_EQ(s.audio.channels, 2);
             EXPECT_EQ(s.audio.sampleRate, 44100);
         }},
        {{"-vcodec", "xvid", "-acodec", "mp3"},
         [](const Settings& s) {
             // The profile names are expected to map to FFmpeg encoders: "xvid" to mpeg4 and "mp3"
             // to libmp3lame.
             EXPECT_EQ(EncoderName(s.video.encoder), "mpeg4");
             EXPECT_EQ(EncoderName(s.audio.encoder), "libmp3lame");
         }},
        {{"-vcodec", "libx264", "-c:v", "mpeg4", "-acodec", "Auto"},
         [](const Settings& s) {
             EXPECT_EQ(EncoderName(s.video.encoder), "mpeg4");
             // "Auto" for audio leaves the encoder null, leaving the choice to the output format.
             EXPECT_EQ(s.audio.encoder, nullptr);
         }},
        {{"-croptop", "10", "-cropbottom", "12", "-cropleft", "8192", "-padtop", "4", "-padright", "6", "-padcolor",
          "#FF8000"},
         [](const Settings& s) {
             EXPECT_EQ(s.video.cropTop, 10);
             EXPECT_EQ(s.video.cropBottom, 12);
             // 8192 is accepted here, and the refusal test rejects 8193 for -padleft.
             EXPECT_EQ(s.video.cropLeft, 8192);
             // Sides that are not given stay at 0.
             EXPECT_EQ(s.video.cropRight, 0);
             EXPECT_EQ(s.video.padTop, 4);
             EXPECT_EQ(s.video.padRight, 6);
             // "#FF8000" is expected as the number 0xFF8000.
             EXPECT_EQ(s.video.padColour, 0xFF8000u);
         }},
        {{"-r", "29.97", "-aspect", "16:9"},
         [](const Settings& s) {
             // "29.97" must come out exactly as 30000/1001, not as 2997/100.
             EXPECT_TRUE(Same(s.video.frameRate, kNtsc));
             EXPECT_TRUE(Same(s.video.aspect, AVRational{16, 9}));
         }},
        {{"-r", "1"},
         [](const Settings& s) {
             // 1 and 240 are the accepted ends of the range. The refusal test rejects 0.999 and
             // 240.5.
             EXPECT_TRUE(Same(s.video.frameRate, AVRational{1, 1}));
         }},
        {{"-r", "240"},
         [](const Settings& s) {
             EXPECT_TRUE(Same(s.video.frameRate, AVRational{240, 1}));
         }},
        {{"-s", "16000x16384", "-padleft", "192", "-padright", "192"},
         [](const Settings& s) { EXPECT_EQ(s.video.width + s.video.padLeft + s.video.padRight, 16384); }},
        {{"-r", "Auto", "-aspect", "auto"},
         [](const Settings& s) {
             // "Auto" leaves both optionals empty rather than setting a value.
             EXPECT_FALSE(s.video.frameRate);
             EXPECT_FALSE(s.video.aspect);
         }},
        {{"-vn", "-an"},
         [](const Settings& s) {
             EXPECT_FALSE(s.video.enabled);
             EXPECT_FALSE(s.audio.enabled);
         }},
        {{"-pass", "2", "-passlogfile", " /tmp/my stats "},
         [](const Settings& s) {
             EXPECT_EQ(s.video.pass, 2);
             // Spaces at both ends of the path are dropped, and the space inside is kept.
             EXPECT_EQ(s.video.passLogFile, "/tmp/my stats");
         }},
        {{"-pass", "Auto", "-vframes", "10", "-aframes", "0"},
         [](const Settings& s) {
             // "Auto" for -pass gives 0.
             EXPECT_EQ(s.video.pass, 0);
             EXPECT_EQ(s.video.maxFrames, 10);
             EXPECT_EQ(s.audio.maxFrames, 0);
         }},
        {{"-qscale", "2 (high)", "-crf", "23", "-g", "12", "-top", "-1", "-pix_fmt", "YUV420P"},
         [](const Settings& s) {
             // value_or(0) makes an unset value fail the comparison instead of throwing.
             EXPECT_EQ(s.video.qscale.value_or(0), 2);
             EXPECT_EQ(s.video.crf.value_or(0), 23);
             EXPECT_EQ(s.video.gop, 12);
             // -1 is accepted here, and the refusal test rejects 2.
             EXPECT_EQ(s.video.topFieldFirst, -1);
             // The name is expected in lower case, so "YUV420P" gives "yuv420p".
             EXPECT_EQ(s.video.pixelFormat, "yuv420p");
         }},
        {{"-author", "Zoë \x0B", "-title", " "},
         [](const Settings& s) {
             using Tags = std::vector<std::pair<std::string, std::string>>;
             // One -author gives two tags, "artist" then "author", in that order.
             EXPECT_EQ(s.metadata, (Tags{{"artist", "Zoë \""}, {"author", "Zoë \""}})) << "a blank title is no title";
         }},
        {{"-f", "Auto"}, [](const Settings& s) { EXPECT_STREQ(s.format->name, "mp4") << "the extension decides"; }},
        {{"-f", "avi"}, [](const Settings& s) { EXPECT_STREQ(s.format->name, "avi"); }},
    };
    // ASSERT_TRUE returns from the whole test, so the first case that is refused hides every case
    // after it. SCOPED_TRACE names that case.
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.options));
        Settings settings;
        std::string error;
        ASSERT_TRUE(Build(c.options, kUnknownRate, settings, error)) << error;
        // A successful build must always set a format, because several checks dereference
        // `s.format->name`.
        ASSERT_NE(settings.format, nullptr);
        c.check(settings);
    }
}

// Each case carries its own source rate. A target without a pal-, ntsc- or film- prefix takes its
// standard from that rate.
TEST(ConverterSettings, targets_set_the_classic_values_of_their_standard) {
    struct Case {
        std::vector<std::string> options;
        // The rate handed to BuildSettings as the source's rate, for example 60000/1001 for a vcd
        // case that is expected to come out as NTSC.
        AVRational inputRate;
        // The name of the muxer expected to be chosen.
        const char* format;
        int width, height;
        AVRational frameRate;
        const char* videoEncoder;
        const char* audioEncoder;
    };
    // clang-format off
    const Case cases[] = {
        {{"-target", "pal-dvd"}, kNtsc, "dvd", 720, 576, kPal, "mpeg2video", "ac3"},
        {{"-target", "PAL-DVD"}, kNtsc, "dvd", 720, 576, kPal, "mpeg2video", "ac3"},
        {{"-target", "ntsc-vcd"}, kPal, "vcd", 352, 240, kNtsc, "mpeg1video", "mp2"},
        {{"-target", "film-dvd"}, kPal, "dvd", 720, 480, AVRational{24000, 1001}, "mpeg2video", "ac3"},
        {{"-target", "pal-svcd"}, kNtsc, "svcd", 480, 576, kPal, "mpeg2video", "mp2"},
        {{"-target", "ntsc-dv"}, kPal, "dv", 720, 480, kNtsc, "dvvideo", "pcm_s16le"},
        // Without a prefix the source's rate decides: 25 or 50 frames a second is PAL.
        {{"-target", "dvd"}, kPal, "dvd", 720, 576, kPal, "mpeg2video", "ac3"},
        {{"-target", "dvd"}, AVRational{50, 1}, "dvd", 720, 576, kPal, "mpeg2video", "ac3"},
        {{"-target", "dvd"}, kNtsc, "dvd", 720, 480, kNtsc, "mpeg2video", "ac3"},
        {{"-target", "vcd"}, AVRational{24000, 1001}, "vcd", 352, 240, kNtsc, "mpeg1video", "mp2"},
        {{"-target", "vcd"}, AVRational{60000, 1001}, "vcd", 352, 240, kNtsc, "mpeg1video", "mp2"},
        {{"-target", "svcd"}, kUnknownRate, "svcd", 480, 576, kPal, "mpeg2video", "mp2"},
        // Options given with a target win over its values.
        {{"-target", "pal-dvd", "-s", "352x288", "-f", "mp4", "-vcodec", "xvid", "-r", "12.5"},
         kPal,
         "mp4",
         352,
         288,
         AVRational{25, 2},
         "mpeg4",
         "ac3"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The trace adds the source rate as "num/den", for example "-target dvd from 25/1".
        SCOPED_TRACE(Joined(c.options) + " from " + std::to_string(c.inputRate.num) + "/" +
                     std::to_string(c.inputRate.den));
        Settings settings;
        std::string error;
        // The output ends in ".mpg", so the format comes from the target. The last case's "-f mp4"
        // is expected to win over it.
        ASSERT_TRUE(Build(c.options, c.inputRate, settings, error, "/tmp/out.mpg")) << error;
        ASSERT_NE(settings.format, nullptr);
        EXPECT_STREQ(settings.format->name, c.format);
        EXPECT_EQ(settings.video.width, c.width);
        EXPECT_EQ(settings.video.height, c.height);
        // The last case expects "-r 12.5" to be exactly 25/2.
        EXPECT_TRUE(Same(settings.video.frameRate, c.frameRate));
        EXPECT_EQ(EncoderName(settings.video.encoder), c.videoEncoder);
        EXPECT_EQ(EncoderName(settings.audio.encoder), c.audioEncoder);
    }
}

// The pixel format is expected to follow the DV variant of the target, whatever the source rate.
TEST(ConverterSettings, dv_sampling_follows_the_standard) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"-target", "pal-dv"}, "yuv420p"},
        {{"-target", "ntsc-dv"}, "yuv411p"},
        {{"-target", "dv50"}, "yuv422p"},
    };
    for (const auto& [options, pixelFormat] : cases) {
        Settings settings;
        std::string error;
        // Every case uses a PAL source rate and a ".dv" output. ntsc-dv still gets yuv411p, so its
        // prefix decides and not the source.
        ASSERT_TRUE(Build(options, kPal, settings, error, "/tmp/out.dv")) << error;
        EXPECT_EQ(settings.video.pixelFormat, pixelFormat) << Joined(options);
    }
}

TEST(ConverterSettings, unusable_values_are_refused_with_a_message) {
    struct Case {
        std::vector<std::string> options;
        const char* message;
        // The default output ends in ".mp4". Only the last case passes an output with no
        // extension, and that case is expected to fail on the output format.
        std::string output = "/tmp/out.mp4";
    };
    const Case cases[] = {
        {{"-t", "-1"}, "option -t needs a time in seconds or as HH:MM:SS from 0 seconds up"},
        {{"-ss", "-3"}, "option -ss needs a time"},
        {{"-t", "abc"}, "option -t needs a time"},
        {{"-ss", "1:2:3:4"}, "option -ss needs a time"},
        {{"-itsoffset", "soon"}, "option -itsoffset needs a time"},
        {{"-itsoffset", "-1.5"}, "option -itsoffset needs a time in seconds or as HH:MM:SS from 0 to 86400 seconds"},
        {{"-itsoffset", "86400.5"}, "from 0 to 86400 seconds"},
        {{"-s", "0x0"}, "option -s needs a frame size"},
        {{"-s", "16385x16"}, "option -s needs a frame size"},
        {{"-s", "big"}, "option -s needs a frame size"},
        {{"-b", "fast"}, "option -b needs a bit rate"},
        {{"-ab", "-64"}, "option -ab needs a bit rate"},
        {{"-maxrate", "0"}, "option -maxrate needs a bit rate"},
        {{"-ar", "100"}, "option -ar needs a whole number from 1000 to 768000"},
        {{"-ac", "0"}, "option -ac needs a whole number from 1 to 16"},
        {{"-ac", "17"}, "option -ac"},
        {{"-ac", "Stereo"}, "option -ac"},
        {{"-threads", "65"}, "option -threads"},
        {{"-croptop", "-2"}, "option -croptop"},
        {{"-padleft", "8193"}, "option -padleft"},
        {{"-padcolor", "red"}, "option -padcolor needs a colour"},
        {{"-aspect", "wide"}, "option -aspect needs a ratio"},
        {{"-r", "0"}, "option -r needs a frame rate"},
        {{"-r", "fast"}, "option -r needs a frame rate"},
        {{"-r", "0.5"}, "option -r needs a frame rate from 1 to 240"},
        {{"-r", "1/2"}, "option -r needs a frame rate from 1 to 240"},
        {{"-r", "0.999"}, "option -r needs a frame rate from 1 to 240"},
        {{"-r", "240.5"}, "option -r needs a frame rate from 1 to 240"},
        // Bands count: the picture written is the size plus its bands.
        {{"-s", "16384x16384", "-padtop", "2"}, "a picture of 16384x16386 is larger than the converter takes"},
        {{"-s", "16000x16384", "-padleft", "200", "-padright", "200"}, "a picture of 16400x16384 is larger"},
        {{"-pix_fmt", "nosuch"}, "option -pix_fmt needs a pixel format"},
        {{"-top", "2"}, "option -top"},
        {{"-qscale", "0"}, "option -qscale needs a number from 0.01 to 255"},
        {{"-crf", "70"}, "option -crf needs a number from 0 to 63"},
        {{"-pass", "3"}, "option -pass"},
        {{"-vframes", "-1"}, "option -vframes needs a whole number from 0 up"},
        {{"-aframes", "many"}, "option -aframes needs a whole number"},
        {{"-vcodec", "aac"}, "'aac' is not a video encoder"},
        {{"-acodec", "nosuch"}, "encoder 'nosuch' is not available"},
        {{"-target", "bluray"}, "option -target needs one of vcd, svcd, dvd, dv, dv50"},
        {{"-target", "ntsc-"}, "option -target needs one of"},
        {{"-f", "nosuch"}, "output format 'nosuch' is not known"},
        {{}, "cannot tell the output format", "/tmp/out"},
    };
    // Every case must be refused. EXPECT is used, not ASSERT, so one case that is wrongly accepted
    // does not hide the rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.options) + " " + c.output);
        Settings settings;
        std::string error;
        // The source rate is PAL for all cases, so a refusal cannot come from an unknown rate.
        EXPECT_FALSE(Build(c.options, kPal, settings, error, c.output));
        // A refusal must always come with a message. An empty one would also make the search below
        // match nothing.
        EXPECT_FALSE(error.empty());
        // The expected text only has to appear somewhere in the message. Short entries such as
        // "option -ac" accept any wording that follows.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
