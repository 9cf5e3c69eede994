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

std::string HelperPath() { return qmtest::BundleDir() + "/Contents/MacOS/mediaprobe"; }

/// Every fact of a probe, the frame rate to the last bit, as one comparable text.
std::string Facts(int result, const _ZemFileInfo& info) { return info.path + "\n" + ProbeReport::Format(result, info); }

void ExpectUnreadable(int result, const _ZemFileInfo& info, const std::string& path) {
    EXPECT_EQ(result, 0);
    _ZemFileInfo empty;
    empty.path = path;
    EXPECT_EQ(Facts(0, info), Facts(0, empty));
}

/// A stand-in helper: a shell script in `folder` with `body`.
std::string StandIn(const qmtest::TempDir& folder, const std::string& name, const std::string& body) {
    const std::string path = folder.WriteFile(name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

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
    for (const char* name : {"clip.mp4", "clip.mpg", "two_audio.mkv", "raw.avi", "tags.avi", "audio.mp3",
                             "half_second.wav", "surround.ac3"})
        paths.push_back(TestMedia::Path(name));
    // Names reach the helper byte for byte.
    const std::string avi = TestMedia::Path("clip.avi");
    for (const char* name : {"with blanks .avi", "\"double\" and 'single' quotes.avi", "back\\slash\\.avi",
                             "Ünïcødé 日本語 ёж.avi", "http:clip.avi", "line\nbreak.avi"}) {
        paths.push_back(folder.Path() + "/" + name);
        fs::copy_file(avi, paths.back());
    }
    paths.push_back(folder.WriteFile("not media.mp4", "just text"));
    paths.push_back(folder.Path() + "/missing.avi");

    // One helper serves the whole series.
    CMediaProber prober(HelperPath());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make a sample";
        _ZemFileInfo here, there;
        const int expected = GetAVFileInfo(path, here);
        const int result = prober.Probe(path, there);
        EXPECT_EQ(Facts(result, there), Facts(expected, here));
    }
}

TEST_F(MediaProber, a_dvd_title_sets_titles_come_through_the_helper_exactly) {
    const std::string corpus = qmtest::DvdCorpus();
    ASSERT_EQ(
        std::system(("'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null").c_str()), 0);
    const std::string path = corpus + "/titles_tracks/VIDEO_TS/VTS_01_0.IFO";
    _ZemFileInfo here, there;
    ASSERT_EQ(GetAVFileInfo(path, here), 1);
    CMediaProber prober(HelperPath());
    ASSERT_EQ(prober.Probe(path, there), 1);
    EXPECT_EQ(Facts(1, there), Facts(1, here));
    ASSERT_EQ(there.dvd_titles.size(), 3u);
    for (size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(there.dvd_titles[index].number, here.dvd_titles[index].number);
        EXPECT_EQ(there.dvd_titles[index].seconds, here.dvd_titles[index].seconds);
        EXPECT_EQ(there.dvd_titles[index].angles, here.dvd_titles[index].angles);
    }
    // A damaged title line makes the whole report garbage, as any other damaged line does.
    ProbeReport::Reader reader;
    _ZemFileInfo read;
    for (const char* line : {"probe 1", "dvd_title 1 x 1"}) reader.Take(line, read);
    EXPECT_EQ(reader.GetState(), ProbeReport::Reader::State::Garbage);
}

TEST_F(MediaProber, a_title_set_that_crashes_the_dvd_library_reads_as_unreadable_and_the_next_file_is_read) {
    qmtest::TempDir folder;
    const std::string broken = qmtest::MakeTitleSetWithImpossibleChainCount(folder.Path() + "/Bad DVD/VIDEO_TS");
    ASSERT_FALSE(broken.empty()) << "cannot make the test media: ffmpeg and dvdauthor author the title set";
    const std::string good = qmtest::DvdCorpus() + "/ntsc_169_mp2/VIDEO_TS/VTS_01_0.IFO";

    CMediaProber prober(HelperPath());
    _ZemFileInfo info;
    ExpectUnreadable(prober.Probe(broken, info), info, broken);

    _ZemFileInfo expected;
    ASSERT_EQ(GetAVFileInfo(good, expected), 1);
    ASSERT_EQ(prober.Probe(good, info), 1);
    EXPECT_EQ(Facts(1, info), Facts(1, expected));
    EXPECT_EQ(info.video_streams[0].height, 480);
}

TEST_F(MediaProber, a_helper_that_dies_hangs_or_babbles_gives_unreadable) {
    qmtest::TempDir folder;
    const std::string clip = TestMedia::Path("clip.mp4");
    ASSERT_FALSE(clip.empty());
    const std::string pidFile = folder.Path() + "/pid";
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
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(MediaProber, the_caller_may_give_a_slow_file_up) {
    qmtest::TempDir folder;
    const std::string clip = TestMedia::Path("clip.mp4");
    ASSERT_FALSE(clip.empty());
    CMediaProber prober(StandIn(folder, "hang", "exec sleep 600"));
    int asked = 0;
    _ZemFileInfo info;
    ExpectUnreadable(prober.Probe(clip, info, [&] { return ++asked < 3; }), info, clip);
    EXPECT_EQ(asked, 3);
}
