// The job list's probe through its helper program: the same facts as the probe in this process
// for good files, and "cannot be read" for a file, or a helper, that crashes, hangs or babbles,
// while the asking process goes on.
#include "joblist/MediaProbe.h"
#include "joblist/MediaProber.h"
#include "joblist/ProbeReport.h"
#include "tests/joblist/TestMedia.h"
#include "tests/support/BrokenTitleSet.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace fs = std::filesystem;
using qmtest::TestMedia;

namespace {

// The helper program inside the bundle folder that qmtest::BundleDir names. The tests that probe
// real media use it, while the failure cases pass their own script paths.
std::string HelperPath() { return qmtest::BundleDir() + "/Contents/MacOS/mediaprobe"; }

/// Every fact of a probe, the frame rate to the last bit, as one comparable text.
std::string Facts(int result, const _ZemFileInfo& info) { return info.path + "\n" + ProbeReport::Format(result, info); }

// An unreadable probe returns 0 and leaves info equal, as formatted text, to a default
// _ZemFileInfo that carries only the path, so no facts from a failed probe may linger in info.
void ExpectUnreadable(int result, const _ZemFileInfo& info, const std::string& path) {
    EXPECT_EQ(result, 0);
    _ZemFileInfo empty;
    empty.path = path;
    // Both sides are formatted with result 0 so that only the facts are compared here, since the
    // result itself is checked on its own just above.
    EXPECT_EQ(Facts(0, info), Facts(0, empty));
}

/// A stand-in helper: a shell script in `folder` with `body`.
std::string StandIn(const qmtest::TempDir& folder, const std::string& name, const std::string& body) {
    // The shebang makes the kernel run body with /bin/sh. The 0755 mode makes the file executable,
    // which the "is no program" case lacks on purpose.
    const std::string path = folder.WriteFile(name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

// Fixture for the tests that need generated media: without ffmpeg they fail rather than skip.
// Quieting the libav log keeps the in-process GetAVFileInfo from printing to the test output.
class MediaProber : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestMedia::HaveFfmpeg())
            FAIL() << "cannot make the test media: the ffmpeg program, which makes the sample media, is not installed";
        av_log_set_level(AV_LOG_QUIET);
    }
};

}  // namespace

TEST_F(MediaProber, good_files_give_the_facts_of_the_probe_in_this_process) {
    qmtest::TempDir folder;
    std::vector<std::string> paths;
    for (const char* name :
         {"clip.mp4", "clip.mpg", "two_audio.mkv", "raw.avi", "tags.avi", "audio.mp3", "half_second.wav",
          "surround.ac3", "mkvmerge_tracks.mkv", "gst_rotated.mp4", "gst_mirrored.mp4"})
        paths.push_back(TestMedia::Path(name));
    // Names reach the helper byte for byte.
    const std::string avi = TestMedia::Path("clip.avi");
    // Each name is a copy of clip.avi holding blanks, both quote kinds, backslashes, non-ASCII
    // text, a colon that reads like a URL scheme, or a newline. It must probe exactly as the same
    // path does in this process, so the helper has to receive the path unaltered.
    for (const char* name : {"with blanks .avi", "\"double\" and 'single' quotes.avi", "back\\slash\\.avi",
                             "Ünïcødé 日本語 ёж.avi", "http:clip.avi", "line\nbreak.avi"}) {
        paths.push_back(folder.Path() + "/" + name);
        fs::copy_file(avi, paths.back());
    }
    // A text file with a media extension and a path that does not exist: both sides must agree on
    // these failures too, and the same prober must keep answering after them.
    paths.push_back(folder.WriteFile("not media.mp4", "just text"));
    paths.push_back(folder.Path() + "/missing.avi");

    // One helper serves the whole series.
    CMediaProber prober(HelperPath());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // TestMedia::Path gives an empty path when a sample could not be made, and ASSERT ends the
        // whole test at that point.
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make a sample";
        _ZemFileInfo here, there;
        // GetAVFileInfo in this process is the reference. Comparing Facts also compares the result
        // codes, because Format takes the result as well.
        const int expected = GetAVFileInfo(path, here);
        const int result = prober.Probe(path, there);
        EXPECT_EQ(Facts(result, there), Facts(expected, here));
    }
}

