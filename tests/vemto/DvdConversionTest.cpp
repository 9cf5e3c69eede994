// DVD titles through the real converter, as the application starts it: length, size and shape
// as authored, picture and sound in step, trims landing on the right picture, thumbnails, and
// broken title sets ending with a reason.
#include "joblist/ConvertCommand.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TitleSetMutation.h"
#include "tests/vemto/ConversionRun.h"
#include "tests/vemto/MediaTimeline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace qmtest;
namespace fs = std::filesystem;

namespace {

std::string Ifo(const std::string& set) { return qmtest::DvdCorpus() + "/" + set + "/VIDEO_TS/VTS_01_0.IFO"; }

/// Seconds of the first picture of a file that is nearly all white (the corpus's flash); -1 when
/// none is.
double FlashTime(const std::string& path) {
    double found = -1;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return found;
    avformat_find_stream_info(context, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* decoder = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder && avcodec_parameters_to_context(decoder, context->streams[index]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto receive = [&] {
            while (found < 0 && avcodec_receive_frame(decoder, frame) >= 0) {
                long sum = 0;
                for (int row = 0; row < frame->height; row += 8)
                    for (int x = 0; x < frame->width; x += 8) sum += frame->data[0][row * frame->linesize[0] + x];
                const double mean = double(sum) / ((frame->height + 7) / 8) / ((frame->width + 7) / 8);
                if (mean > 220)
                    found = frame->best_effort_timestamp * av_q2d(context->streams[index]->time_base) -
                            (context->start_time != AV_NOPTS_VALUE ? context->start_time / 1e6 : 0);
            }
        };
        while (found < 0 && av_read_frame(context, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) receive();
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        receive();
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&context);
    return found;
}

/// The frequency of the output's sound from 0.5 s to 1.5 s, counted from its rising zero
/// crossings; 0 when it has none.
double ToneFrequency(const std::string& path) {
    const std::string command = "ffmpeg -hide_banner -loglevel error -ss 0.5 -t 1 -i " + QuotedPath(path) +
                                " -vn -ac 1 -ar 48000 -f s16le - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    std::vector<int16_t> samples;
    int16_t buffer[4096];
    for (size_t count; (count = fread(buffer, sizeof buffer[0], 4096, pipe)) > 0;)
        samples.insert(samples.end(), buffer, buffer + count);
    pclose(pipe);
    int rising = 0;
    for (size_t index = 1; index < samples.size(); ++index) rising += samples[index - 1] < 0 && samples[index] >= 0;
    return samples.empty() ? 0 : rising * 48000.0 / samples.size();
}

class DvdConversion : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        const std::string command =
            "'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + qmtest::DvdCorpus() + "' >/dev/null";
        s_made = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (!s_made) FAIL() << "cannot make the test media: ffmpeg and dvdauthor are needed to author the test title sets";
    }
    static std::string Out(const std::string& name) { return s_dir->Path() + "/" + name; }

    static TempDir* s_dir;
    static bool s_made;
};

TempDir* DvdConversion::s_dir = nullptr;
bool DvdConversion::s_made = false;

}  // namespace

