// What single converter options do to the output, and how the converter fails.
#include "joblist/ConvertCommand.h"
#include "joblist/MediaProbe.h"
#include "joblist/ZemFileInfo.h"
#include "profile/ProfileFromFile.h"
#include "tests/support/TempDir.h"
#include "tests/vemto/ConversionRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

using namespace qmtest;
namespace fs = std::filesystem;

namespace {

// One clip serves every test of the suite: it is made once before the first test, and the
// directory holding it and all outputs lives until the last test ends.
class ConverterOptions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        // "-t 6" with "-shortest" ends both picture and sound at 6 s, the length that the
        // whole-clip checks below expect.
        s_clip = s_dir->Path() + "/pattern.mp4";
        // Key frames only every 4 s, so that a start time lies between them.
        s_made = MakeClip(
            s_clip,
            "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
            "-af aformat=channel_layouts=stereo -t 6 -c:v libx264 -preset ultrafast -g 100 -c:a aac -shortest");
    }
    static void TearDownTestSuite() {
        // Set back to null so that Out or SetUp after teardown cannot use a deleted directory
        // unnoticed.
        delete s_dir;
        s_dir = nullptr;
    }
    // Failing here marks each test as failed with the reason rather than letting it run against a
    // clip that was never made.
    void SetUp() override {
        if (!s_made) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
    }
    // All tests write into the same folder, so every case names its own output file.
    static std::string Out(const std::string& name) { return s_dir->Path() + "/" + name; }

    static TempDir* s_dir;
    static std::string s_clip;
    static bool s_made;
};

// The static members the fixture shares across tests need one definition outside the class.
TempDir* ConverterOptions::s_dir = nullptr;
std::string ConverterOptions::s_clip;
bool ConverterOptions::s_made = false;

}  // namespace

