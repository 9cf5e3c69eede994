/*
 * Tests GetAVFileInfo, which fills a _ZemFileInfo with the file's path, its duration split into
 * hours, minutes, seconds and microseconds, an overall bit rate and lists of video, audio and data
 * streams; it returns 1 when it reads the file and 0 otherwise. Most samples come from TestMedia,
 * which makes them with the ffmpeg program, so the fixture fails every test up front without it.
 * Other tests build their own inputs in a TempDir: random bytes, truncated copies, a fifo, a file
 * without permissions, renamed copies and DVD title sets made by a script. Summary flattens a
 * record to text so that two probes can be compared whole. DescribeFileInfo turns a record into
 * display pieces.
 */
#include "joblist/FileInfoDescription.h"
#include "joblist/MediaProbe.h"
#include "tests/joblist/TestMedia.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TitleSetMutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace fs = std::filesystem;
using qmtest::TestMedia;

namespace {

constexpr int ANY = -2;  // a rate the case does not pin down, only that it is above 0

struct VideoExpectation {
    std::string codec;
    int width, height;
    float frameRate;
};

struct AudioExpectation {
    std::string codec;
    int channels, sampleRate, bitRate;
};

// One expected probe. seconds is only the whole-second part of the duration. Each vector's size is
// the exact number of streams of that kind, in file order, and data holds the codec names of the
// data streams.
struct FileCase {
    const char* name;
    int seconds;
    std::vector<VideoExpectation> video;
    std::vector<AudioExpectation> audio;
    std::vector<std::string> data;
};

class MediaProbe : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body. Quieting libav's log keeps the
    // messages about damaged input, which several tests feed it on purpose, out of the output.
    void SetUp() override {
        if (!TestMedia::HaveFfmpeg())
            FAIL() << "cannot make the test media: the ffmpeg program, which makes the sample media, is not installed";
        av_log_set_level(AV_LOG_QUIET);
    }

    /// The sample's path; fails the test when it could not be made.
    static std::string Sample(const std::string& name) {
        // EXPECT_FALSE is not fatal, so the empty path still reaches the caller. Each caller must
        // either skip the case or assert before using it.
        const std::string path = TestMedia::Path(name);
        EXPECT_FALSE(path.empty()) << "ffmpeg could not make " << name;
        return path;
    }
};

// This is the failure contract: the path is kept as given and every number and stream list is zero
// or empty. Callers also use it after a successful probe of the same record, which shows that a
// failure clears the older data.
void ExpectFailedProbe(const _ZemFileInfo& info, const std::string& path) {
    EXPECT_EQ(info.path, path);
    EXPECT_EQ(info.hours, 0);
    EXPECT_EQ(info.minutes, 0);
    EXPECT_EQ(info.seconds, 0);
    EXPECT_EQ(info.microseconds, 0);
    EXPECT_EQ(info.bit_rate, 0);
    EXPECT_TRUE(info.video_streams.IsEmpty());
    EXPECT_TRUE(info.audio_streams.IsEmpty());
    EXPECT_TRUE(info.data_streams.IsEmpty());
}

/// Everything the probe tells about a file, as one comparable text.
std::string Summary(const _ZemFileInfo& info) {
    // The path is left out, so copies of the same bytes under other names compare equal. Language,
    // title, rotation and flags are left out too, so only the fields listed here can make two
    // summaries differ.
    std::string text = std::to_string(info.hours) + ":" + std::to_string(info.minutes) + ":" +
                       std::to_string(info.seconds) + "." + std::to_string(info.microseconds) + " " +
                       std::to_string(info.bit_rate);
    for (size_t i = 0; i < info.video_streams.GetCount(); ++i) {
        const _VideoStreamInfo& v = info.video_streams[i];
        text += " V[" + v.codec + " " + std::to_string(v.width) + "x" + std::to_string(v.height) + " " +
                std::to_string(v.frame_rate) + " " + std::to_string(v.bit_rate) + "]";
    }
    for (size_t i = 0; i < info.audio_streams.GetCount(); ++i) {
        const _AudioStreamInfo& a = info.audio_streams[i];
        text += " A[" + a.codec + " " + std::to_string(a.channels) + " " + std::to_string(a.sample_rate) + " " +
                std::to_string(a.bit_rate) + "]";
    }
    for (size_t i = 0; i < info.data_streams.GetCount(); ++i)
        text += " D[" + info.data_streams[i].codec + " " + std::to_string(info.data_streams[i].bit_rate) + "]";
    return text;
}

