// Files as programs other than the ffmpeg program write them: a phone's turned picture, bare
// elementary streams from the encoders' own command lines, and a GStreamer transport stream with
// B-frames trimmed in the middle.
#include "joblist/ConvertCommand.h"
#include "tests/support/DisplayMatrix.h"
#include "tests/support/TempDir.h"
#include "tests/vemto/ConversionRun.h"
#include "tests/vemto/MediaTimeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace qmtest;

namespace {

/// Runs a shell command of the test's own; false when it fails, its messages then written out.
bool Shell(const std::string& command) {
    FILE* pipe = popen(("{ " + command + "; } 2>&1").c_str(), "r");
    if (!pipe) return false;
    std::string messages;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) messages.append(buffer, read);
    const bool succeeded = pclose(pipe) == 0;
    if (!succeeded) std::fprintf(stderr, "%s\n%s\n", command.c_str(), messages.c_str());
    return succeeded;
}

/// The first of `programs` that is not installed; empty when all are.
std::string MissingProgram(std::initializer_list<const char*> programs) {
    for (const char* program : programs)
        if (!Shell(std::string("command -v ") + program)) return program;
    return std::string();
}

/// Fails the test clearly when a program that writes the fixtures is missing.
#define REQUIRE_PROGRAMS(...)                                                                     \
    if (const std::string missing = MissingProgram({__VA_ARGS__}); !missing.empty())              \
    FAIL() << "the program \"" << missing << "\" is needed to make the test media (tools/setup.sh installs it)"

bool HasDisplayMatrix(const std::string& path) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(context, nullptr);
    bool found = false;
    for (unsigned index = 0; index < context->nb_streams; ++index)
        found = found || av_stream_get_side_data(context->streams[index], AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    avformat_close_input(&context);
    return found;
}

/// A square grey grid turned by a display matrix's meaning: mirrored left to right first, then
/// turned clockwise.
std::vector<uint8_t> Turned(const std::vector<uint8_t>& grid, int side, int clockwise, bool mirrored) {
    std::vector<uint8_t> result = grid;
    if (mirrored)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) result[y * side + x] = grid[y * side + side - 1 - x];
    for (int turn = 0; turn < clockwise / 90; ++turn) {
        const std::vector<uint8_t> before = result;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) result[y * side + x] = before[(side - 1 - x) * side + y];
    }
    return result;
}

class OtherWriters : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return m_dir.Path() + "/" + name; }
    TempDir m_dir;
};

}  // namespace

