// How a conversion ends: nothing to convert is a failure, a stop keeps a shorter playable file,
// and a frame rate asked for is the rate the output has.
#include "joblist/ConvertCommand.h"
#include "tests/support/TempDir.h"
#include "tests/vemto/ConversionRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace qmtest;
namespace fs = std::filesystem;

namespace {

// The fixture shares one temporary directory and one source clip across all tests in the suite: 6
// seconds of 320x240 pictures at 25 a second, with sound. The clip is made once, and its name
// holds a space and a non-ASCII letter, which every command line built from it must cope with.
class ConversionEndings : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        s_clip = s_dir->Path() + "/clip é.mp4";
        // The clip holds 150 pictures (6 s × 25), with a key picture every 25, so one each second.
        // A failure here does not stop the suite; it is only recorded for SetUp to report.
        s_made = MakeClip(s_clip,
                          "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                          "-t 6 -c:v libx264 -preset ultrafast -g 25 -c:a aac -shortest");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        // This check runs for each test, so every test fails with the same explanation when the
        // source clip could not be made, instead of failing later on a missing file.
        if (!s_made) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clips";
    }
    // The name is joined to the shared directory without quoting. Callers wrap the result in
    // QuotedPath before it goes on a command line.
    static std::string Out(const std::string& name) { return s_dir->Path() + "/" + name; }

    static TempDir* s_dir;
    static std::string s_clip;
    static bool s_made;
};

TempDir* ConversionEndings::s_dir = nullptr;
std::string ConversionEndings::s_clip;
bool ConversionEndings::s_made = false;

/// What the ffmpeg program's decoder says about a file: empty when it decodes cleanly.
std::string DecodeErrors(const std::string& path) {
    const std::string log = path + ".decode.log";
    // Only error-level messages reach the log and the decoded output is thrown away, so the log
    // stays empty when every packet decodes.
    const std::string command = "ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>'" + log + "'";
    // A non-zero exit returns fixed text, so a caller comparing the result with an empty string
    // still sees the failure.
    if (std::system(command.c_str()) != 0) return "the decoder failed";
    std::ifstream file(log);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text;
}

/// Number of pictures in a file and its picture stream's rates.
struct PictureCount {
    // This counts the picture stream's packets as read, not decoded pictures.
    int64_t frames = 0;
    AVRational rate{0, 1}, average{0, 1};
    // Both stay -1 until a picture packet with a time is seen. The first time is the minimum, not
    // the first read, because packets come in decoding order and presentation times may go back.
    double first = -1, last = -1;  ///< seconds of the first and last picture
};
PictureCount CountPictures(const std::string& path) {
    PictureCount count;
    AVFormatContext* context = nullptr;
    // A file that cannot be opened yields zero pictures, rates of 0/1 and times of -1.
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return count;
    // Stream info is gathered first so that r_frame_rate and avg_frame_rate are filled before they
    // are copied.
    avformat_find_stream_info(context, nullptr);
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream* stream = context->streams[index];
        count.rate = stream->r_frame_rate;
        count.average = stream->avg_frame_rate;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) >= 0) {
            if (packet->stream_index == index) {
                ++count.frames;
                const double time = packet->pts * av_q2d(stream->time_base);
                if (count.first < 0 || time < count.first) count.first = time;
                if (time > count.last) count.last = time;
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&context);
    return count;
}

}  // namespace