std::string ReadBytes(const std::string& path) {
    // A file that cannot be opened yields an empty string, because the stream iterators then
    // compare equal at once.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RandomBytes(size_t size) {
    // The fixed seed makes every run write the same bytes, so a failure on random input repeats.
    // Each byte is the low 8 bits of one 32-bit draw.
    std::mt19937 generator(20080612);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

TEST_F(MediaProbe, files_give_their_duration_and_streams) {
    // The decoder name is taken from the linked libavcodec rather than written here, since the
    // probe reports whatever name that decoder has.
    const std::string mp3Decoder = avcodec_find_decoder(AV_CODEC_ID_MP3)->name;
    // Fixed rates follow sample rate × bits × channels for PCM: 22050 × 16 × 1 = 352800, 44100 ×
    // 16 × 1 = 705600, 8000 × 8 × 4 = 256000 and 8000 × 8 × 1 = 64000. In tags.avi, codecs that
    // libav cannot name come back as the video FourCC text and the audio format tag in hex.
    const FileCase cases[] = {
        {"clip.mp4", 2, {{"h264", 160, 120, 25.f}}, {{"aac", 2, 44100, ANY}}, {}},
        {"clip.avi", 2, {{"mpeg4", 128, 96, 10.f}}, {{"pcm_s16le", 1, 22050, 352800}}, {}},
        {"clip.mpg", 2, {{"mpeg1video", 160, 120, 25.f}}, {{"mp2", 2, 48000, 384000}}, {}},
        {"clip.ts", 2, {{"mpeg2video", 160, 120, 25.f}}, {{"mp2", 1, 48000, 384000}}, {}},
        {"clip.mov", 2, {{"mjpeg", 160, 120, 25.f}}, {{"pcm_s16be", 1, 44100, 705600}}, {}},
        {"clip.wmv", 2, {{"wmv2", 160, 120, 25.f}}, {{"wmav2", 1, 44100, ANY}}, {}},
        {"audio.mp3", 1, {}, {{mp3Decoder, 2, 44100, 128000}}, {}},
        {"layer2.mp4", 1, {}, {{"mp2", 1, 48000, 384000}}, {}},
        // Matroska keeps no per-stream rate for AAC: measured from its packets.
        {"two_audio.mkv", 1, {{"mpeg4", 96, 64, 15.f}}, {{"aac", 1, 44100, ANY}, {"ac3", 1, 32000, 96000}}, {"srt"}},
        {"surround.ac3", 1, {}, {{"ac3", 6, 48000, 448000}}, {}},
        {"quad.wav", 1, {}, {{"pcm_u8", 4, 8000, 256000}}, {}},
        {"mulaw.au", 1, {}, {{"pcm_mulaw", 1, 8000, 64000}}, {}},
        {"raw.avi", 1, {{"rawvideo, yuv420p", 32, 24, 5.f}}, {}, {}},
        {"tags.avi", 1, {{"QMZ1", 64, 48, 10.f}}, {{"0x7a7a", 1, 8000, 128000}}, {}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Sample(c.name);
        // Sample has already recorded the failure, so the other samples are still checked.
        if (path.empty()) continue;
        _ZemFileInfo info;
        // An ASSERT ends the whole test, not just this case, so later files go unchecked once one
        // fails to open.
        ASSERT_EQ(GetAVFileInfo(path, info), 1);
        EXPECT_EQ(info.path, path);
        EXPECT_EQ(info.hours, 0);
        EXPECT_EQ(info.minutes, 0);
        EXPECT_EQ(info.seconds, c.seconds);
        EXPECT_GT(info.bit_rate, 0);

        // Counts are asserted before the loop so that a shorter list is never indexed past its
        // end.
        ASSERT_EQ(info.video_streams.GetCount(), c.video.size());
        for (size_t i = 0; i < c.video.size(); ++i) {
            EXPECT_EQ(info.video_streams[i].codec, c.video[i].codec);
            EXPECT_EQ(info.video_streams[i].width, c.video[i].width);
            EXPECT_EQ(info.video_streams[i].height, c.video[i].height);
            // EXPECT_FLOAT_EQ allows a difference of a few units in the last place, which is
            // enough for rates such as 25 that are stored as floats.
            EXPECT_FLOAT_EQ(info.video_streams[i].frame_rate, c.video[i].frameRate);
        }
        ASSERT_EQ(info.audio_streams.GetCount(), c.audio.size());
        for (size_t i = 0; i < c.audio.size(); ++i) {
            EXPECT_EQ(info.audio_streams[i].codec, c.audio[i].codec);
            EXPECT_EQ(info.audio_streams[i].channels, c.audio[i].channels);
            EXPECT_EQ(info.audio_streams[i].sample_rate, c.audio[i].sampleRate);
            if (c.audio[i].bitRate == ANY)
                EXPECT_GT(info.audio_streams[i].bit_rate, 0);
            else
                EXPECT_EQ(info.audio_streams[i].bit_rate, c.audio[i].bitRate);
        }
        ASSERT_EQ(info.data_streams.GetCount(), c.data.size());
        for (size_t i = 0; i < c.data.size(); ++i) EXPECT_EQ(info.data_streams[i].codec, c.data[i]);
    }
}

/// Bits per second of a stream by the ffprobe program: its packets' sizes over the file's
/// duration; 0 when it cannot tell.
double PacketRate(const std::string& path, const std::string& stream) {
    // The CSV output has one packet size per line, then the file's duration as the last line. The
    // path is wrapped in single quotes for the shell.
    const std::string command = "ffprobe -v error -select_streams " + stream +
                                " -show_entries packet=size -show_entries format=duration -of csv=p=0 '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    std::vector<double> numbers;
    char line[256];
    while (fgets(line, sizeof line, pipe)) numbers.push_back(std::atof(line));
    pclose(pipe);
    // At least one size and a positive duration are needed, or the rate is 0 and the caller's
    // ASSERT_GT fails.
    if (numbers.size() < 2 || numbers.back() <= 0) return 0;
    double bytes = 0;
    // Every number except the last is a packet size. For example, sizes that sum to 50000 bytes
    // over a duration of 2.0 give 50000 × 8 / 2 = 200000 bits per second.
    for (size_t i = 0; i + 1 < numbers.size(); ++i) bytes += numbers[i];
    return bytes * 8 / numbers.back();
}

// The video stream carries no tag in either file, so its rate must match the packet measurement
// within 1%. Only the sound tracks of the tagged file take their rate from tags.
TEST_F(MediaProbe, matroska_rates_come_from_the_streams_tags_or_are_measured_from_their_packets) {
    qmtest::TempDir folder;
    // Without tags (ffmpeg writes no per-stream rate); and with the tags mkvmerge writes, with and
    // without a language, on the sound tracks.
    const std::string plain = folder.Path() + "/plain.mkv", tagged = folder.Path() + "/tagged.mkv";
    const std::string inputs =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=size=96x64:rate=15:duration=2 "
        "-f lavfi -i sine=sample_rate=44100:duration=2 -f lavfi -i sine=frequency=880:sample_rate=32000:duration=2 "
        "-map 0 -map 1 -map 2 -c:v mpeg4 -c:a libopus ";
    // std::system returns 0 when the ffmpeg command succeeds; anything else means the file may be
    // missing or partial.
    ASSERT_EQ(std::system((inputs + "'" + plain + "'").c_str()), 0);
    // One tag carries a language suffix and one does not, so both spellings must be read. 64123 is
    // a value no measurement would give, so an exact match shows it was read from the tag.
    ASSERT_EQ(std::system((inputs + "-metadata:s:a:0 BPS-eng=96000 -metadata:s:a:1 BPS=64123 '" + tagged + "'").c_str()),
              0);
    for (const std::string& path : {plain, tagged}) {
        SCOPED_TRACE(path);
        _ZemFileInfo info;
        ASSERT_EQ(GetAVFileInfo(path, info), 1);
        ASSERT_EQ(info.video_streams.GetCount(), 1u);
        ASSERT_EQ(info.audio_streams.GetCount(), 2u);
        const double video = PacketRate(path, "v:0");
        ASSERT_GT(video, 0);
        EXPECT_NEAR(info.video_streams[0].bit_rate, video, video * 0.01) << "measured";
        if (path == tagged) {
            EXPECT_EQ(info.audio_streams[0].bit_rate, 96000) << "as tagged";
            EXPECT_EQ(info.audio_streams[1].bit_rate, 64123);
        } else {
            for (size_t i = 0; i < 2; ++i) {
                const double sound = PacketRate(path, "a:" + std::to_string(i));
                ASSERT_GT(sound, 0);
                EXPECT_NEAR(info.audio_streams[i].bit_rate, sound, sound * 0.01) << "measured";
            }
        }
    }
}

TEST_F(MediaProbe, duration_keeps_the_part_below_a_second) {
    const struct {
        const char* name;
        int seconds;
        int microseconds;
    } cases[] = {
        {"two_and_a_half.wav", 2, 500000},
        // Opens fine but lasts under a second: the job list will not queue it.
        {"half_second.wav", 0, 500000},
    };
    for (const auto& c : cases) {
        const std::string path = Sample(c.name);
        if (path.empty()) continue;
        _ZemFileInfo info;
        ASSERT_EQ(GetAVFileInfo(path, info), 1) << c.name;
        EXPECT_EQ(info.hours, 0) << c.name;
        EXPECT_EQ(info.minutes, 0) << c.name;
        EXPECT_EQ(info.seconds, c.seconds) << c.name;
        EXPECT_EQ(info.microseconds, c.microseconds) << c.name;
    }
}

TEST_F(MediaProbe, unreadable_input_gives_zero_and_an_all_zero_description) {
    const std::string clip = Sample("clip.mp4");
    ASSERT_FALSE(clip.empty());
    qmtest::TempDir folder;
    const std::string clipBytes = ReadBytes(clip);

    // Each of these must return 0 and leave the all-zero record. Random bytes are tried under
    // extensions whose formats need a proper header.
    std::vector<std::string> paths = {
        folder.Path() + "/missing.mp4",
        folder.WriteFile("empty.mp4", ""),
        // The index sits at the end of the file, so the first half is no file at all.
        folder.WriteFile("truncated.mp4", clipBytes.substr(0, clipBytes.size() / 2)),
        folder.WriteFile("random.mp4", RandomBytes(256 * 1024)),
        folder.WriteFile("random.avi", RandomBytes(256 * 1024)),
        folder.WriteFile("random.mpg", RandomBytes(256 * 1024)),
        folder.WriteFile("random.wav", RandomBytes(256 * 1024)),
        folder.WriteFile("random.mkv", RandomBytes(256 * 1024)),
    };
    // A folder with a media extension has to be refused, like a file that cannot be read.
    const std::string directory = folder.Path() + "/folder.mp4";
    fs::create_directory(directory);
    paths.push_back(directory);
    // A named pipe with no writer: opening it for reading would wait for ever.
    const std::string pipe = folder.Path() + "/pipe.mpg";
    // The probe must return 0 without blocking on the fifo; otherwise this test never ends.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    paths.push_back(pipe);
    // Root ignores permission bits, so chmod 0 would not make the copy unreadable for it.
    if (geteuid() != 0) {
        const std::string locked = folder.WriteFile("locked.mp4", clipBytes);
        ASSERT_EQ(chmod(locked.c_str(), 0), 0);
        paths.push_back(locked);
    } else {
        std::cout << "[   NOTE   ] running as root: a file without read permission stays readable, not tried\n";
    }

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        _ZemFileInfo info;
        EXPECT_EQ(GetAVFileInfo(path, info), 0);
        ExpectFailedProbe(info, path);
    }
}

// Here, unlike the unreadable case, success is allowed, but only with a duration split into valid
// ranges and no negative channel count.
TEST_F(MediaProbe, damaged_input_opens_with_what_it_holds_or_fails_cleanly) {
    qmtest::TempDir folder;
    const std::string mpg = Sample("clip.mpg");
    ASSERT_FALSE(mpg.empty());
    const std::string mpgBytes = ReadBytes(mpg);
    // Formats known by their extension alone accept random bytes; whatever they make of them,
    // the result must be a sane description or a clean failure.
    const std::string paths[] = {
        folder.WriteFile("truncated.mpg", mpgBytes.substr(0, mpgBytes.size() / 3)),
        folder.WriteFile("random.mp3", RandomBytes(256 * 1024)),
        folder.WriteFile("random.mp2", RandomBytes(256 * 1024)),
        folder.WriteFile("random.aac", RandomBytes(256 * 1024)),
        folder.WriteFile("random.ac3", RandomBytes(256 * 1024)),
        folder.WriteFile("random.m4v", RandomBytes(256 * 1024)),
        folder.WriteFile("random.dat", RandomBytes(256 * 1024)),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        _ZemFileInfo info;
        const int result = GetAVFileInfo(path, info);
        if (result == 0) {
            ExpectFailedProbe(info, path);
            continue;
        }
        EXPECT_EQ(result, 1);
        EXPECT_GE(info.hours, 0);
        EXPECT_TRUE(info.minutes >= 0 && info.minutes < 60);
        EXPECT_TRUE(info.seconds >= 0 && info.seconds < 60);
        for (size_t i = 0; i < info.audio_streams.GetCount(); ++i) EXPECT_GE(info.audio_streams[i].channels, 0);
    }
    // What survives of the MPEG file is still its streams.
    _ZemFileInfo info;
    // Because the MPEG stream can be read part way, a third of the file still probes and keeps its
    // video stream.
    ASSERT_EQ(GetAVFileInfo(paths[0], info), 1);
    ASSERT_EQ(info.video_streams.GetCount(), 1u);
    EXPECT_EQ(info.video_streams[0].codec, "mpeg1video");
}

TEST_F(MediaProbe, unusual_file_names_are_read_as_local_files) {
    const std::string original = Sample("clip.avi");
    ASSERT_FALSE(original.empty());
    _ZemFileInfo expected;
    ASSERT_EQ(GetAVFileInfo(original, expected), 1);

    qmtest::TempDir folder;
    // Each copy must give the same summary as the original. This covers shell and printf
    // metacharacters, non-ASCII names, and names that look like a protocol or a DVD file.
    const std::string names[] = {
        "with blanks .avi",
        "\"double\" and 'single' quotes.avi",
        "back\\slash\\.avi",
        "Ünïcødé 日本語 ёж.avi",
        "percent %d %s %n.avi",
        "?query#fragment.avi",
        // Read through libavformat's own name scheme, these would be network addresses.
        "http:clip.avi",
        "rtmp:clip.avi",
        // Named like a DVD's file, but other content: libavformat knows it.
        "VIDEO_TS.IFO",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = folder.Path() + "/" + name;
        fs::copy_file(original, path);
        _ZemFileInfo info;
        ASSERT_EQ(GetAVFileInfo(path, info), 1);
        EXPECT_EQ(info.path, path);
        EXPECT_EQ(Summary(info), Summary(expected));
    }

    // Relative names too, where a colon would otherwise start a protocol name.
    qmtest::ScopedCwd inFolder(folder.Path());
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo("http:clip.avi", info), 1);
    EXPECT_EQ(Summary(info), Summary(expected));
}