TEST_F(DvdConversion, titles_convert_whole_as_authored_with_picture_and_sound_in_step) {
    struct Case {
        const char* set;
        const char* options;
        const char* output;
        int width, height, aspectNum, aspectDen;  // display aspect
        double seconds, frame;                    // length, one picture's time
        double flash;                             // where the white picture and the tone are
    };
    const Case cases[] = {
        {"pal_43_ac3", "-vcodec libx264 -acodec aac", "pal.mp4", 720, 576, 4, 3, 6.0, 0.04, 2.0},
        {"ntsc_169_mp2", "-vcodec mpeg4 -acodec libmp3lame", "ntsc.mkv", 720, 480, 16, 9, 6.006, 1001 / 30000.0, 2.0},
        {"two_vobs", "-vcodec libx264 -acodec aac", "two vobs.mp4", 720, 576, 4, 3, 12.0, 0.04, 2.0},
        {"two_cells", "-vcodec mpeg4 -acodec mp2", "two cells.avi", 720, 576, 4, 3, 7.0, 0.04, 2.0},
        // Trimmed across the seam of the two cells: 5 s to 6.5 s holds the second clip's flash
        // (its own 2 s, 6 s of the title).
        {"two_cells", "-ss 5 -t 1.5 -vcodec libx264 -acodec aac", "trimmed.mp4", 720, 576, 4, 3, 1.5, 0.04, 1.0},
        // Scaled down, as a profile would.
        {"pal_43_ac3", "-s 320x240 -vcodec libx264 -acodec aac", "small.mp4", 320, 240, 4, 3, 6.0, 0.04, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " to " + c.output);
        const std::string output = Out(c.output);
        ConversionRun run;
        ASSERT_TRUE(run.Run(
            " -@ -y -ifo " + std::string(c.options) + " -i " + QuotedPath(Ifo(c.set)) + " " + QuotedPath(output), 240));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        EXPECT_EQ(run.ErrorText(), "");
        const MediaTimeline timeline = MeasureTimeline(output);
        ASSERT_TRUE(timeline.video.present && timeline.audio.present);
        EXPECT_EQ(timeline.video.width, c.width);
        EXPECT_EQ(timeline.video.height, c.height);
        const OutputFacts facts = ReadOutput(output);
        if (facts.sampleAspectNum > 0) {
            EXPECT_NEAR(double(c.width) * facts.sampleAspectNum / facts.sampleAspectDen / c.height,
                        double(c.aspectNum) / c.aspectDen, 0.01);
        }
        // Both ends of both streams: from the start to the title's (or the trim's) end.
        EXPECT_NEAR(timeline.video.first - timeline.start, 0, c.frame);
        EXPECT_NEAR(timeline.video.length, c.seconds, c.frame + 0.001);
        EXPECT_NEAR(timeline.audio.end - timeline.start, c.seconds, 0.05);
        // The flash and the tone where they were authored, and together.
        const double flash = FlashTime(output);
        EXPECT_NEAR(flash, c.flash, c.frame + 0.001);
        EXPECT_NEAR(timeline.audio.onset - timeline.start, flash, 0.045) << "sound in step with the picture";
        // Progress reached the end and never went back.
        const std::vector<double> times = run.Times();
        ASSERT_FALSE(times.empty());
        EXPECT_NEAR(times.back(), c.seconds, 0.5);
        for (size_t index = 1; index < times.size(); ++index) EXPECT_GE(times[index], times[index - 1]);
    }
}

TEST_F(DvdConversion, silent_titles_and_thumbnails_of_titles_and_files_convert) {
    // A title without a sound track converts to a picture-only file, with a line saying so.
    const std::string silent = Out("silent.mp4");
    ConversionRun run;
    ASSERT_TRUE(run.Run(
        " -@ -y -ifo -vcodec libx264 -acodec aac -i " + QuotedPath(Ifo("pal_silent")) + " " + QuotedPath(silent), 120));
    ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
    EXPECT_NE(run.ErrorText().find("no sound track"), std::string::npos) << "the log says why there is no sound";
    const MediaTimeline timeline = MeasureTimeline(silent);
    EXPECT_FALSE(timeline.audio.present);
    EXPECT_NEAR(timeline.video.length, 4.0, 0.041);

    // The application's thumbnail command asks for start + 1 s: 1 s gives the flash at 2 s.
    const std::string clip = Out("clip.mp4");
    ASSERT_TRUE(MakeClip(clip, "-f lavfi -i color=white:size=320x240:rate=25:duration=4 -c:v libx264"));
    for (const std::string& source : {Ifo("pal_43_ac3"), clip}) {
        SCOPED_TRACE(source);
        const std::string target = Out("thumb.mp4");
        fs::remove(ThumbnailPath(target));
        ConversionRun thumbnailRun;
        ASSERT_TRUE(thumbnailRun.Run(BuildThumbnailArguments(1.0, source, target), 60));
        ASSERT_EQ(thumbnailRun.GetExitCode(), 0) << thumbnailRun.ErrorText();
        const std::vector<uint8_t> picture = GreyPictureAt(ThumbnailPath(target), 0);
        ASSERT_FALSE(picture.empty());
        long sum = 0;
        for (uint8_t value : picture) sum += value;
        EXPECT_GT(sum / long(picture.size()), 220) << "the white picture";
        EXPECT_EQ(ReadOutput(ThumbnailPath(target)).width, 160);
    }
}

