// The "ifo" reader: which names it takes, the title set's files, the streams it declares, the
// packets it gives, seeking, and the ways a title set can be broken.
#include "dvd/IfoInput.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The first title set's IFO file in one named set of the corpus that the suite's set-up builds.
std::string Ifo(const std::string& set) { return qmtest::DvdCorpus() + "/" + set + "/VIDEO_TS/VTS_01_0.IFO"; }

// Owns an opened title and closes it when destroyed, so a test that stops midway does not leave a
// title open, which would make the reader refuse the next one.
struct Title {
    AVFormatContext* context = nullptr;
    std::string error;
    bool Open(const std::string& path, const IfoParameters& parameters) {
        return OpenIfoTitle(path, parameters, &context, error);
    }
    ~Title() { CloseIfoTitle(&context); }
};

// The parameters the title set itself declares; a failure is reported, yet the parameters come
// back all the same.
IfoParameters Authored(const std::string& path) {
    IfoParameters parameters;
    std::string error;
    EXPECT_TRUE(AuthoredIfoParameters(path, parameters, error)) << error;
    return parameters;
}

// Totals over a read: stream 0 is taken as the pictures and any other stream as the sound.
struct Packets {
    int pictures = 0;
    int64_t videoEnd = 0, audioEnd = 0;  // microseconds: last packet's end
    // Two-byte sound values over both channels, so the checks divide by 2 again for the channels.
    long sampleValues = 0;
    int firstStream = -1;
    int64_t firstPicturePts = -1, firstSoundPts = -1;
    int videoDuration = 0;
    int end = 0;  // what the last read returned
};