// The mkv has more audio streams and a subtitle stream than the avi. A summary equal to a fresh
// probe shows that reusing the record leaves nothing behind from the earlier file.
TEST_F(MediaProbe, probing_again_replaces_the_previous_description) {
    const std::string mkv = Sample("two_audio.mkv");
    const std::string avi = Sample("clip.avi");
    ASSERT_FALSE(mkv.empty() || avi.empty());
    _ZemFileInfo fresh;
    ASSERT_EQ(GetAVFileInfo(avi, fresh), 1);

    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(mkv, info), 1);
    ASSERT_EQ(GetAVFileInfo(avi, info), 1);
    EXPECT_EQ(Summary(info), Summary(fresh));
    // The record's own path may be the argument.
    ASSERT_EQ(GetAVFileInfo(info.path, info), 1);
    EXPECT_EQ(info.path, avi);
    EXPECT_EQ(Summary(info), Summary(fresh));

    // A failure after a success must still clear every field except the path.
    EXPECT_EQ(GetAVFileInfo(avi + ".missing", info), 0);
    ExpectFailedProbe(info, avi + ".missing");
}

TEST_F(MediaProbe, tracks_muxed_by_other_programs_tell_language_name_default_flag_kind_and_turn) {
    const std::string mkv = Sample("mkvmerge_tracks.mkv");
    ASSERT_FALSE(mkv.empty()) << "mkvmerge could not make the sample";
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(mkv, info), 1);
    ASSERT_EQ(info.audio_streams.GetCount(), 2u);
    const _AudioStreamInfo& stereo = info.audio_streams[0];
    const _AudioStreamInfo& surround = info.audio_streams[1];
    EXPECT_EQ(stereo.language, "eng");
    EXPECT_EQ(stereo.title, "Main mix");
    EXPECT_FALSE(stereo.is_default);
    EXPECT_EQ(stereo.channels, 2);
    EXPECT_EQ(surround.language, "ger");
    // Quotes, a backslash and non-ASCII letters in a track name come back unchanged.
    EXPECT_EQ(surround.title, "Kommentar \"Regie\" \\ Ü");
    EXPECT_TRUE(surround.is_default);
    EXPECT_EQ(surround.channels, 6);
    // The rate mkvmerge states in its statistics tags.
    EXPECT_GT(surround.bit_rate, 400000);
    EXPECT_LT(surround.bit_rate, 500000);
    ASSERT_EQ(info.data_streams.GetCount(), 1u);
    EXPECT_EQ(info.data_streams[0].kind, _DataStreamInfo::TextSubtitle);
    EXPECT_EQ(info.data_streams[0].language, "fre");
    EXPECT_FALSE(info.data_streams[0].is_default);
    ASSERT_EQ(info.video_streams.GetCount(), 1u);
    EXPECT_EQ(info.video_streams[0].rotation, 0);
    EXPECT_TRUE(info.video_streams[0].title.empty());

    // GStreamer's MP4: the muxer's "VideoHandler" is no title, "und" no language; the display
    // matrix gives the turn, and the mirror when there is one.
    for (const auto& [name, flipped] :
         {std::pair<const char*, bool>{"gst_rotated.mp4", false}, {"gst_mirrored.mp4", true}}) {
        SCOPED_TRACE(name);
        const std::string mp4 = Sample(name);
        ASSERT_FALSE(mp4.empty()) << "GStreamer could not make the sample";
        _ZemFileInfo turned;
        ASSERT_EQ(GetAVFileInfo(mp4, turned), 1);
        ASSERT_EQ(turned.video_streams.GetCount(), 1u);
        const _VideoStreamInfo& video = turned.video_streams[0];
        EXPECT_EQ(video.width, 64);
        EXPECT_EQ(video.height, 48);
        EXPECT_EQ(video.rotation, 90);
        EXPECT_EQ(video.flipped, flipped);
        EXPECT_FALSE(video.attached_pic);
        EXPECT_EQ(video.title, "");
        EXPECT_EQ(video.language, "");
    }
}