TEST_F(ConversionEndings, nothing_to_convert_fails_with_a_clear_message_and_no_file) {
    // A WAV file cut off right after its header: it says it holds sound but holds none.
    const std::string wav = Out("whole.wav");
    ASSERT_TRUE(MakeClip(wav, "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 3"));
    std::string bytes;
    {
        std::ifstream file(wav, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    // This finds the first "data" chunk id. Keeping 8 bytes from its start keeps the 4-byte id and
    // the 4-byte size, so the header announces samples but none follow.
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    const std::string cut = s_dir->WriteFile("cut off.wav", bytes.substr(0, data + 8));
    // Sound that ends long before the picture does.
    const std::string shortSound = Out("short sound.mp4");
    // Sound lasts 2 s and pictures 6 s. The case "-ss 3 -t 1" asks for 3–4 s, which has pictures
    // and no sound.
    ASSERT_TRUE(MakeClip(shortSound,
                         "-f lavfi -i testsrc2=size=160x120:rate=25:duration=6 -f lavfi -i "
                         "sine=frequency=440:sample_rate=44100:duration=2 -c:v libx264 -preset ultrafast "
                         "-g 25 -c:a aac"));
    struct Case {
        const char* name;
        std::string options;
        std::string input;
        const char* message;
    };
    const Case cases[] = {
        {"start beyond the end", "-ss 100", s_clip, "beyond the end of the input"},
        {"no sound in a sound file", "-acodec aac", cut, "no sound of the input could be decoded"},
        {"no sound in the trimmed part", "-ss 3 -t 1", shortSound, "sound has nothing in the part to convert"},
        {"a rate that drops every picture", "-r 0.001", s_clip, "frame rate from 1 to 240"},
        {"an absurd input offset", "-itsoffset 100000000", s_clip, "-itsoffset needs a time"},
        {"a picture too large to encode", "-s 16384x16384 -padtop 64", s_clip,
         "16384x16448 is larger than the converter takes"},
        {"a picture too large in all", "-s 16384x16384 -padleft 8 -padright 8", s_clip, "16400x16384 is larger"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each output is named "nothing N.mp4" so the scan after the loop can spot any such file
        // left behind by name.
        const std::string output = Out("nothing " + std::to_string(++number) + ".mp4");
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y " + c.options + " -i " + QuotedPath(c.input) + " " + QuotedPath(output), 60));
        // Either failure code is accepted; what matters is the message and that no output exists.
        EXPECT_TRUE(run.GetExitCode() == 1 || run.GetExitCode() == 2) << run.GetExitCode();
        EXPECT_NE(run.ErrorText().find(c.message), std::string::npos) << run.ErrorText();
        EXPECT_FALSE(fs::exists(output));
    }
    // This scans the whole shared directory, so leftovers are caught even under a name other than
    // the one expected.
    for (const auto& entry : fs::directory_iterator(s_dir->Path()))
        EXPECT_EQ(entry.path().filename().string().find("nothing"), std::string::npos)
            << "left behind: " << entry.path();
}

TEST_F(ConversionEndings, a_stop_keeps_what_was_converted_up_to_the_progress_shown_at_any_speed) {
    // A picture size and rate that the encoder converts far below real time (more so when the
    // machine is busy), and a small clip read at its own pace: either way the stop ends the
    // file close to the progress shown when it came, closes it whole and keeps it, instead of
    // converting what was already read or being killed.
    const std::string large = Out("large.mp4");
    ASSERT_TRUE(MakeClip(large,
                         "-f lavfi -i testsrc2=size=1920x1080:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
                         "-t 12 -c:v libx264 -preset ultrafast -g 50 -c:a aac -shortest"));
    struct Case {
        const char* name;
        std::string options;
        std::string input;
        // This is progress as reported by the run, in seconds of the input converted, not wall
        // time.
        double stopAfter;  ///< seconds converted when the stop comes
    };
    const Case cases[] = {
        {"slow", "-vcodec libx264 -s 1920x1080 -b 8000k -acodec aac -ab 192k -ar 48000", large, 1.0},
        {"paced", "-re -vcodec libx264 -acodec aac", s_clip, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = Out(std::string("stopped ") + c.name + ".mp4");
        ConversionRun run;
        run.Start(" -@ -y " + c.options + " -i " + QuotedPath(c.input) + " " + QuotedPath(output));
        // The loop polls every 10 ms for at most 30000 steps (300 s). It stops early when the
        // child ends or its reported progress reaches stopAfter.
        for (int step = 0; step < 30000 && run.IsChildRunning() && run.GetConvertedTime() < c.stopAfter; ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The stop must come while converting. A child that already ended would test nothing.
        ASSERT_TRUE(run.IsChildRunning()) << run.ErrorText();
        // Progress is read before the stop, so the bounds below compare against what was shown at
        // that moment.
        const double shown = run.GetConvertedTime();
        run.StopChildProcess();
        ASSERT_TRUE(run.WaitForEnd(120));
        EXPECT_FALSE(run.WasKilledAfterGrace()) << "the converter closed its file within the grace";
        EXPECT_EQ(run.GetExitCode(), ZemRedirect::KILLED_EXIT_CODE) << "a stop, not a failure";

        const OutputFacts facts = ReadOutput(output);
        ASSERT_TRUE(facts.opened) << "the part converted was kept: " << run.ErrorText();
        EXPECT_EQ(facts.videoCodec, "h264");
        EXPECT_EQ(facts.audioCodec, "aac");
        // Example: if 1.0 s was shown, the kept file must last between 0.9 s and 3.0 s.
        EXPECT_GE(facts.duration, shown - 0.1) << "nothing shown as converted is lost";
        EXPECT_LE(facts.duration, shown + 2.0) << "what was read but not converted is not converted after the stop";
        const PictureCount pictures = CountPictures(output);
        EXPECT_LE(pictures.last, shown + 2.0);
        // An empty result means every packet of the kept file decodes, so the file was closed
        // whole.
        EXPECT_EQ(DecodeErrors(output), "");
    }
}

TEST_F(ConversionEndings, frame_rates_hold_exactly) {
    // Asked for: 15 a second into a container that stores milliseconds.
    {
        const std::string output = Out("fifteen.mkv");
        ConversionRun run;
        // The 6-second source at 15 a second should give 90 pictures. Both the nominal and average
        // rate must be exactly 15/1, which av_cmp_q reports as 0.
        ASSERT_TRUE(run.Run(" -@ -y -vcodec libx264 -r 15 -i " + QuotedPath(s_clip) + " " + QuotedPath(output)));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        const PictureCount count = CountPictures(output);
        EXPECT_EQ(av_cmp_q(count.rate, AVRational{15, 1}), 0) << count.rate.num << "/" << count.rate.den;
        EXPECT_EQ(av_cmp_q(count.average, AVRational{15, 1}), 0) << count.average.num << "/" << count.average.den;
        EXPECT_NEAR(count.frames, 90, 1);
    }
    // Not asked for: a 29.97 source that lost every seventh picture keeps its nominal rate.
    {
        const std::string source = Out("dropped.mp4");
        // The filter drops every picture whose index mod 7 is 3, one in seven. With vfr the gaps
        // stay as gaps, so about 103 of the roughly 120 pictures in 4 s at 30000/1001 remain.
        ASSERT_TRUE(MakeClip(source,
                             "-f lavfi -i testsrc2=size=160x120:rate=30000/1001 -vf "
                             "\"select='not(eq(mod(n\\,7)\\,3))'\" -fps_mode vfr -t 4 -c:v libx264 -preset ultrafast"));
        const std::string output = Out("dropped out.mp4");
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y -vcodec libx264 -i " + QuotedPath(source) + " " + QuotedPath(output)));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        const PictureCount count = CountPictures(output);
        EXPECT_EQ(av_cmp_q(count.rate, AVRational{30000, 1001}), 0) << count.rate.num << "/" << count.rate.den;
        EXPECT_EQ(av_cmp_q(count.average, AVRational{30000, 1001}), 0) << count.average.num << "/" << count.average.den;
        // Reaching about 120 pictures means the converter repeated pictures over the gaps, not
        // just stretched their durations.
        EXPECT_NEAR(count.frames, 120, 1) << "the lost pictures are filled in";
    }
}
