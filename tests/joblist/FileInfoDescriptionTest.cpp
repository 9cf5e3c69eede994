/*
 * Tests DescribeFileInfo, which hands a readable description of a probed file to a callback, one
 * piece of text at a time. The fixture loads the English texts once per test and gathers the
 * pieces into a vector. Each test then compares that vector with the exact sequence expected, or
 * looks for runs of pieces in it. Small helpers build video and audio stream records. The tests
 * cover labels, padding, numbering, units and the cases where a fact is unknown.
 */
#include "joblist/FileInfoDescription.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// B8 and B9 are padding pieces of eight and nine blanks. The codec value of a video or data stream
// follows B9, while an audio stream's codec follows B8.
const std::string B8 = "        ";
const std::string B9 = "         ";

class FileInfoDescription : public ::testing::Test {
protected:
    // The labels expected below, such as "Folder:" and "Mono", are the English texts read from the
    // resources folder.
    void SetUp() override { m_english.Init(qmtest::SourceDir() + "/resources", "English"); }

    // The callback keeps each piece in the order it arrives, so the result is the description
    // exactly as it was handed out.
    Pieces Describe(const _ZemFileInfo& info) const {
        Pieces pieces;
        DescribeFileInfo(
            info, [&](const std::string& piece) { pieces.push_back(piece); }, m_english);
        return pieces;
    }

    ZemLanguage m_english;
};

// Only these five fields are set; rotation, flags and aspect keep the defaults of
// _VideoStreamInfo.
_VideoStreamInfo Video(const char* codec, int width, int height, float frameRate, int bitRate) {
    _VideoStreamInfo video;
    video.codec = codec;
    video.width = width;
    video.height = height;
    video.frame_rate = frameRate;
    video.bit_rate = bitRate;
    return video;
}

_AudioStreamInfo Audio(const char* codec, int channels, int bitRate, int sampleRate) {
    _AudioStreamInfo audio;
    audio.codec = codec;
    audio.channels = channels;
    audio.bit_rate = bitRate;
    audio.sample_rate = sampleRate;
    return audio;
}

// The path is split into a folder and a file name. Two audio streams are numbered from 0, while
// the single video stream and the single data stream have no number.
TEST_F(FileInfoDescription, lists_file_container_and_every_stream_piece_by_piece) {
    _ZemFileInfo info;
    info.path = "/home/me/Movies/holiday clip.mp4";
    info.hours = 1;
    info.minutes = 2;
    info.seconds = 3;
    // The half second is dropped: the duration reads 01:02:03.
    info.microseconds = 500000;
    // Rates are shown in thousands with the remainder dropped: 1234567 reads as 1234kbps and
    // 1000999 as 1000kbps.
    info.bit_rate = 1234567;
    info.video_streams.Add(Video("h264", 640, 480, 29.97f, 1000999));
    info.audio_streams.Add(Audio("aac", 2, 128000, 44100));
    info.audio_streams.Add(Audio("ac3", 6, 448000, 48000));
    _DataStreamInfo data;
    data.codec = "srt";
    data.bit_rate = -1500;
    info.data_streams.Add(data);

    // clang-format off
    const Pieces expected = {
        "\n", "Folder:", "/home/me/Movies", "\n", "File name:", "holiday clip.mp4", "\n\n",
        "General\n",
        B8, "Duration:", "        01:02:03\n",
        B8, "Bit rate:", "        1234kbps\n",
        // One video stream: its heading has no number.
        "Video stream\n",
        B8, "Codec:", B9, "h264", "\n",
        B8, "Frame size:", "        640x480\n",
        B8, "Bit rate:", "        1000kbps\n",
        B8, "Frame rate:", "        29.97fps\n",
        // Two audio streams: numbered from 0.
        "Audio stream 0\n",
        B8, "Codec:", B8, "aac", "\n",
        B8, "Bit rate:", "        128kbps\n",
        B8, "Sample rate:", "        44100Hz\n",
        B8, "Channels:", B8, "Stereo\n",
        "Audio stream 1\n",
        B8, "Codec:", B8, "ac3", "\n",
        B8, "Bit rate:", "        448kbps\n",
        B8, "Sample rate:", "        48000Hz\n",
        B8, "Channels:", B8, "5.1 surround\n",
        "Data stream\n",
        B8, "Codec:", B9, "srt", "\n",
        // A rate below zero is nonsense from a damaged file: not known.
        B8, "Bit rate:", "        unknown\n",
    };
    // clang-format on
    EXPECT_EQ(Describe(info), expected);
}