TEST_F(MediaProbe, description_of_a_probed_file_numbers_streams_of_a_kind) {
    const std::string mkv = Sample("two_audio.mkv");
    ASSERT_FALSE(mkv.empty());
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(mkv, info), 1);

    ZemLanguage english;
    // The descriptions use the English texts loaded from the resources folder.
    english.Init(qmtest::SourceDir() + "/resources", "English");
    std::vector<std::string> pieces;
    DescribeFileInfo(
        info, [&](const std::string& piece) { pieces.push_back(piece); }, english);

    // Position of a piece; pieces.size() when it is missing.
    auto position = [&](const std::string& piece) {
        return static_cast<size_t>(std::find(pieces.begin(), pieces.end(), piece) - pieces.begin());
    };
    // At least seven pieces make the indexes 2 and 5 valid: the folder and the file name.
    ASSERT_GE(pieces.size(), 7u);
    EXPECT_EQ(pieces[2], TestMedia::Folder());
    EXPECT_EQ(pieces[5], "two_audio.mkv");
    // The muxer flags the first sound track as the default.
    EXPECT_LT(position("Video stream\n"), position("        96x64\n"));
    EXPECT_LT(position("        96x64\n"), position("Audio stream 0 (default)\n"));
    EXPECT_LT(position("Audio stream 0 (default)\n"), position("Audio stream 1\n"));
    EXPECT_LT(position("Audio stream 1\n"), position("Subtitle stream\n"));
    // This last check makes sure the subtitle piece is present, since no later piece is compared
    // against it.
    EXPECT_LT(position("Subtitle stream\n"), pieces.size());
}

}  // namespace