// Reads until the reader returns a negative result or, when limit is not negative, until limit
// pictures have been read.
Packets ReadAll(AVFormatContext* context, int limit = -1) {
    Packets got;
    AVPacket* packet = av_packet_alloc();
    while (limit < 0 || got.pictures < limit) {
        const int result = ifo_read_packet(context, packet);
        if (result < 0) {
            got.end = result;
            break;
        }
        if (got.firstStream < 0) got.firstStream = packet->stream_index;
        if (packet->stream_index == 0) {
            if (got.firstPicturePts < 0) got.firstPicturePts = packet->pts;
            ++got.pictures;
            // Overwritten at each picture, so it ends as the last picture's duration.
            got.videoDuration = int(packet->duration);
            got.videoEnd = packet->pts + packet->duration;
        } else {
            if (got.firstSoundPts < 0) got.firstSoundPts = packet->pts;
            // Only the packet's size is used, not its samples.
            got.sampleValues += packet->size / 2;
            got.audioEnd = packet->pts + packet->duration;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return got;
}

class IfoReader : public ::testing::Test {
protected:
    // Builds the DVD corpus once for the suite with the repository's script; a nonzero exit
    // reports a failure.
    static void SetUpTestSuite() {
        const std::string command =
            "'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + qmtest::DvdCorpus() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
};

}  // namespace

// Only a name ending in .ifo, in any letter case, scores 1; a suffix after it, another extension,
// a folder named .ifo, the bare word and an empty name all score 0.
TEST_F(IfoReader, names_with_the_ifo_extension_in_any_case_are_taken) {
    struct Case {
        const char* name;
        int score;
    };
    for (const Case& c :
         {Case{"/d/VIDEO_TS/VTS_01_0.IFO", 1}, Case{"vts_01_0.ifo", 1}, Case{"Title.Ifo", 1},
          Case{"VTS_01_0.IFO.bak", 0}, Case{"VTS_01_1.VOB", 0}, Case{"/d/x.ifo/clip", 0}, Case{"ifo", 0}, Case{"", 0}})
        EXPECT_EQ(ifo_probe(c.name), c.score) << c.name;
}

// VOB numbers 1 to 3 exist and 4 does not, so 5 is ignored; number 2 is found under its lower-case
// spelling.
TEST_F(IfoReader, the_title_sets_files_are_found_up_to_the_first_gap) {
    const fs::path folder = fs::path(qmtest::DvdCorpus()) / "names";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {"VTS_02_0.IFO", "VTS_02_1.VOB", "vts_02_2.vob", "VTS_02_3.VOB", "VTS_02_5.VOB"})
        std::ofstream(folder / name) << "x";
    IfoTitleFiles files = IfoFilesOf((folder / "VTS_02_0.IFO").string());
    EXPECT_EQ(files.ifo, (folder / "VTS_02_0.IFO").string());
    ASSERT_EQ(files.vobs.size(), 3u) << "1 to 3; 4 is missing, so 5 does not count";
    EXPECT_EQ(files.vobs[1], (folder / "vts_02_2.vob").string()) << "as the folder spells it";

    // With both spellings of 2 gone, the gap after 1 leaves one VOB, and a set with no IFO file
    // gives an empty path.
    fs::remove(folder / "VTS_02_2.VOB");
    fs::remove(folder / "vts_02_2.vob");
    EXPECT_EQ(IfoFilesOf((folder / "VTS_02_0.IFO").string()).vobs.size(), 1u);
    EXPECT_EQ(IfoFilesOf((folder / "VTS_03_0.IFO").string()).ifo, "");
}

TEST_F(IfoReader, streams_are_declared_as_the_title_is_read) {
    struct Case {
        const char* set;
        int frameRateCode, downsampling;
        int width, height;
        AVRational frameRate, aspect;  // display aspect, from the sample aspect
        int sampleRate;
        double seconds;
    };
    // Each case overrides the authored frame-rate code and downsampling; the third reuses the PAL
    // set with code 7, which the reader does not know, and expects 25000/1001.
    const Case cases[] = {
        {"pal_43_ac3", 2, 4, 720, 576, {25, 1}, {4, 3}, 48000, 6.0},
        {"ntsc_169_mp2", 3, 0, 720, 480, {30000, 1001}, {16, 9}, 44100, 6.006},
        {"pal_43_ac3", 7, 2, 720, 576, {25000, 1001}, {4, 3}, 48000, 6.0},  // an unknown rate code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " rate code " + std::to_string(c.frameRateCode));
        IfoParameters parameters = Authored(Ifo(c.set));
        parameters.ifo_out_frame_rate = c.frameRateCode;
        parameters.ifo_downsampling = c.downsampling;
        Title title;
        ASSERT_TRUE(title.Open(Ifo(c.set), parameters)) << title.error;
        AVFormatContext* context = title.context;
        ASSERT_EQ(context->nb_streams, 2u);
        const AVCodecParameters& video = *context->streams[0]->codecpar;
        const AVCodecParameters& audio = *context->streams[1]->codecpar;
        EXPECT_EQ(video.width, c.width);
        EXPECT_EQ(video.height, c.height);
        EXPECT_EQ(av_cmp_q(context->streams[0]->avg_frame_rate, c.frameRate), 0);
        // Display aspect is width times the sample aspect over height, reduced: for example
        // 720x576 at 16:15 gives 11520:8640, which is 4:3.
        AVRational display;
        av_reduce(&display.num, &display.den, int64_t{video.width} * video.sample_aspect_ratio.num,
                  int64_t{video.height} * video.sample_aspect_ratio.den, 1000);
        EXPECT_EQ(av_cmp_q(display, c.aspect), 0) << display.num << ":" << display.den;
        EXPECT_EQ(audio.sample_rate, c.sampleRate);
        EXPECT_EQ(audio.ch_layout.nb_channels, 2);
        // The duration is in AV_TIME_BASE units, microseconds.
        EXPECT_NEAR(context->duration / 1e6, c.seconds, 0.01);

        const Packets got = ReadAll(context);
        EXPECT_EQ(got.end, -1);
        EXPECT_EQ(got.firstStream, 0) << "a picture comes first";
        // One frame period in whole microseconds: 40000 at 25 fps, 33366 at 30000/1001.
        EXPECT_EQ(got.videoDuration, int(1000000 / av_q2d(c.frameRate)));
        EXPECT_NEAR(got.pictures, c.seconds * av_q2d(c.frameRate), 1.0);
        EXPECT_NEAR(got.videoEnd / 1e6, c.seconds, 0.05);
        EXPECT_NEAR(got.audioEnd / 1e6, c.seconds, 0.05);
        // Sound values over two channels and the sample rate give seconds of sound.
        EXPECT_NEAR(double(got.sampleValues) / 2 / c.sampleRate, c.seconds, 0.05);
    }
}

TEST_F(IfoReader, seeking_lands_near_the_time_and_beyond_the_end_moves_nothing) {
    Title title;
    ASSERT_TRUE(title.Open(Ifo("two_vobs"), Authored(Ifo("two_vobs")))) << title.error;
    // Ten pictures are read first so the place before the seek is known.
    ReadAll(title.context, 10);
    // A time past the end: success, and reading goes on where it was.
    EXPECT_EQ(ifo_read_seek(title.context, -1, 60 * 1000000LL), 0);
    EXPECT_EQ(ReadAll(title.context, 1).firstPicturePts, 10 * 40000);
    for (const double seconds : {8.0, 3.0, 0.0}) {
        ASSERT_EQ(ifo_read_seek(title.context, -1, int64_t(seconds * 1e6)), 0);
        const Packets got = ReadAll(title.context, 5);
        EXPECT_NEAR(got.firstPicturePts / 1e6, seconds, 1.0) << seconds;
        // ifo_get_cur_time counts milliseconds and, after five pictures, stands four picture
        // periods past the first of them.
        EXPECT_NEAR(ifo_get_cur_time() / 1000.0, got.firstPicturePts / 1e6 + 4 * 0.04, 0.05);
    }
}

TEST_F(IfoReader, broken_title_sets_fail_or_end_with_a_reason) {
    // A missing IFO file, a file that is no title set's, and a second title while one is open.
    Title missing;
    EXPECT_FALSE(missing.Open(qmtest::DvdCorpus() + "/nowhere/VTS_01_0.IFO", IfoParameters()));
    // The test matches the reason by its wording.
    EXPECT_NE(missing.error.find("no IFO file"), std::string::npos) << missing.error;
    IfoParameters parameters;
    std::string error;
    EXPECT_FALSE(AuthoredIfoParameters(qmtest::DvdCorpus() + "/nowhere/VTS_01_0.IFO", parameters, error));
    // A readable file that is no title set's is refused as well.
    EXPECT_FALSE(AuthoredIfoParameters(qmtest::SourceDir() + "/README.md", parameters, error));

    Title first, second;
    ASSERT_TRUE(first.Open(Ifo("pal_43_ac3"), Authored(Ifo("pal_43_ac3")))) << first.error;
    // Only one title may be open at a time.
    EXPECT_FALSE(second.Open(Ifo("ntsc_169_mp2"), Authored(Ifo("ntsc_169_mp2"))));
    EXPECT_NE(second.error.find("another DVD title is open"), std::string::npos) << second.error;
    // first is closed here so that the gap title below can be opened.
    CloseIfoTitle(&first.context);

    // The second VOB file missing: the title ends where the first does, with the reason.
    Title gap;
    ASSERT_TRUE(gap.Open(Ifo("vob_gap"), Authored(Ifo("vob_gap")))) << gap.error;
    const Packets got = ReadAll(gap.context);
    EXPECT_EQ(got.end, -1);
    // Only the first VOB's pictures come out, between 50 and 300 of them, and IfoLastError tells
    // why reading stopped.
    EXPECT_GT(got.pictures, 50);
    EXPECT_LT(got.pictures, 300);
    EXPECT_NE(IfoLastError().find("cannot be read"), std::string::npos) << IfoLastError();
}

TEST_F(IfoReader, each_picture_goes_out_at_its_own_size_when_a_titles_cells_differ) {
    // The raw picture decoder, opened from the declared stream as the converter and the player
    // open it, takes every packet and gives each picture at the size its cell has.
    struct Case {
        const char* set;
        int first, second;  // the two cells' widths; both are 576 lines high
    };
    // size_up goes from 352 to 720 wide and size_down the other way; the stream declares the first
    // cell's width.
    for (const Case& c : {Case{"size_up", 352, 720}, Case{"size_down", 720, 352}}) {
        SCOPED_TRACE(c.set);
        Title title;
        ASSERT_TRUE(title.Open(Ifo(c.set), Authored(Ifo(c.set)))) << title.error;
        const AVCodecParameters& declared = *title.context->streams[0]->codecpar;
        EXPECT_EQ(declared.width, c.first);
        const AVCodec* codec = avcodec_find_decoder(declared.codec_id);
        ASSERT_NE(codec, nullptr);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        ASSERT_GE(avcodec_parameters_to_context(decoder, &declared), 0);
        ASSERT_GE(avcodec_open2(decoder, codec, nullptr), 0);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int pictures = 0, refused = 0, firstSize = 0, secondSize = 0;
        while (ifo_read_packet(title.context, packet) >= 0) {
            if (packet->stream_index == 0) {
                ++pictures;
                // One packet in, one picture out: a refused send or no ready picture counts as
                // refused.
                if (avcodec_send_packet(decoder, packet) < 0 || avcodec_receive_frame(decoder, frame) < 0) {
                    ++refused;
                } else {
                    EXPECT_EQ(frame->height, 576);
                    firstSize += frame->width == c.first;
                    secondSize += frame->width == c.second && pictures > firstSize;
                    av_frame_unref(frame);
                }
            }
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        EXPECT_EQ(refused, 0);
        // About 100 pictures in all, about half at each width.
        EXPECT_NEAR(pictures, 100, 1);
        EXPECT_NEAR(firstSize, 50, 1);
        EXPECT_NEAR(secondSize, 50, 1);
    }
}