TEST_F(MediaProber, a_dvd_title_sets_titles_come_through_the_helper_exactly) {
    const std::string corpus = qmtest::DvdCorpus();
    // The corpus script gets both paths in single quotes because they may hold blanks, and it must
    // exit with status 0 before anything is probed.
    ASSERT_EQ(
        std::system(("'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null").c_str()), 0);
    const std::string path = corpus + "/titles_tracks/VIDEO_TS/VTS_01_0.IFO";
    _ZemFileInfo here, there;
    ASSERT_EQ(GetAVFileInfo(path, here), 1);
    CMediaProber prober(HelperPath());
    ASSERT_EQ(prober.Probe(path, there), 1);
    EXPECT_EQ(Facts(1, there), Facts(1, here));
    // Facts already matched as text. These per-title checks compare the parsed fields themselves,
    // so a title dropped or shifted on the way back through the report would show here.
    ASSERT_EQ(there.dvd_titles.size(), 3u);
    for (size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(there.dvd_titles[index].number, here.dvd_titles[index].number);
        EXPECT_EQ(there.dvd_titles[index].seconds, here.dvd_titles[index].seconds);
        EXPECT_EQ(there.dvd_titles[index].angles, here.dvd_titles[index].angles);
    }
    // A damaged title line makes the whole report garbage, as any other damaged line does.
    ProbeReport::Reader reader;
    _ZemFileInfo read;
    // "x" stands where a title's seconds are expected, and that one line is enough to leave the
    // reader in Garbage, not Done.
    for (const char* line : {"probe 1", "dvd_title 1 x 1"}) reader.Take(line, read);
    EXPECT_EQ(reader.GetState(), ProbeReport::Reader::State::Garbage);
}

namespace {

/// Reads a whole report; the state it ends in.
ProbeReport::Reader::State ReadReport(const std::string& report, _ZemFileInfo& info) {
    // Lines are split at '\n' and handed over without it. Text after the last newline is never
    // given to Take, so "probe 1\nend" passes only "probe 1".
    ProbeReport::Reader reader;
    size_t at = 0;
    for (size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1)
        reader.Take(report.substr(at, end - at), info);
    return reader.GetState();
}

}  // namespace