// Each DVD test runs the corpus script first, with its output discarded, so the title sets exist
// before they are read.
TEST_F(MediaProbe, dvd_title_sets_are_described_as_the_disc_holds_them) {
    const std::string corpus = qmtest::DvdCorpus();
    ASSERT_EQ(
        std::system(("'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null").c_str()), 0);
    struct Case {
        std::string path;
        int width, height;
        float frameRate;
        int aspectNum, aspectDen;
        const char* sound;
        int seconds;
    };
    // The NTSC rate 29.97 is checked within 0.01, because it is not exact in a float.
    const Case cases[] = {
        {corpus + "/pal_43_ac3/VIDEO_TS/VTS_01_0.IFO", 720, 576, 25.f, 4, 3, "ac3", 6},
        {corpus + "/ntsc_169_mp2/VIDEO_TS/VTS_01_0.IFO", 720, 480, 29.97f, 16, 9, "mp2", 6},
        // The length is the IFO file's, even with a VOB file missing.
        {corpus + "/vob_gap/VIDEO_TS/VTS_01_0.IFO", 720, 576, 25.f, 4, 3, "ac3", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        _ZemFileInfo info;
        ASSERT_EQ(GetAVFileInfo(c.path, info), 1);
        EXPECT_EQ(info.seconds, c.seconds);
        EXPECT_GT(info.bit_rate, 1000000);
        ASSERT_EQ(info.video_streams.GetCount(), 1u);
        const _VideoStreamInfo& video = info.video_streams[0];
        EXPECT_EQ(video.codec, "mpeg2video");
        EXPECT_EQ(video.width, c.width);
        EXPECT_EQ(video.height, c.height);
        EXPECT_NEAR(video.frame_rate, c.frameRate, 0.01);
        EXPECT_EQ(video.aspect_num, c.aspectNum);
        EXPECT_EQ(video.aspect_den, c.aspectDen);
        ASSERT_EQ(info.audio_streams.GetCount(), 1u);
        EXPECT_EQ(info.audio_streams[0].codec, c.sound);
        EXPECT_EQ(info.audio_streams[0].channels, 2);
        EXPECT_EQ(info.audio_streams[0].sample_rate, 48000);
    }

    // A lower-case name is the same title; the same bytes under another name are no title.
    qmtest::TempDir folder;
    // The lower-case name gets the IFO bytes and "VTS_01_1.vob" the VOB bytes, so the copy is a
    // title set whose IFO name differs only in case.
    for (const char* name : {"vts_01_0.ifo", "VTS_01_1.vob"})
        fs::copy_file(corpus + "/pal_43_ac3/VIDEO_TS/" + (name[0] == 'v' ? "VTS_01_0.IFO" : "VTS_01_1.VOB"),
                      folder.Path() + "/" + name);
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(folder.Path() + "/vts_01_0.ifo", info), 1);
    EXPECT_EQ(info.seconds, 6);
    fs::copy_file(folder.Path() + "/vts_01_0.ifo", folder.Path() + "/title.dat");
    // The return value is not checked, because libavformat may or may not open the bytes; either
    // way, without the IFO name they must not give the title's video or length.
    GetAVFileInfo(folder.Path() + "/title.dat", info);  // whatever libavformat makes of it
    EXPECT_EQ(info.video_streams.GetCount(), 0u);
    EXPECT_EQ(info.seconds, 0);
}

