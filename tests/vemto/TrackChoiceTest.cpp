// Which of the input's tracks the converter takes, and what becomes of a subtitle track, on files
// written by other programs (mkvmerge, GStreamer).
#include "joblist/ConvertCommand.h"
#include "tests/support/TempDir.h"
#include "tests/vemto/ConversionRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace qmtest;

namespace {

// Runs a shell command with no input and its output thrown away; true only when std::system
// returns 0, so a missing tool or a failed run both read as false.
bool Shell(const std::string& command) { return std::system((command + " </dev/null >/dev/null 2>&1").c_str()) == 0; }

/// The first subtitle track of a file: its format, tags and the cues that show something.
struct TextFacts {
    // Empty strings stay empty when the file has no subtitle track or the tag is absent.
    std::string codec, language, title;
    bool flaggedDefault = false;
    // Worked example: a cue whose pts is 500 in a 1/1000 time base with duration 700 is stored as
    // {0.5, 1.2}.
    std::vector<std::pair<double, double>> cues;  ///< start and end, seconds of the file
};

// Opens the file, picks the best subtitle stream, then reads every packet to the end and keeps one
// cue per packet of that stream. When the file cannot be opened or holds no subtitle stream, the
// facts come back empty; the drawing test relies on that to treat an empty codec as "no text
// track".
TextFacts ReadText(const std::string& path) {
    TextFacts facts;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return facts;
    avformat_find_stream_info(context, nullptr);
    // Negative when there is no subtitle stream; then only the container is closed.
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream* stream = context->streams[index];
        facts.codec = avcodec_get_name(stream->codecpar->codec_id);
        if (const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "language", nullptr, 0))
            facts.language = entry->value;
        if (const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "title", nullptr, 0))
            facts.title = entry->value;
        // Only the default bit of the disposition is looked at.
        facts.flaggedDefault = stream->disposition & AV_DISPOSITION_DEFAULT;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) >= 0) {
            // MP4 timed text clears the screen with empty samples between cues.
            const bool blank = stream->codecpar->codec_id == AV_CODEC_ID_MOV_TEXT && packet->size <= 2;
            // Packets of the picture and sound streams are read too, but dropped here.
            if (packet->stream_index == index && !blank) {
                // The packet's own time base is not used; pts is scaled by the stream's time base
                // to give seconds.
                const double start = packet->pts * av_q2d(stream->time_base);
                // The end is start plus duration, so a cue written with no length comes back with
                // end equal to start.
                facts.cues.emplace_back(start, start + packet->duration * av_q2d(stream->time_base));
            }
            // Each packet is unreferenced before the next read so the one allocated packet can be
            // reused.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&context);
    return facts;
}

// The count is asserted first so the loop never indexes past either vector; each time then has to
// agree within 0.01 s.
void ExpectCues(const TextFacts& facts, const std::vector<std::pair<double, double>>& expected) {
    ASSERT_EQ(facts.cues.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_NEAR(facts.cues[index].first, expected[index].first, 0.01) << "cue " << index;
        EXPECT_NEAR(facts.cues[index].second, expected[index].second, 0.01) << "cue " << index;
    }
}