// Names come from whoever wrote the file: they must come back byte for byte, whatever they hold.
TEST(ProbeReport, every_track_fact_comes_back_exactly) {
    _ZemFileInfo info;
    info.hours = 1;
    info.bit_rate = 123;
    _VideoStreamInfo video;
    video.codec = "h264";
    video.rotation = 270;
    video.flipped = true;
    video.is_default = true;
    video.language = "jpn";
    // The literal backslash-n, the trailing backslash and the blanks at both ends of the next
    // title check that Format's escaping reads back to the same bytes, not to a line break or
    // trimmed text.
    video.title = "日本語 \\n not a break\\";
    info.video_streams.Add(video);
    _VideoStreamInfo cover;
    cover.codec = "mjpeg";
    cover.attached_pic = true;
    cover.title = "  blanks at both ends  ";
    info.video_streams.Add(cover);
    _AudioStreamInfo audio;
    audio.codec = "ac3";
    audio.channels = 6;
    audio.is_default = true;
    audio.language = "ger";
    // A real LF, a CR LF and double quotes must survive, though a report is split into lines at
    // '\n'.
    audio.title = "line\nbreak\r\nand \"quotes\"";
    info.audio_streams.Add(audio);
    _AudioStreamInfo plain;
    plain.codec = "aac";
    info.audio_streams.Add(plain);
    for (const int kind : {_DataStreamInfo::TextSubtitle, _DataStreamInfo::ImageSubtitle, _DataStreamInfo::Data}) {
        _DataStreamInfo data;
        data.codec = "sub";
        data.kind = kind;
        // The Data stream has an empty language, which Format leaves out, so reading back must
        // restore it as empty.
        data.language = kind == _DataStreamInfo::Data ? "" : "fre";
        info.data_streams.Add(data);
    }
    info.dvd_titles = {{1, 5400.25, 1}, {2, 12.5, 3}};

    const std::string report = ProbeReport::Format(1, info);
    _ZemFileInfo back;
    ASSERT_EQ(ReadReport(report, back), ProbeReport::Reader::State::Done) << report;
    // Formatting the read-back info must give the very same report, so any field that Format or
    // Reader drops or alters shows up as a difference.
    EXPECT_EQ(ProbeReport::Format(1, back), report);
    EXPECT_EQ(back.video_streams[0].title, video.title);
    EXPECT_EQ(back.audio_streams[0].title, audio.title);
    EXPECT_TRUE(back.video_streams[1].attached_pic);
    EXPECT_EQ(back.data_streams[1].kind, _DataStreamInfo::ImageSubtitle);
    ASSERT_EQ(back.dvd_titles.size(), 2u);
    // 5400.25 is exact in binary (5400 plus a quarter), so an exact equality can hold after the
    // text round trip.
    EXPECT_EQ(back.dvd_titles[0].seconds, 5400.25);
    EXPECT_EQ(back.dvd_titles[1].angles, 3);
}

TEST(ProbeReport, track_lines_out_of_place_make_the_report_garbage) {
    // A well-formed start: each case is put between this head and "end", so only the case's own
    // lines can make the report Garbage.
    const std::string head = "probe 1\nduration 0 0 2 0\nbit_rate 1\n";
    const char* cases[] = {
        "track 1 0 0 0 0\n",                           // before any stream
        "language eng\n",                              // likewise
        "audio 2 1 44100 aac\ntrack 0 0 90 0 0\n",     // a sound track turned
        "audio 2 1 44100 aac\ntrack 0 0 0 0 1\n",      // a sound track with a subtitle kind
        "video 1 1 1 0 0 0 h264\ntrack 0 0 45 0 0\n",  // not a quarter turn
        "video 1 1 1 0 0 0 h264\ntrack 2 0 0 0 0\n",   // a flag that is not 0 or 1
        "data 0 srt\ntrack 0 0 0 0 3\n",               // no such kind
        "data 0 srt\nlanguage eng\nlanguage fre\n",    // twice for one stream
        "data 0 srt\ntitle bad \\x escape\n",          // an escape Format never writes
        "data 0 srt\ntitle \n",                        // an empty name is left out, not written
        "dvd_title 1 two 1\n",
    };
    for (const char* lines : cases) {
        SCOPED_TRACE(lines);
        _ZemFileInfo info;
        EXPECT_EQ(ReadReport(head + lines + "end\n", info), ProbeReport::Reader::State::Garbage);
    }
}

TEST_F(MediaProber, a_title_set_that_crashes_the_dvd_library_reads_as_unreadable_and_the_next_file_is_read) {
    qmtest::TempDir folder;
    // The path of a title set made so that reading it crashes the DVD library, per the test name.
    // It lies in a folder with a blank in its name.
    const std::string broken = qmtest::MakeTitleSetWithImpossibleChainCount(folder.Path() + "/Bad DVD/VIDEO_TS");
    ASSERT_FALSE(broken.empty()) << "cannot make the test media: ffmpeg and dvdauthor author the title set";
    const std::string good = qmtest::DvdCorpus() + "/ntsc_169_mp2/VIDEO_TS/VTS_01_0.IFO";

    CMediaProber prober(HelperPath());
    _ZemFileInfo info;
    // The crash happens in the helper, so this process goes on and gets the plain unreadable
    // result.
    ExpectUnreadable(prober.Probe(broken, info), info, broken);

    _ZemFileInfo expected;
    ASSERT_EQ(GetAVFileInfo(good, expected), 1);
    // The same prober, and the same info, must then give the full facts of a good title set, so a
    // crash leaves neither the prober stuck nor old facts behind.
    ASSERT_EQ(prober.Probe(good, info), 1);
    EXPECT_EQ(Facts(1, info), Facts(1, expected));
    // The ntsc_169_mp2 title set is expected to report 480 lines of picture.
    EXPECT_EQ(info.video_streams[0].height, 480);
}