TEST_F(OtherWriters, a_turned_picture_is_converted_upright) {
    REQUIRE_PROGRAMS("gst-launch-1.0");
    // SMPTE bars: left and right, top and bottom all differ, so every turn and mirror shows.
    const std::string plain = In("stored.mp4");
    ASSERT_TRUE(Shell("gst-launch-1.0 -q videotestsrc num-buffers=10 ! "
                      "video/x-raw,format=I420,width=320,height=240,framerate=25/1 ! x264enc ! mp4mux ! filesink "
                      "location=" +
                      QuotedPath(plain)));
    constexpr int kSide = 24;
    const std::vector<uint8_t> stored = GreyPictureAt(plain, 0, kSide, kSide);
    ASSERT_FALSE(stored.empty());

    struct Case {
        const char* name;
        int a, b, c, d;  // the display matrix
        int clockwise;
        bool mirrored;
        std::string size;  // -s, asked for the upright picture
        int width, height;
    };
    const Case cases[] = {
        {"turned 90", 0, 1, -1, 0, 90, false, "", 240, 320},
        {"turned 180", -1, 0, 0, -1, 180, false, "", 320, 240},
        {"turned 270", 0, -1, 1, 0, 270, false, "", 240, 320},
        {"mirrored", -1, 0, 0, 1, 0, true, "", 320, 240},
        {"mirrored and turned 90", 0, -1, -1, 0, 90, true, "", 240, 320},
        {"turned 90, size asked", 0, 1, -1, 0, 90, false, "-s 120x160", 120, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = In(std::string(c.name) + ".mp4");
        const std::string output = In(std::string(c.name) + " out.mp4");
        ASSERT_TRUE(Shell("cp " + QuotedPath(plain) + " " + QuotedPath(source)));
        ASSERT_TRUE(SetDisplayMatrix(source, c.a, c.b, c.c, c.d));
        ASSERT_TRUE(HasDisplayMatrix(source));
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y " + c.size + " -i " + QuotedPath(source) + " " + QuotedPath(output)));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        const OutputFacts facts = ReadOutput(output);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        EXPECT_EQ(facts.sampleAspectNum, facts.sampleAspectDen);
        // Already upright: a player must not turn it again.
        EXPECT_FALSE(HasDisplayMatrix(output));
        const std::vector<uint8_t> upright = Turned(stored, kSide, c.clockwise, c.mirrored);
        const std::vector<uint8_t> converted = GreyPictureAt(output, 0, kSide, kSide);
        EXPECT_LT(Difference(converted, upright), 6.0);
        EXPECT_GT(Difference(converted, stored), 20.0);
    }
}

TEST_F(OtherWriters, bare_elementary_streams_are_timed_at_their_rate) {
    REQUIRE_PROGRAMS("y4mcolorbars", "x264", "x265", "mpeg2enc");
    // 50 pictures at 25 a second; the pictures themselves as the encoders' own programs store them,
    // without a container and so without times.
    const std::string pictures = In("bars.y4m");
    ASSERT_TRUE(Shell("y4mcolorbars -v 0 -n 50 -W 320 -H 240 -F 25:1 -A 1:1 -S 420jpeg > " + QuotedPath(pictures)));
    // The commands that write them; the file's name follows.
    const std::string h264 = "x264 --quiet --preset ultrafast --bframes 2 " + QuotedPath(pictures) + " -o";
    const std::string hevc = "x265 --log-level error --preset ultrafast --bframes 2 --input " + QuotedPath(pictures) +
                             " -o";
    const std::string mpeg2 = "mpeg2enc -v 0 -f 3 -b 2000 < " + QuotedPath(pictures) + " -o";
    struct Case {
        const char* name;
        std::string make;
        std::string options;  // before -i
        std::string after;    // after -i
        int frames;
        double seconds;
    };
    const Case cases[] = {
        {"clip.264", h264, "", "", 50, 2.0},
        {"clip.h264", h264, "", "", 50, 2.0},
        {"clip.hevc", hevc, "", "", 50, 2.0},
        {"clip.265", hevc, "", "", 50, 2.0},
        {"clip.m2v", mpeg2, "", "", 50, 2.0},
        // The rate given for the input times the pictures; the output keeps it.
        {"slow.264", h264, "-r 10", "", 50, 5.0},
        // After -i the rate is the output's alone: pictures are repeated to keep it.
        {"fast.264", h264, "", "-r 50", 100, 2.0},
        // A range within: its pictures are found by decoding from the beginning.
        {"range.m2v", mpeg2, "-ss 0.4 -t 1", "", 25, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = In(c.name);
        const std::string output = In(std::string(c.name) + ".mp4");
        ASSERT_TRUE(Shell(c.make + " " + QuotedPath(source)));
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y " + c.options + " -i " + QuotedPath(source) + " " + c.after + " -an " +
                            QuotedPath(output)));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        const MediaTimeline timeline = MeasureTimeline(output);
        ASSERT_TRUE(timeline.video.present);
        EXPECT_EQ(timeline.video.frames, c.frames);
        EXPECT_NEAR(timeline.video.first, 0, 0.001);
        EXPECT_NEAR(timeline.video.end, c.seconds, 0.001);
        ASSERT_FALSE(run.Times().empty());
        EXPECT_NEAR(run.Times().back(), c.seconds, 0.01);
    }
}

TEST_F(OtherWriters, a_trimmed_transport_stream_with_b_frames_keeps_every_picture) {
    REQUIRE_PROGRAMS("gst-launch-1.0");
    // H.264 with B-frames and a key frame every 2 s, sound beside it: packets are stored in
    // decoding order, and a key frame's decoding time lies before the first picture's time.
    // The moving bars make every picture a different one.
    const std::string source = In("camera.ts");
    ASSERT_TRUE(Shell("gst-launch-1.0 -q -e mpegtsmux name=mux ! filesink location=" + QuotedPath(source) +
                      " videotestsrc num-buffers=150 horizontal-speed=4 ! "
                      "video/x-raw,format=I420,width=320,height=240,framerate=25/1 ! "
                      "x264enc bframes=2 key-int-max=50 ! h264parse ! mux. "
                      "audiotestsrc num-buffers=260 ! audio/x-raw,rate=44100 ! audioconvert ! voaacenc ! aacparse ! mux."));
    struct Case {
        double start, length;
    };
    const Case cases[] = {{1.0, 2.0}, {2.4, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "-ss " << c.start << " -t " << c.length);
        const std::string output = In("cut " + std::to_string(c.start) + ".mp4");
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y -ss " + std::to_string(c.start) + " -t " + std::to_string(c.length) + " -i " +
                            QuotedPath(source) + " " + QuotedPath(output)));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        const MediaTimeline timeline = MeasureTimeline(output);
        ASSERT_TRUE(timeline.video.present && timeline.audio.present);
        EXPECT_EQ(timeline.video.frames, static_cast<int>(c.length * 25 + 0.5));
        EXPECT_NEAR(timeline.video.first, 0, 0.001);
        EXPECT_NEAR(timeline.video.end, c.length, 0.001);
        // Sound and picture together.
        EXPECT_NEAR(timeline.audio.first, 0, 0.03);
        EXPECT_NEAR(timeline.audio.end, c.length, 0.03);
        // The first picture is the source's at the start point.
        EXPECT_LT(Difference(GreyPictureAt(output, 0), GreyPictureAt(source, c.start)), 4.0);
    }
}
