// Every shipped profile converts a clip along the application's own road: profile file, option
// string, command line, argument splitting, the converter started by the process layer, and the
// protocol reading its output.
#include "joblist/ConvertCommand.h"
#include "joblist/MediaProbe.h"
#include "joblist/ZemFileInfo.h"
#include "lang/ZemLanguage.h"
#include "profile/ProfileFromFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/vemto/ConversionRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace qmtest;
namespace fs = std::filesystem;

namespace {

// Matches the "-t 4" used to make the clip. Progress and duration are compared against it.
constexpr double kClipSeconds = 4.0;

class ProfileConversion : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        s_clip = s_dir->Path() + "/source clip é.mp4";
        // The name has a blank and an "é", so quoting and argument splitting are exercised with a
        // non-ASCII path.
        s_made = MakeClip(s_clip,
                          "-f lavfi -i testsrc2=size=320x240:rate=12 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                          "-af aformat=channel_layouts=stereo -t 4 -c:v libx264 -preset ultrafast -c:a aac -shortest");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (!s_made) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
    }

    static TempDir* s_dir;
    static std::string s_clip;
    static bool s_made;
};

TempDir* ProfileConversion::s_dir = nullptr;
std::string ProfileConversion::s_clip;
bool ProfileConversion::s_made = false;

/// The codec an encoder name of a profile writes.
std::string CodecOfEncoder(const std::string& encoder) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    return codec ? avcodec_get_name(codec->id) : encoder;
}

/// Part of the name a demuxer gives the files a muxer writes.
std::string DemuxerOf(const std::string& format) {
    // clang-format off
    static const std::map<std::string, std::string> names = {
        {"ipod", "mp4"}, {"psp", "mp4"},  {"mp4", "mp4"},  {"mov", "mov"},      {"3gp", "3gp"},
        {"3g2", "3g2"},  {"avi", "avi"},  {"asf", "asf"},  {"flv", "flv"},      {"vcd", "mpeg"},
        {"dvd", "mpeg"}, {"mpeg", "mpeg"}, {"matroska", "matroska"}, {"webm", "webm"}, {"mp3", "mp3"},
        {"mp2", "mp3"},  {"wav", "wav"},  {"flac", "flac"}, {"ogg", "ogg"},     {"ac3", "ac3"},
        {"adts", "aac"},
    };
    // clang-format on
    const auto found = names.find(format);
    // Formats without an entry map to themselves. The result is searched for inside the container
    // name, because a demuxer's name may list several formats.
    return found == names.end() ? format : found->second;
}

}  // namespace

TEST_F(ProfileConversion, every_shipped_profile_converts_a_clip) {
    g_language.ParseLine("LANGCODE=enu");
    _ZemFileInfo source;
    ASSERT_EQ(GetAVFileInfo(s_clip, source), 1);
    int converted = 0;
    // Each .pf file under resources/profile is converted in turn. converted counts them for the
    // minimum checked at the end.
    for (const auto& entry : fs::directory_iterator(fs::path(qmtest::SourceDir()) / "resources/profile")) {
        if (entry.path().extension() != ".pf") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        CProfileFromFile profile(entry.path().string());
        ASSERT_FALSE(profile.GetProfileName(false).empty());
        const std::string target = s_dir->Path() + "/out " + name + "." + profile.GetDefExt();
        const std::string arguments = BuildConvertArguments(profile, source, s_clip, target);

        ConversionRun run;
        // Up to 300 s per profile before the run counts as hung.
        ASSERT_TRUE(run.Run(arguments, 300)) << "did not end: " << arguments;
        ASSERT_EQ(run.GetExitCode(), 0) << arguments << "\n" << run.ErrorText();
        const std::vector<double> times = run.Times();
        ASSERT_FALSE(times.empty());
        // Reported progress times must never go backwards.
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
        // The whole duration, as far as the streams reach: the sound's last frame may end a
        // little after the picture's.
        EXPECT_NEAR(times.back(), kClipSeconds, 0.03) << "progress ends at the whole duration";

        const OutputFacts facts = ReadOutput(target);
        ASSERT_TRUE(facts.opened) << target;
        EXPECT_NE(facts.container.find(DemuxerOf(profile.GetFormatString())), std::string::npos) << facts.container;
        EXPECT_NEAR(facts.duration, kClipSeconds, 0.35);
        // A vn value of "True" marks an audio-only profile, which must produce no video stream.
        const bool audioOnly = profile.GetVal("vn") == "True";
        if (audioOnly) {
            EXPECT_TRUE(facts.videoCodec.empty()) << facts.videoCodec;
        } else {
            if (!profile.GetVal("vcodec").empty()) {
                EXPECT_EQ(facts.videoCodec, CodecOfEncoder(profile.GetVal("vcodec")));
            }
            int width = 0, height = 0;
            const std::string size = profile.GetVal("s");
            // "Auto" keeps the source's 320x240. Otherwise "WxH" is parsed, for example "176x144".
            // If parsing fails, both stay 0 and the check fails.
            if (size == "Auto")
                width = 320, height = 240;
            else
                std::sscanf(size.c_str(), "%dx%d", &width, &height);
            EXPECT_EQ(facts.width, width);
            EXPECT_EQ(facts.height, height);
        }
        // Checked for every profile, audio-only ones included.
        if (!profile.GetVal("acodec").empty()) {
            EXPECT_EQ(facts.audioCodec, CodecOfEncoder(profile.GetVal("acodec")));
        }
        ++converted;
    }
    EXPECT_GE(converted, 25);
}

TEST_F(ProfileConversion, psp_thumbnail_is_a_small_jpeg) {
    const std::string target = s_dir->Path() + "/thumb source.mp4";
    ConversionRun run;
    // Thumbnail for index 0. ThumbnailPath derives the picture's file name from the target, and
    // the picture must be a 160x120 JPEG without sound.
    ASSERT_TRUE(run.Run(BuildThumbnailArguments(0, s_clip, target), 60));
    ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
    const OutputFacts facts = ReadOutput(ThumbnailPath(target));
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(facts.videoCodec, "mjpeg");
    EXPECT_EQ(facts.width, 160);
    EXPECT_EQ(facts.height, 120);
    EXPECT_TRUE(facts.audioCodec.empty());
}