TEST_F(DvdConversion, broken_title_sets_end_with_a_reason_and_never_hang) {
    // A title whose second VOB file is missing converts what there is and says why it stopped;
    // a missing IFO file and the disc's own information file are refused.
    const std::string notTitle = s_dir->WriteFile("VIDEO_TS.IFO", std::string("DVDVIDEO-VMG") + std::string(600, '\0'));
    struct Case {
        std::string input;
        int exitCode;
        const char* message;
        double seconds;  // the output's length when one is made
    };
    const Case cases[] = {
        {Ifo("vob_gap"), 0, "could not be read to its end", 2.5},
        {qmtest::DvdCorpus() + "/nowhere/VTS_01_0.IFO", 1, "no such file", 0},
        {notTitle, 1, "not the IFO file of a DVD title set", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string output = Out("broken.mp4");
        fs::remove(output);
        ConversionRun run;
        ASSERT_TRUE(run.Run(
            " -@ -y -ifo -vcodec libx264 -acodec aac -i " + QuotedPath(c.input) + " " + QuotedPath(output), 240));
        EXPECT_EQ(run.GetExitCode(), c.exitCode) << run.ErrorText();
        EXPECT_NE(run.ErrorText().find(c.message), std::string::npos) << run.ErrorText();
        if (c.seconds > 0) {
            const MediaTimeline timeline = MeasureTimeline(output);
            EXPECT_GT(timeline.video.length, c.seconds);
            EXPECT_LT(timeline.video.length, 12.0);
        } else {
            EXPECT_FALSE(fs::exists(output));
        }
    }
}

TEST_F(DvdConversion, a_title_whose_cells_differ_in_size_converts_whole_at_its_first_size) {
    struct Case {
        const char* set;
        int width;  // the first cell's, which the output keeps
    };
    for (const Case& c : {Case{"size_up", 352}, Case{"size_down", 720}}) {
        SCOPED_TRACE(c.set);
        const std::string output = Out(std::string(c.set) + ".avi");
        ConversionRun run;
        ASSERT_TRUE(
            run.Run(" -@ -y -ifo -vcodec mpeg4 -acodec mp2 -i " + QuotedPath(Ifo(c.set)) + " " + QuotedPath(output),
                    120));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        EXPECT_EQ(run.ErrorText(), "");
        const MediaTimeline timeline = MeasureTimeline(output);
        EXPECT_EQ(timeline.video.width, c.width);
        EXPECT_EQ(timeline.video.height, 576);
        EXPECT_NEAR(timeline.video.length, 4.0, 0.041) << "both cells' pictures";
        EXPECT_NEAR(timeline.audio.end - timeline.start, 4.0, 0.05);
        // The second cell's pictures are its own, not the first cell's last one held.
        EXPECT_GT(Difference(GreyPictureAt(output, 2.5), GreyPictureAt(output, 3.5)), 1.0);
    }
}

TEST_F(DvdConversion, damaged_title_sets_convert_no_longer_than_their_data_or_are_refused) {
    // two_cells holds 7 s. Whatever the damage, the converter ends in time, and what it makes
    // runs no further past the title than the reader's gap limit (1 s) could fill.
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> damage;
    };
    const Case cases[] = {
        {"a VOBU's time a day off", [](const std::string& folder) { return qmtest::SetVobuTime(folder, 3, 23, 0, 0); }},
        {"a VOBU's time a minute off", [](const std::string& folder) { return qmtest::SetVobuTime(folder, 2, 0, 1, 0); }},
        {"a cell time of 23:59:59", [](const std::string& folder) { return qmtest::SetCellTime(folder, 0, 0, 23, 59, 59); }},
        {"100 cells claimed", [](const std::string& folder) { return qmtest::SetCellCount(folder, 0, 100); }},
        {"random bytes", [](const std::string& folder) { return qmtest::OverwriteVobBytes(folder, 7, 5000, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Out("damaged/VIDEO_TS");
        qmtest::CopyTitleSet(qmtest::DvdCorpus() + "/two_cells/VIDEO_TS", folder);
        ASSERT_TRUE(c.damage(folder));
        const std::string output = Out("damaged.avi");
        fs::remove(output);
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y -ifo -vcodec mpeg4 -acodec mp2 -i " + QuotedPath(folder + "/VTS_01_0.IFO") +
                                " " + QuotedPath(output),
                            60));
        if (run.GetExitCode() != 0) {
            EXPECT_EQ(run.GetExitCode(), 1);
            EXPECT_NE(run.ErrorText().find("cannot be read"), std::string::npos) << run.ErrorText();
            continue;
        }
        const MediaTimeline timeline = MeasureTimeline(output);
        ASSERT_TRUE(timeline.video.present);
        EXPECT_GT(timeline.video.length, 3.0) << "the undamaged part";
        EXPECT_LT(timeline.video.length, 7.0 + 1.05);
        EXPECT_LT(timeline.audio.end - timeline.start, 7.0 + 1.05);
        const std::vector<double> times = run.Times();
        ASSERT_FALSE(times.empty());
        EXPECT_LT(times.back(), 7.0 + 1.05);
    }
}

TEST_F(DvdConversion, the_chosen_title_angle_and_sound_track_convert) {
    // titles_tracks: chains of 11 s, 4 s and 12 s; sound track 1 a 440 Hz tone, track 2 880 Hz.
    // Two cells of two_cells (4 s and 3 s) made one block of two angles.
    const std::string angles = Out("angles/VIDEO_TS");
    qmtest::CopyTitleSet(qmtest::DvdCorpus() + "/two_cells/VIDEO_TS", angles);
    ASSERT_TRUE(qmtest::SetCellAngleBlock(angles, 0, 0, 1));
    ASSERT_TRUE(qmtest::SetCellAngleBlock(angles, 0, 1, 3));
    const std::string anglesIfo = angles + "/VTS_01_0.IFO";
    struct Case {
        std::string input;
        const char* options;
        double seconds;
        double tone;  // Hz; 0: not measured
    };
    const Case cases[] = {
        {Ifo("titles_tracks"), "-pgc 2", 4.0, 440},
        {Ifo("titles_tracks"), "-pgc 2 -atrack 2", 4.0, 880},
        {Ifo("titles_tracks"), "-pgc 3 -atrack 2 -ss 9 -t 2", 2.0, 880},
        {anglesIfo, "", 4.0, 0},
        {anglesIfo, "-angle 2", 3.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " " + c.options);
        const std::string output = Out("chosen.mp4");
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y -ifo -vcodec mpeg4 -acodec aac " + std::string(c.options) + " -i " +
                                QuotedPath(c.input) + " " + QuotedPath(output),
                            120));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        const MediaTimeline timeline = MeasureTimeline(output);
        EXPECT_NEAR(timeline.video.length, c.seconds, 0.041);
        EXPECT_NEAR(timeline.audio.end - timeline.start, c.seconds, 0.05);
        if (c.tone > 0) {
            EXPECT_NEAR(ToneFrequency(output), c.tone, 5);
        }
    }

    // Beyond the last title, angle or sound track: a clear message, and no output.
    const std::pair<std::string, const char*> refused[] = {
        {"-pgc 4 -i " + QuotedPath(Ifo("titles_tracks")), "the DVD title set has 3 titles; title 4 was asked for"},
        {"-atrack 3 -i " + QuotedPath(Ifo("titles_tracks")), "the input has 2 sound tracks; track 3 was asked for"},
        {"-pgc 2 -angle 2 -i " + QuotedPath(Ifo("titles_tracks")),
         "title 2 of the DVD title set has 1 camera angle; angle 2 was asked for"},
        {"-angle 3 -i " + QuotedPath(anglesIfo), "has 2 camera angles; angle 3 was asked for"},
    };
    for (const auto& [arguments, message] : refused) {
        SCOPED_TRACE(arguments);
        const std::string output = Out("refused.mp4");
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y -ifo -vcodec mpeg4 -acodec aac " + arguments + " " + QuotedPath(output), 60));
        EXPECT_EQ(run.GetExitCode(), 1);
        EXPECT_NE(run.ErrorText().find(message), std::string::npos) << run.ErrorText();
        EXPECT_FALSE(fs::exists(output));
    }
}