// A picture with no width or height gets no frame size line. A video rate of 0 gets no bit rate
// line. A zero frame rate is still printed as 0.00fps. An audio rate of 0, a negative file rate
// and a data stream with no rate set all read "unknown".
TEST_F(FileInfoDescription, unknown_facts_leave_out_size_and_video_rate_and_read_unknown_elsewhere) {
    _ZemFileInfo info;
    // A bare file name gives an empty folder piece.
    info.path = "clip.m4v";
    info.bit_rate = -1;
    info.video_streams.Add(Video("mpeg4", 0, 0, 0.f, 0));
    // The codec name is printed as given.
    info.video_streams.Add(Video("QMZ1", 0, 0, 0.f, 0));
    info.audio_streams.Add(Audio("aac", 2, 0, 48000));
    _DataStreamInfo data;
    data.codec = "ass";
    info.data_streams.Add(data);

    // clang-format off
    const Pieces expected = {
        "\n", "Folder:", "", "\n", "File name:", "clip.m4v", "\n\n",
        "General\n",
        B8, "Duration:", "        00:00:00\n",
        B8, "Bit rate:", "        unknown\n",
        "Video stream 0\n",
        B8, "Codec:", B9, "mpeg4", "\n",
        B8, "Frame rate:", "        0.00fps\n",
        "Video stream 1\n",
        B8, "Codec:", B9, "QMZ1", "\n",
        B8, "Frame rate:", "        0.00fps\n",
        "Audio stream\n",
        B8, "Codec:", B8, "aac", "\n",
        B8, "Bit rate:", "        unknown\n",
        B8, "Sample rate:", "        48000Hz\n",
        B8, "Channels:", B8, "Stereo\n",
        "Data stream\n",
        B8, "Codec:", B9, "ass", "\n",
        B8, "Bit rate:", "        unknown\n",
    };
    // clang-format on
    EXPECT_EQ(Describe(info), expected);
}

// One, two and six channels read as words; any other count, 0 included, reads as a number.
TEST_F(FileInfoDescription, channel_count_reads_as_words_or_a_number) {
    const struct {
        int channels;
        const char* text;
    } cases[] = {{1, "Mono\n"}, {2, "Stereo\n"}, {6, "5.1 surround\n"}, {4, "4 channels\n"}, {0, "0 channels\n"}};
    for (const auto& c : cases) {
        _ZemFileInfo info;
        info.audio_streams.Add(Audio("pcm_u8", c.channels, 0, 8000));
        // With no language or title set, the channels line is the last piece of the description.
        EXPECT_EQ(Describe(info).back(), c.text) << c.channels << " channels";
    }
}

}  // namespace