TEST_F(MediaProber, a_helper_that_dies_hangs_or_babbles_gives_unreadable) {
    qmtest::TempDir folder;
    const std::string clip = TestMedia::Path("clip.mp4");
    ASSERT_FALSE(clip.empty());
    const std::string pidFile = folder.Path() + "/pid";
    // Each script misbehaves in one way: it dies, exits silently, hangs before or after its first
    // line, answers in the wrong format, stops mid-line, sends a million zero bytes with no
    // newline, or sends a malformed field. The last two are a path with nothing there and a file
    // without the execute bit.
    const struct {
        const char* name;
        std::string helper;
    } cases[] = {
        {"crashes", StandIn(folder, "crash", "kill -SEGV $$")},
        {"exits at once", StandIn(folder, "exit", "exit 0")},
        {"hangs", StandIn(folder, "hang", "echo $$ > '" + pidFile + "'\nexec sleep 600")},
        {"hangs after the first line", StandIn(folder, "stall", "echo 'probe 1'\nexec sleep 600")},
        {"answers nonsense", StandIn(folder, "nonsense", "echo 'Duration: 00:00:02.00'\nexec cat >/dev/null")},
        {"stops halfway", StandIn(folder, "half", "printf 'probe 1\\nduration 0 0 2 0\\nvideo 16'")},
        {"never ends a line", StandIn(folder, "endless", "exec head -c 1000000 /dev/zero")},
        {"an answer out of shape", StandIn(folder, "shape", "printf 'probe 1\\nduration 0 0 two 0\\nend\\n'")},
        {"is missing", folder.Path() + "/no such helper"},
        {"is no program", folder.WriteFile("text", "not a program")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A one-second limit keeps every hanging case to about a second per probe, instead of the
        // default.
        CMediaProber prober(c.helper, std::chrono::seconds(1));
        _ZemFileInfo info;
        ExpectUnreadable(prober.Probe(clip, info), info, clip);
        // Asked again, it tries anew, and fails the same way.
        ExpectUnreadable(prober.Probe(clip, info), info, clip);
    }

    // The helper that went past the time limit is gone, not left behind.
    std::ifstream pidText(pidFile);
    pid_t pid = 0;
    ASSERT_TRUE(pidText >> pid);
    // Signal 0 sends nothing and only checks whether the process exists. A -1 result with ESRCH
    // means no such process, so the prober ended the hanging helper after the time limit.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(MediaProber, the_caller_may_give_a_slow_file_up) {
    qmtest::TempDir folder;
    const std::string clip = TestMedia::Path("clip.mp4");
    ASSERT_FALSE(clip.empty());
    // No time limit is given here: only the callback passed to Probe ends the wait.
    CMediaProber prober(StandIn(folder, "hang", "exec sleep 600"));
    int asked = 0;
    _ZemFileInfo info;
    // The callback returns true to keep waiting. ++asked < 3 gives true for the first two calls
    // and false on the third, and asked == 3 shows that the prober stopped asking once told to
    // give up.
    ExpectUnreadable(prober.Probe(clip, info, [&] { return ++asked < 3; }), info, clip);
    EXPECT_EQ(asked, 3);
}