// Each case puts its options between " -@ -y " and the input, converts, and reads the output's
// facts. Its check then receives those facts and the run, whose progress times it can inspect.
TEST_F(ConverterOptions, each_option_changes_what_it_names) {
    struct Case {
        const char* name;
        std::string options;  // between " -@ -y " and the input
        std::string output;
        std::function<void(const OutputFacts&, ConversionRun&)> check;
    };
    const Case cases[] = {
        {"trim with start and duration", "-ss 2.40 -t 1.50", "trim.mp4",
         [](const OutputFacts& facts, ConversionRun& run) {
             EXPECT_NEAR(facts.duration, 1.5, 0.1);
             // The last progress time reported during the run must reach the trimmed length too,
             // not only the file.
             EXPECT_NEAR(run.Times().back(), 1.5, 0.01);
             // The first picture is the one at 2.4 s, not the key frame before it.
             const auto first = GreyPictureAt(Out("trim.mp4"), 0);
             // Key frames lie at 0 s and 4 s, so a cut that started at the key frame before 2.4 s
             // would match the 0 s picture. Also comparing against 2.0 s shows that the cut did
             // not land merely near the start point.
             EXPECT_LT(Difference(first, GreyPictureAt(s_clip, 2.4)), Difference(first, GreyPictureAt(s_clip, 2.0)));
             EXPECT_LT(Difference(first, GreyPictureAt(s_clip, 2.4)), Difference(first, GreyPictureAt(s_clip, 0)));
         }},
        {"zero duration means to the end", "-t 0.00", "whole.mp4",
         [](const OutputFacts& facts, ConversionRun& run) {
             // "-t 0.00" is taken as no limit: the whole 6 s clip comes out.
             EXPECT_NEAR(facts.duration, 6.0, 0.1);
             EXPECT_NEAR(run.Times().back(), 6.0, 0.01);
         }},
        {"crop", "-croptop \"10\" -cropbottom \"10\" -cropleft \"20\" -cropright \"20\" -t 1", "crop.mp4",
         [](const OutputFacts& facts, ConversionRun&) {
             // 320 - 20 - 20 = 280 wide and 240 - 10 - 10 = 220 high.
             EXPECT_EQ(facts.width, 280);
             EXPECT_EQ(facts.height, 220);
         }},
        {"pad with a colour", "-s \"160x120\" -padtop \"20\" -padbottom \"20\" -padcolor \"FFFFFF\" -t 1", "pad.mp4",
         [](const OutputFacts& facts, ConversionRun&) {
             // 160 stays the width and 120 + 20 + 20 = 160 the height, so the bands are added
             // after scaling to the asked size.
             EXPECT_EQ(facts.width, 160);
             EXPECT_EQ(facts.height, 160);
             const auto grey = GreyPictureAt(Out("pad.mp4"), 0);
             // The output picture is read as a 32 by 18 grey grid. Its first 32 values form the
             // top row, which covers about the top 9 of 160 lines, inside the 20 line white band.
             ASSERT_EQ(grey.size(), 32u * 18u);
             for (int x = 0; x < 32; ++x) EXPECT_GT(grey[x], 230) << "the top band is white";
         }},
        {"display aspect", "-aspect \"16:9\" -s \"320x240\" -t 1", "aspect.mp4",
         [](const OutputFacts& facts, ConversionRun&) {
             EXPECT_EQ(facts.width, 320);
             // 320x240 stores 4:3, so showing it as 16:9 needs a sample aspect of (16/9) / (4/3) =
             // 4/3. Cross-multiplied, that is num * 3 == den * 4.
             EXPECT_EQ(facts.sampleAspectNum * 3, facts.sampleAspectDen * 4) << "320x240 shown as 16:9";
         }},
        {"frame rate", "-t 1 -r 12.50", "rate.mp4",
         [](const OutputFacts& facts, ConversionRun&) { EXPECT_NEAR(facts.frameRate, 12.5, 0.01); }},
        {"NTSC rate written with two decimals", "-vcodec \"mpeg2video\" -t 1 -r 29.97", "ntsc.mpg",
         [](const OutputFacts& facts, ConversionRun&) { EXPECT_NEAR(facts.frameRate, 30000.0 / 1001, 0.001); }},
        {"frame size by name and audio settings", "-s \"qcif\" -ar \"22050\" -ac \"1 (mono)\" -ab \"64\" -t 1",
         "qcif.mp4",
         [](const OutputFacts& facts, ConversionRun&) {
             // "qcif" is the named size 176x144.
             EXPECT_EQ(facts.width, 176);
             EXPECT_EQ(facts.height, 144);
             EXPECT_EQ(facts.sampleRate, 22050);
             // The value "1 (mono)", with its words as written, must still give one channel.
             EXPECT_EQ(facts.channels, 1);
         }},
        {"deinterlace and picture count", "-deinterlace -vframes 10 -an", "frames.mp4",
         [](const OutputFacts& facts, ConversionRun&) {
             // 10 pictures at the clip's 25 a second last 0.4 s; "-an" leaves no sound stream.
             EXPECT_NEAR(facts.duration, 0.4, 0.05);
             EXPECT_TRUE(facts.audioCodec.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionRun run;
        ASSERT_TRUE(
            run.Run(" -@ -y " + c.options + " -i " + QuotedPath(s_clip) + " " + QuotedPath(Out(c.output)), 120));
        // A failed conversion stops the case before its missing output is read.
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        const OutputFacts facts = ReadOutput(Out(c.output));
        ASSERT_TRUE(facts.opened);
        c.check(facts, run);
    }
}

// The first pass writes the statistics file "<passlogfile>-0.log" and the second reads it. It is
// removed after each encoder, so libx264's first pass starts without mpeg4's file. A second pass
// with no statistics at all must end in failure and mention the first pass.
TEST_F(ConverterOptions, two_passes_share_their_statistics) {
    // The name contains spaces, so it reaches the converter as one argument only if QuotedPath
    // quotes it.
    const std::string statistics = Out("two pass stats");
    for (const char* encoder : {"mpeg4", "libx264"}) {
        SCOPED_TRACE(encoder);
        for (int pass : {1, 2}) {
            ConversionRun run;
            const std::string output = Out(std::string("pass") + std::to_string(pass) + encoder + ".mp4");
            ASSERT_TRUE(run.Run(" -@ -y -vcodec \"" + std::string(encoder) + "\" -b \"200\" -pass \"" +
                                std::to_string(pass) + "\" -passlogfile " + QuotedPath(statistics) + " -t 2 -i " +
                                QuotedPath(s_clip) + " " + QuotedPath(output)));
            ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
            EXPECT_TRUE(fs::exists(statistics + "-0.log"));
            EXPECT_TRUE(ReadOutput(output).opened);
        }
        fs::remove(statistics + "-0.log");
    }
    ConversionRun secondOnly;
    ASSERT_TRUE(secondOnly.Run(" -@ -y -vcodec \"mpeg4\" -pass \"2\" -passlogfile " + QuotedPath(Out("none")) +
                               " -t 1 -i " + QuotedPath(s_clip) + " " + QuotedPath(Out("nostats.mp4"))));
    // Only a non-zero exit is required, not a particular failure code.
    EXPECT_NE(secondOnly.GetExitCode(), 0);
    EXPECT_NE(secondOnly.ErrorText().find("first pass"), std::string::npos);
}

// The title holds quotes, backslashes and a trailing backslash. These must survive
// BuildConvertArguments' quoting of both the tag and the output path and arrive in the file
// unchanged.
TEST_F(ConverterOptions, tags_arrive_exactly_as_the_profile_holds_them) {
    const std::string profilePath =
        s_dir->WriteFile("tags.pf", "[Main]\nName=Tags\nFormat=mp4\nExtName=mp4\n[Parameter]\ntitle=,,x\n");
    CProfileFromFile profile(profilePath);
    const std::string title = "Say \"hi\" to AC\\DC and C:\\";
    // SetVal replaces the value written in the profile file with the test's title.
    ASSERT_TRUE(profile.SetVal("title", title));
    _ZemFileInfo source;
    // GetAVFileInfo must report 1 here before the source facts are used to build the command.
    ASSERT_EQ(GetAVFileInfo(s_clip, source), 1);
    const std::string output = Out("tagged \"quoted\" \\ name.mp4");
    ConversionRun run;
    ASSERT_TRUE(run.Run(BuildConvertArguments(profile, source, s_clip, output)));
    ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
    EXPECT_EQ(ReadOutput(output).title, title);
}

// Each failure must end with its expected exit code and a message fragment. Afterwards the file
// that existed and the input must be as they were.
TEST_F(ConverterOptions, failures_end_with_a_clear_message_and_keep_files) {
    const std::string existing = s_dir->WriteFile("existing.mp4", "keep me");
    const std::string randomBytes = Out("noise.mp4");
    {
        std::ofstream noise(randomBytes, std::ios::binary);
        // A fixed seed makes the 200000 noise bytes the same on every run.
        std::mt19937 generator(7);
        for (int index = 0; index < 200000; ++index) noise.put(static_cast<char>(generator()));
    }
    // A plain file used as a folder makes "plain file/d.mp4" impossible to create.
    const std::string file = s_dir->WriteFile("plain file", "x");
    // The converter's own failure codes: 1 a failed conversion, 2 an unusable command line.
    // Anything else (a crash, or a sanitizer's finding in a sanitizer build) fails the case.
    constexpr int kFailed = 1, kBadCommand = 2, kEitherFailure = -1;
    struct Case {
        const char* name;
        std::string arguments;
        const char* message;
        int exitCode;
    };
    const Case cases[] = {
        {"missing input", " -@ -y -i " + QuotedPath(Out("missing.mp4")) + " " + QuotedPath(Out("a.mp4")),
         "cannot open input", kFailed},
        {"input that is no media", " -@ -y -i " + QuotedPath(randomBytes) + " " + QuotedPath(Out("b.mp4")),
         "cannot open input", kFailed},
        {"unknown encoder", " -@ -y -vcodec \"nosuchcodec\" -i " + QuotedPath(s_clip) + " " + QuotedPath(Out("c.mp4")),
         "encoder 'nosuchcodec' is not available", kEitherFailure},
        {"output folder that cannot be written",
         " -@ -y -t 1 -i " + QuotedPath(s_clip) + " " + QuotedPath(file + "/d.mp4"), "cannot create the output",
         kFailed},
        {"existing output without -y", " -@ -t 1 -i " + QuotedPath(s_clip) + " " + QuotedPath(existing),
         "exists already", kFailed},
        {"output that is the input", " -@ -y -t 1 -i " + QuotedPath(s_clip) + " " + QuotedPath(s_clip),
         "replace the input", kFailed},
        {"unknown option", " -@ -y -nosuchoption -i " + QuotedPath(s_clip) + " " + QuotedPath(Out("e.mp4")),
         "unknown option", kBadCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionRun run;
        ASSERT_TRUE(run.Run(c.arguments, 60));
        // An unknown encoder may be reported either as a failed conversion or as an unusable
        // command line; both are accepted.
        if (c.exitCode == kEitherFailure) {
            EXPECT_TRUE(run.GetExitCode() == kFailed || run.GetExitCode() == kBadCommand) << run.GetExitCode();
        } else {
            EXPECT_EQ(run.GetExitCode(), c.exitCode);
        }
        EXPECT_NE(run.ErrorText().find(c.message), std::string::npos) << run.ErrorText();
    }
    // "keep me" still in place shows that the case without -y left the existing file alone.
    EXPECT_EQ(s_dir->ReadFile("existing.mp4"), "keep me");
    // The case that named the input as its output must not have damaged it.
    EXPECT_TRUE(ReadOutput(s_clip).opened) << "the input is untouched";
}

TEST_F(ConverterOptions, damaged_input_converts_what_can_be_decoded) {
    const std::string transport = Out("damaged.ts");
    // "-c copy" keeps the clip's packets as they are and only changes the container to a transport
    // stream.
    ASSERT_TRUE(MakeClip(transport, "-i '" + s_clip + "' -c copy -f mpegts"));
    {
        // Overwrite a stretch in the middle with noise.
        std::fstream damaged(transport, std::ios::in | std::ios::out | std::ios::binary);
        // Opening with in and out together does not truncate the file, so only the 20000 bytes
        // from its middle onwards change.
        damaged.seekp(static_cast<std::streamoff>(fs::file_size(transport) / 2));
        std::mt19937 generator(3);
        for (int index = 0; index < 20000; ++index) damaged.put(static_cast<char>(generator()));
    }
    ConversionRun run;
    ASSERT_TRUE(run.Run(" -@ -y -i " + QuotedPath(transport) + " " + QuotedPath(Out("repaired.mp4")), 60));
    EXPECT_EQ(run.GetExitCode(), 0) << run.ErrorText();
    // More than 4 of the 6 seconds must survive the damaged stretch.
    EXPECT_GT(ReadOutput(Out("repaired.mp4")).duration, 4.0);
}

TEST_F(ConverterOptions, signals_pause_resume_and_kill_the_work) {
    // Upscaling to 1280x720 with libx264 and "-re" keep the run going long enough to pause and
    // kill it part way.
    const std::string arguments = " -@ -y -vcodec \"libx264\" -s \"1280x720\" -re -i " + QuotedPath(s_clip) + " ";
    ConversionRun paused;
    paused.Start(arguments + QuotedPath(Out("paused.mp4")));
    const auto waitForProgress = [](ConversionRun& run) {
        // The wait ends once more than 0.5 s is converted or the child has ended, and lasts at
        // most 500 steps of 10 ms, 5 s in all.
        for (int step = 0; step < 500 && run.GetConvertedTime() <= 0.5 && run.IsChildRunning(); ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    waitForProgress(paused);
    ASSERT_TRUE(paused.SuspendChildProcess());
    // The pause lets progress already on its way arrive before the reference value is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double atPause = paused.GetConvertedTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // Exact equality: any progress at all while stopped fails.
    EXPECT_EQ(paused.GetConvertedTime(), atPause) << "nothing moves while stopped";
    ASSERT_TRUE(paused.ResumeChildProcess());
    ASSERT_TRUE(paused.WaitForEnd(60));
    EXPECT_EQ(paused.GetExitCode(), 0) << paused.ErrorText();
    // After resuming, the whole 6 s clip must come out.
    EXPECT_NEAR(ReadOutput(Out("paused.mp4")).duration, 6.0, 0.1);

    ConversionRun killed;
    killed.Start(arguments + QuotedPath(Out("killed.mp4")));
    waitForProgress(killed);
    killed.TerminateChildProcess();
    // Checked right after the call, so the child must already have ended when
    // TerminateChildProcess returns.
    EXPECT_FALSE(killed.IsChildRunning());
    EXPECT_EQ(killed.GetExitCode(), 65535);
    // Stopped, the converter closes what it has: a shorter file that plays.
    const double stoppedAt = ReadOutput(Out("killed.mp4")).duration;
    EXPECT_GT(stoppedAt, 0.0);
    // The stopped file must hold some material but less than the whole clip.
    EXPECT_LT(stoppedAt, 6.0);
}