// The display aspect follows the frame size line. Small terms are shown as given: 47:20 stays
// 47:20. The same ratio in larger terms, 1175:500, reads as 2.35:1, because 1175/500 = 2.35.
TEST_F(FileInfoDescription, pictures_of_non_square_pixels_show_their_display_aspect) {
    struct Case {
        int num, den;
        const char* text;
    };
    for (const Case& c : {Case{4, 3, "        4:3\n"}, Case{16, 9, "        16:9\n"}, Case{47, 20, "        47:20\n"},
                          Case{1175, 500, "        2.35:1\n"}}) {
        _ZemFileInfo info;
        _VideoStreamInfo video = Video("mpeg2video", 720, 576, 25.f, 0);
        video.aspect_num = c.num;
        video.aspect_den = c.den;
        info.video_streams.Add(video);
        const Pieces pieces = Describe(info);
        const auto size = std::find(pieces.begin(), pieces.end(), "        720x576\n");
        ASSERT_NE(size, pieces.end());
        // These are the three pieces right after the frame size: padding, label and value.
        const Pieces next(size + 1, size + 4);
        EXPECT_EQ(next, (Pieces{B8, "Display aspect:", c.text})) << c.text;
    }
}

// The default flag shows on a video stream that has a sibling, and cover art is labelled in its
// heading. A rotation of 90 with a flip reads "90°, mirrored". Language codes are turned into
// English names. The two subtitle streams are numbered apart from the data stream.
TEST_F(FileInfoDescription, tracks_show_their_turn_language_name_default_flag_and_subtitle_kind) {
    _ZemFileInfo info;
    info.path = "/v/phone.mkv";
    _VideoStreamInfo video = Video("h264", 320, 240, 30.f, 0);
    video.rotation = 90;
    video.flipped = true;
    video.is_default = true;
    info.video_streams.Add(video);
    _VideoStreamInfo cover = Video("mjpeg", 64, 64, 0.f, 0);
    cover.attached_pic = true;
    info.video_streams.Add(cover);
    _AudioStreamInfo audio = Audio("ac3", 6, 448000, 48000);
    audio.language = "ger";
    audio.title = "Kommentar \"Regie\"";
    audio.is_default = true;  // the only sound track: its flag chooses nothing and is not told
    info.audio_streams.Add(audio);
    // Subtitle streams get the codec "sub" and the plain data stream gets "bin_data". The data
    // stream has no language.
    for (const auto& [kind, code] : {std::pair<int, const char*>{_DataStreamInfo::TextSubtitle, "pt-BR"},
                                     {_DataStreamInfo::ImageSubtitle, "qaa"},
                                     {_DataStreamInfo::Data, ""}}) {
        _DataStreamInfo data;
        data.codec = kind == _DataStreamInfo::Data ? "bin_data" : "sub";
        data.kind = kind;
        data.language = code;
        info.data_streams.Add(data);
    }

    const Pieces pieces = Describe(info);
    // Each expected run of pieces, in this order.
    // clang-format off
    const std::vector<Pieces> runs = {
        {"Video stream 0 (default)\n"},
        {B8, "Rotation:", "        90°, mirrored\n", "Video stream 1 (cover art)\n"},
        {B8, "Frame rate:", "        0.00fps\n", "Audio stream\n"},
        {B8, "Channels:", B8, "5.1 surround\n", B8, "Language:", B8, "German\n", B8, "Title:", B8,
         "Kommentar \"Regie\"\n", "Subtitle stream 0\n"},
        {B8, "Kind:", B8, "text\n", B8, "Language:", B8, "Portuguese\n", "Subtitle stream 1\n"},
        // A code the table of names lacks shows as it is.
        {B8, "Kind:", B8, "pictures\n", B8, "Language:", B8, "qaa\n", "Data stream\n"},
    };
    // clang-format on
    auto from = pieces.begin();
    // Each run is searched for only after the end of the one before, so the runs must appear in
    // the listed order. Most runs end with the next stream's heading, which checks that the two
    // are adjacent.
    for (const Pieces& run : runs) {
        const auto found = std::search(from, pieces.end(), run.begin(), run.end());
        // The message shows a run's second piece, which is its label, or the only piece of a
        // one-piece run.
        ASSERT_NE(found, pieces.end()) << run[1 % run.size()];
        from = found + static_cast<long>(run.size());
    }
    EXPECT_EQ(pieces.back(), "        unknown\n") << "the data stream has no subtitle lines";
}