// One set of media is built for the whole suite and shared by every test through the static
// fields.
class TrackChoice : public ::testing::Test {
protected:
    // The && chain stops at the first command that fails, so s_made is true only when every file
    // was made.
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        const std::string dir = s_dir->Path();
        // Three cues: 0.5 to 1.2 s, 1.5 to 2.0 s and 2.3 to 2.8 s, the times the tests expect
        // back.
        s_dir->WriteFile("cues.srt",
                         "1\n00:00:00,500 --> 00:00:01,200\nHello one\n\n"
                         "2\n00:00:01,500 --> 00:00:02,000\nSecond cue\n\n"
                         "3\n00:00:02,300 --> 00:00:02,800\nThird\n");
        // 75 frames at 25 fps, so every picture file lasts 3 s.
        auto picture = [&](const std::string& name, int width, int height, const std::string& mux) {
            return Shell("gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=" +
                         std::to_string(width) + ",height=" + std::to_string(height) +
                         ",framerate=25/1 ! x264enc ! h264parse ! " + mux + " ! filesink location=" + dir + "/" + name);
        };
        // Two pictures and two sounds, the second of each flagged default, and German subtitles.
        s_made = picture("large.mkv", 320, 240, "matroskamux") && picture("small.mkv", 176, 144, "matroskamux") &&
                 Shell("sox -n -r 44100 -c 1 -b 16 " + dir + "/mono.wav synth 3 sine 440") &&
                 Shell("sox -n -r 48000 -c 2 -b 16 " + dir + "/stereo.wav synth 3 sine 880 vol 0.5") &&
                 Shell("oggenc -Q " + dir + "/mono.wav -o " + dir + "/mono.ogg") &&
                 Shell("flac -s -f " + dir + "/stereo.wav -o " + dir + "/stereo.flac") &&
                 Shell("mkvmerge -q -o " + dir + "/tracks.mkv --default-track-flag 0:0 " + dir +
                       "/large.mkv --default-track-flag 0:1 " + dir + "/small.mkv --default-track-flag 0:0 " + dir +
                       "/mono.ogg --default-track-flag 0:1 " + dir + "/stereo.flac --language 0:ger --track-name " +
                       "0:Deutsch " + dir + "/cues.srt") &&
                 // MP4 timed text as GStreamer writes it: the last cue has no length.
                 Shell("gst-launch-1.0 -q mp4mux name=mux ! filesink location=" + dir +
                       "/timed.mp4 videotestsrc num-buffers=75 ! "
                       "video/x-raw,format=I420,width=320,height=240,framerate=25/1 ! x264enc ! h264parse ! mux. "
                       "filesrc location=" +
                       dir + "/cues.srt ! subparse ! mux.subtitle_0");
    }
    // The pointer is cleared so In() cannot reach a deleted directory after the suite ends.
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // Missing tools make every test fail rather than skip, with the list of what is needed.
    void SetUp() override {
        if (!s_made) FAIL() << "cannot make the test media: GStreamer, sox, oggenc, flac and mkvmerge are needed";
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, since it reads s_dir.
    static std::string In(const std::string& name) { return s_dir->Path() + "/" + name; }
    // Every option string is placed before -i, so the options apply to the input as well as the
    // output. The output path is returned whether or not the run worked, so callers can check that
    // a failed run left no file.
    static std::string Convert(ConversionRun& run, const std::string& options, const std::string& input,
                               const std::string& output) {
        EXPECT_TRUE(run.Run(" -@ -y " + options + " -i " + QuotedPath(In(input)) + " " + QuotedPath(In(output)), 120));
        return In(output);
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite.
    static TempDir* s_dir;
    static bool s_made;
};

TempDir* TrackChoice::s_dir = nullptr;
bool TrackChoice::s_made = false;

}  // namespace

// tracks.mkv holds a 320x240 picture that is not default and a 176x144 one that is, plus a mono
// 44.1 kHz sound and a default stereo 48 kHz sound, so the picture must always be 176x144.
TEST_F(TrackChoice, picture_and_sound_are_the_default_flagged_tracks_unless_a_sound_track_is_asked_for) {
    struct Case {
        const char* options;
        int channels, sampleRate;
    };
    // Sound tracks are numbered from 1 in input order: track 1 is the mono 44100 Hz sound, track 2
    // the stereo 48000 Hz one, which is also what the default flag picks.
    const Case cases[] = {
        {"", 2, 48000},
        {"-atrack 1", 1, 44100},
        {"-atrack 2", 2, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("options: ") + c.options);
        ConversionRun run;
        // Every case writes the same chosen.mkv; -y in Convert lets the next case overwrite it.
        const OutputFacts facts = ReadOutput(Convert(run, c.options, "tracks.mkv", "chosen.mkv"));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        EXPECT_EQ(facts.width, 176);
        EXPECT_EQ(facts.height, 144);
        EXPECT_EQ(facts.channels, c.channels);
        EXPECT_EQ(facts.sampleRate, c.sampleRate);
    }
}

TEST_F(TrackChoice, text_subtitles_become_the_outputs_text_track_with_their_tags_and_times) {
    struct Case {
        const char* options;
        const char* input;
        const char* output;
        const char* codec;
        const char* language;  ///< as the output's container spells it
        const char* title;     ///< empty where the container keeps none
        std::vector<std::pair<double, double>> cues;
    };
    const std::vector<std::pair<double, double>> all = {{0.5, 1.2}, {1.5, 2.0}, {2.3, 2.8}};
    // From 1 s for 1.5 s, delayed by 0.5 s: the first cue cut at the start, the last at the end.
    const std::vector<std::pair<double, double>> trimmed = {{0.5, 0.7}, {1.0, 1.5}, {1.8, 2.0}};
    // The GStreamer file's last cue lasts to the end of the input.
    const std::vector<std::pair<double, double>> open = {{0.5, 1.2}, {1.5, 2.0}, {2.3, 3.0}};
    // The expected codec follows the output container: subrip in .mkv, mov_text in .mp4 and .m4v,
    // webvtt in .webm, and ass when the MP4 timed text goes into .mkv. Trim traced: the window 1.0
    // to 2.5 s cuts the first cue to 1.0 to 1.2 and the last to 2.3 to 2.5; less 1 s and plus 0.5
    // s this gives {0.5, 0.7} and {1.8, 2.0}.
    const Case cases[] = {
        {"-strack 1", "tracks.mkv", "kept.mkv", "subrip", "ger", "Deutsch", all},
        {"-strack 1", "tracks.mkv", "kept.mp4", "mov_text", "ger", "", all},
        {"-strack 1", "tracks.mkv", "kept.webm", "webvtt", "ger", "Deutsch", all},
        {"-strack 1 -ss 1 -t 1.5 -itsoffset 0.5", "tracks.mkv", "trimmed.mkv", "subrip", "ger", "Deutsch", trimmed},
        {"-strack 1 -ss 1 -t 1.5 -itsoffset 0.5", "tracks.mkv", "trimmed.mp4", "mov_text", "ger", "", trimmed},
        {"-strack 1", "timed.mp4", "timed.mkv", "ass", "", "", open},
        {"-strack 1", "timed.mp4", "timed.m4v", "mov_text", "", "", open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + c.input + " -> " + c.output);
        ConversionRun run;
        // Without sound, whose encoder's lead-in may move every stream by a few milliseconds.
        const TextFacts facts = ReadText(Convert(run, std::string(c.options) + " -an", c.input, c.output));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        EXPECT_EQ(facts.codec, c.codec);
        // An empty expected language or title means the case does not check it.
        if (*c.language) {
            EXPECT_EQ(facts.language, c.language);
        }
        if (*c.title) {
            EXPECT_EQ(facts.title, c.title);
        }
        // In every case the output's text track must carry the default flag.
        EXPECT_TRUE(facts.flaggedDefault);
        ExpectCues(facts, c.cues);
    }
}