TEST_F(MediaProbe, a_dvd_title_set_lists_every_title_and_every_sound_track) {
    const std::string corpus = qmtest::DvdCorpus();
    ASSERT_EQ(
        std::system(("'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null").c_str()), 0);
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(corpus + "/titles_tracks/VIDEO_TS/VTS_01_0.IFO", info), 1);
    // info.seconds holds the first title's length, while every title's length is in dvd_titles.
    EXPECT_EQ(info.seconds, 11) << "the first title's length";
    struct Title {
        int number;
        double seconds;
    };
    const Title titles[] = {{1, 11}, {2, 4}, {3, 12}};
    ASSERT_EQ(info.dvd_titles.size(), 3u);
    for (size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(info.dvd_titles[index].number, titles[index].number);
        EXPECT_NEAR(info.dvd_titles[index].seconds, titles[index].seconds, 0.05);
        EXPECT_EQ(info.dvd_titles[index].angles, 1);
    }
    struct Track {
        const char* language;
        int bitRate;
    };
    // Languages come back as two-letter codes here, and each sound track's bit rate is exact.
    const Track tracks[] = {{"en", 192000}, {"de", 96000}};
    ASSERT_EQ(info.audio_streams.GetCount(), 2u);
    for (size_t index = 0; index < 2; ++index) {
        const _AudioStreamInfo& audio = info.audio_streams[index];
        EXPECT_EQ(audio.codec, "ac3");
        EXPECT_EQ(audio.language, tracks[index].language);
        EXPECT_EQ(audio.bit_rate, tracks[index].bitRate);
        EXPECT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.sample_rate, 48000);
    }

    // Other files list no titles.
    ASSERT_EQ(GetAVFileInfo(TestMedia::Path("clip.mp4"), info), 1);
    EXPECT_TRUE(info.dvd_titles.empty());
}