TEST_F(TrackChoice, a_track_the_input_lacks_fails_with_a_message_that_says_so) {
    struct Case {
        const char* options;
        const char* input;
        const char* output;
        const char* message;
    };
    // tracks.mkv has 2 sound tracks and 1 subtitle track and large.mkv has neither; the last case
    // asks for a subtitle track in a .wav, which has no picture to draw it on.
    const Case cases[] = {
        {"-atrack 3", "tracks.mkv", "none.mkv", "the input has 2 sound tracks; track 3 was asked for"},
        {"-strack 2", "tracks.mkv", "none.mkv", "the input has 1 subtitle track; track 2 was asked for"},
        {"-strack 1", "large.mkv", "none.mkv", "the input has no subtitle tracks; track 1 was asked for"},
        {"-atrack 1", "large.mkv", "none.mkv", "the input has no sound tracks; track 1 was asked for"},
        {"-strack 1", "tracks.mkv", "none.wav", "subtitle track 1 cannot be kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + c.input + " -> " + c.output);
        ConversionRun run;
        const std::string output = Convert(run, c.options, c.input, c.output);
        EXPECT_EQ(run.GetExitCode(), 1);
        EXPECT_NE(run.ErrorText().find(c.message), std::string::npos) << run.ErrorText();
        // A refused conversion must leave no output file behind.
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    // Asking for no subtitles where there are none changes nothing.
    ConversionRun run;
    // Track 0 means no subtitles, so large.mkv, which has none, must still convert.
    Convert(run, "-strack 0", "large.mkv", "plain.mkv");
    EXPECT_EQ(run.GetExitCode(), 0) << run.ErrorText();
}

TEST_F(TrackChoice, subtitles_that_the_output_cannot_hold_are_drawn_or_the_conversion_fails) {
    // AVI holds no text track, and -sburn asks for drawing where the output could hold one: the
    // cue must show in the picture while it lasts and nowhere else, never be left out.
    for (const char* options : {"-strack 1", "-strack 1 -sburn"}) {
        SCOPED_TRACE(options);
        // With -sburn the output is drawn.mkv, which could hold a text track; without it,
        // drawn.avi, which cannot.
        const std::string output =
            std::string("drawn") + (std::string(options).find("sburn") != std::string::npos ? ".mkv" : ".avi");
        ConversionRun plain, drawn;
        // The same conversion without subtitles gives the picture to compare against, named
        // plain-drawn.mkv or plain-drawn.avi.
        Convert(plain, "-an", "tracks.mkv", "plain-" + output);
        ASSERT_EQ(plain.GetExitCode(), 0) << plain.ErrorText();
        Convert(drawn, std::string(options) + " -an", "tracks.mkv", output);
        // Failing is allowed, but only with exit code 1, a message and no output file.
        if (drawn.GetExitCode() != 0) {
            EXPECT_EQ(drawn.GetExitCode(), 1);
            EXPECT_FALSE(drawn.ErrorText().empty());
            EXPECT_FALSE(std::filesystem::exists(In(output)));
            // ReadText on a missing file returns empty facts, so this holds once the file is gone.
            EXPECT_TRUE(ReadText(In(output)).cues.empty());
            continue;
        }
        // An empty codec means ReadText found no subtitle stream in the output.
        EXPECT_TRUE(ReadText(In(output)).codec.empty()) << "drawn, not kept as a track";
        // At 0.8 s the first cue (0.5 to 1.2 s) is on screen, so the picture must differ from the
        // plain one; at 0.2 s no cue is showing, so the two must nearly match.
        EXPECT_GT(Difference(GreyPictureAt(In(output), 0.8), GreyPictureAt(In("plain-" + output), 0.8)), 0.2);
        EXPECT_LT(Difference(GreyPictureAt(In(output), 0.2), GreyPictureAt(In("plain-" + output), 0.2)), 0.2);
    }
}