TEST_F(MediaProbe, a_dvd_titles_bit_rate_stays_sane_when_its_cells_claim_backward_or_huge_sector_ranges) {
    const std::string corpus = qmtest::DvdCorpus();
    ASSERT_EQ(
        std::system(("'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null").c_str()), 0);
    struct Case {
        const char* what;
        // Each case rewrites the second cell of a fresh copy of two_cells. A backward range must
        // count as empty, which leaves 7 − 3 = 4 s. A range across the whole VOB must be judged by
        // that VOB's sectors, which gives 10 to 12 s.
        uint32_t first, last;  // of the second cell of two_cells, which plays 3 s of its 7
        int fewestSeconds, mostSeconds;
    };
    const Case cases[] = {
        {"backwards: it holds nothing", 4000, 10, 4, 4},
        // Over the whole VOB file, which holds 7 s: its 3 s cannot be, and its time comes from
        // those sectors.
        {"over 4 TB", 10, 0x7FFFFFFF, 10, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qmtest::TempDir folder;
        // Each case works on its own copy, so the rewritten sectors never reach the shared corpus.
        qmtest::CopyTitleSet(corpus + "/two_cells/VIDEO_TS", folder.Path() + "/VIDEO_TS");
        ASSERT_TRUE(qmtest::SetCellSectors(folder.Path() + "/VIDEO_TS", 0, 1, c.first, c.last));
        _ZemFileInfo info;
        ASSERT_EQ(GetAVFileInfo(folder.Path() + "/VIDEO_TS/VTS_01_0.IFO", info), 1);
        // Whatever sectors the cell claims, the bit rate must stay above zero.
        EXPECT_GT(info.bit_rate, 0);
        EXPECT_GE(info.seconds, c.fewestSeconds);
        EXPECT_LE(info.seconds, c.mostSeconds);
    }
}
