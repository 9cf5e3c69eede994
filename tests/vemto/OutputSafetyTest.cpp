// What the converter may read and write: the output takes its name only when complete, never
// replaces a file it should not, goes nowhere but a local file, and an input reads only itself.
#include "joblist/ConvertCommand.h"
#include "joblist/JobQueue.h"
#include "joblist/MediaProbe.h"
#include "joblist/ZemFileInfo.h"
#include "profile/ProfileFromFile.h"
#include "tests/support/TempDir.h"
#include "tests/vemto/ConversionRun.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <set>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qmtest;
namespace fs = std::filesystem;

namespace {

// Fixture shared by every test in this suite. A six-second 320x240 clip with a 440 Hz tone is made
// once per suite, and each test converts that same source instead of encoding its own.
class OutputSafety : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        s_clip = s_dir->Path() + "/pattern.mp4";
        // s_made records whether the clip could be made. The failure is reported in SetUp, so that
        // each test fails with the reason there instead of running against a missing clip.
        s_made = MakeClip(s_clip,
                          "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                          "-t 6 -c:v libx264 -preset ultrafast -c:a aac -shortest");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        // Reset to null so the static holds no dangling pointer once the suite's folder is
        // deleted.
        s_dir = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // clip.
        if (!s_made) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
    }

    static TempDir* s_dir;
    static std::string s_clip;
    static bool s_made;
};

TempDir* OutputSafety::s_dir = nullptr;
std::string OutputSafety::s_clip;
bool OutputSafety::s_made = false;

// Gives bare names, not paths, and does not recurse. Dot files are included, which is what lets
// the tests see a leftover hidden ".part" file next to the output.
std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A missing file gives an empty range and so an empty string. A comparison against earlier text
// then fails instead of throwing.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls every 10 ms, at most 1000 times (about 10 s). It stops once more than half a second has
// been converted or the child has exited. Callers must check IsChildRunning afterwards, because
// the loop can end on any of the three conditions.
void WaitForProgress(ConversionRun& run) {
    for (int step = 0; step < 1000 && run.GetConvertedTime() <= 0.5 && run.IsChildRunning(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

/// Notices every opening of one file, by any process, from its creation on.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& path) {
        // Non-blocking, so that Opened can drain the queue without waiting. inotify_add_watch
        // needs the path to exist already, so the file is made before the watch. IN_ACCESS also
        // catches reads through a descriptor opened earlier.
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0) inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (m_fd >= 0) close(m_fd);
    }
    bool Works() const { return m_fd >= 0; }
    /// True when the file was opened or read since the last call.
    bool Opened() {
        // Events are read and discarded until read returns nothing or -1 (EAGAIN on the empty
        // non-blocking queue). Any byte means at least one event, and a later call only reports
        // newer ones.
        char events[4096];
        bool any = false;
        while (read(m_fd, events, sizeof events) > 0) any = true;
        return any;
    }

private:
    int m_fd = -1;
};

/// A local TCP listener and a UDP socket that note whether anything reached them.
class Listener {
public:
    Listener() {
        // Bound asks for port 0 so the kernel picks a free loopback port, then writes that port
        // back into m_tcpPort.
        m_tcp = Bound(SOCK_STREAM, m_tcpPort);
        // A backlog of 8 is enough here. The socket is non-blocking, so accept in Reached returns
        // at once when nothing is queued.
        if (m_tcp >= 0) listen(m_tcp, 8);
        m_udp = Bound(SOCK_DGRAM, m_udpPort);
    }
    ~Listener() {
        if (m_tcp >= 0) close(m_tcp);
        if (m_udp >= 0) close(m_udp);
    }
    bool Works() const { return m_tcp >= 0 && m_udp >= 0; }
    int TcpPort() const { return m_tcpPort; }
    int UdpPort() const { return m_udpPort; }
    /// True when a connection was made or a datagram arrived (a finished connection still waits
    /// in the queue).
    bool Reached() {
        // Each call takes at most one pending connection, or else at most one datagram. On the
        // non-blocking sockets both return -1 when nothing arrived.
        const int connection = accept(m_tcp, nullptr, nullptr);
        if (connection >= 0) {
            close(connection);
            return true;
        }
        char datagram[2048];
        return recv(m_udp, datagram, sizeof datagram, MSG_DONTWAIT) >= 0;
    }

private:
    static int Bound(int type, int& port) {
        const int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Value-initialised, so sin_port is 0 and the bind takes any free port. getsockname then
        // reads back the port that was chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd >= 0) close(fd);
            // On any failure the descriptor is closed and port stays 0, so Works() reports false.
            return -1;
        }
        port = ntohs(address.sin_port);
        return fd;
    }
    int m_tcp = -1, m_udp = -1;
    int m_tcpPort = 0, m_udpPort = 0;
};

}  // namespace

// For each failing case, a file with known text sits under the output name. After exit code 1 it
// must be unchanged and alone in the folder. Then a good run with -y must replace it with a clip
// of about one second, still as the only entry.
TEST_F(OutputSafety, a_failed_run_keeps_the_earlier_file_and_a_good_one_replaces_it) {
    TempDir folder;
    const std::string earlier = "an earlier output, byte for byte\n";
    struct Case {
        const char* name;
        std::string options;
        std::string output;
        const char* message;
    };
    // Both fail only once the output has been prepared, while the encoder starts.
    const Case cases[] = {
        {"format that cannot hold the picture", "-vcodec \"mpeg4\" -an", "earlier.wav", "cannot hold"},
        {"second pass without statistics",
         "-vcodec \"mpeg4\" -pass \"2\" -passlogfile " + QuotedPath(folder.Path() + "/none"), "earlier.mp4",
         "first pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // WriteFile returns the full path of the file it wrote, which is then given as the output.
        const std::string output = folder.WriteFile(c.output, earlier);
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y " + c.options + " -t 1 -i " + QuotedPath(s_clip) + " " + QuotedPath(output), 60));
        EXPECT_EQ(run.GetExitCode(), 1);
        EXPECT_NE(run.ErrorText().find(c.message), std::string::npos) << run.ErrorText();
        EXPECT_TRUE(ReadBytes(output) == earlier) << "the earlier file is kept byte for byte";
        // A second entry here would be the run's hidden partial file left behind.
        EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{c.output})) << "the hidden file is removed";
        // Removed so that the next case's folder listing holds only its own earlier file.
        fs::remove(output);
    }

    const std::string output = folder.WriteFile("earlier.mp4", earlier);
    ConversionRun run;
    ASSERT_TRUE(run.Run(" -@ -y -t 1 -i " + QuotedPath(s_clip) + " " + QuotedPath(output), 60));
    ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
    // A duration near 1.0 s (within 0.1) shows the converted clip replaced the earlier text.
    EXPECT_NEAR(ReadOutput(output).duration, 1.0, 0.1);
    EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"earlier.mp4"}));
}

TEST_F(OutputSafety, a_killed_run_leaves_only_its_hidden_file) {
    TempDir folder;
    const std::string earlier = "an earlier output\n";
    const std::string output = folder.WriteFile("killed.mp4", earlier);
    ConversionRun run;
    // -re reads the six-second clip at its own speed, which leaves time to kill the child
    // mid-conversion.
    run.Start(" -@ -y -re -i " + QuotedPath(s_clip) + " " + QuotedPath(output));
    // Taken before the kill, because the hidden file's name contains the process id.
    const long processId = run.GetProcessId();
    WaitForProgress(run);
    ASSERT_TRUE(run.IsChildRunning()) << run.ErrorText();
    // Killed outright (a stop asks first and would let it finish a shorter file).
    ASSERT_EQ(::kill(static_cast<pid_t>(processId), SIGKILL), 0);
    ASSERT_TRUE(run.WaitForEnd(30));
    // ConversionRun reports death by signal as 128 plus the signal number, here 128 + 9 = 137.
    ASSERT_EQ(run.GetExitCode(), 128 + SIGKILL);

    EXPECT_TRUE(ReadBytes(output) == earlier) << "the file under the final name is untouched";
    // For example, process 4242 writes ".killed.mp4.vemto-4242.part" next to killed.mp4.
    const std::string hidden = ".killed.mp4.vemto-" + std::to_string(processId) + ".part";
    EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"killed.mp4", hidden}));
    EXPECT_GT(fs::file_size(folder.Path() + "/" + hidden), 0u) << "the conversion was written there";
}

// With -n, a file that appears under the output name mid-run is kept. The run then exits with 1
// and saves its result under the first free numbered name. In the second case appears-1 exists and
// a hidden part file claims appears-2, so appears-3 is chosen.
TEST_F(OutputSafety, without_y_a_file_that_appears_during_the_run_is_kept_and_so_is_the_result) {
    struct Case {
        const char* name;
        std::vector<std::string> already;  // files there before the run
        const char* keptAs;
    };
    // The hidden file stands for another converter that writes appears-2.mp4 at the same time.
    const Case cases[] = {
        {"first free name", {}, "appears-1.mp4"},
        {"past files and other converters' outputs",
         {"appears-1.mp4", ".appears-2.mp4.vemto-99999.part"},
         "appears-3.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        // Each file's content is its own name, which makes the unchanged check below a one-line
        // comparison.
        for (const std::string& name : c.already) folder.WriteFile(name, name);
        const std::string output = folder.Path() + "/appears.mp4";
        ConversionRun run;
        // -t 3 with -re makes the run last about three seconds.
        run.Start(" -@ -n -re -t 3 -i " + QuotedPath(s_clip) + " " + QuotedPath(output));
        WaitForProgress(run);
        ASSERT_TRUE(run.IsChildRunning()) << run.ErrorText();
        // Written only after progress was seen, so the file appears while the conversion is under
        // way.
        folder.WriteFile("appears.mp4", "written by someone else\n");
        ASSERT_TRUE(run.WaitForEnd(60));
        EXPECT_EQ(run.GetExitCode(), 1);
        const std::string kept = folder.Path() + "/" + c.keptAs;
        EXPECT_NE(run.ErrorText().find("was created by something else during the conversion"), std::string::npos)
            << run.ErrorText();
        EXPECT_NE(run.ErrorText().find("saved as \"" + kept + "\""), std::string::npos) << run.ErrorText();
        EXPECT_TRUE(folder.ReadFile("appears.mp4") == "written by someone else\n") << "the other file is kept";
        for (const std::string& name : c.already) EXPECT_EQ(folder.ReadFile(name), name) << name;
        // Within 0.2 s of the three-second limit, so the kept file holds the whole conversion.
        EXPECT_NEAR(ReadOutput(kept).duration, 3.0, 0.2) << "the converted file is whole";
        std::set<std::string> expected(c.already.begin(), c.already.end());
        expected.insert({"appears.mp4", c.keptAs});
        EXPECT_EQ(Listing(folder.Path()), expected);
    }
}

namespace {

/// The job list's side of a run: questions answered, the output folder given.
class QuietHost : public CJobQueueHost {
public:
    // Answers every question at once (redo yes, stop all yes) and ignores notices, so the queue
    // never waits on a user. Outputs go to the given folder.
    explicit QuietHost(std::string folder) : m_folder(std::move(folder)) {}
    RedoAnswer AskConvertFinishedAgain() override { return RedoAnswer::Yes; }
    bool AskStopAll() override { return true; }
    void ShowPauseFailed() override {}
    void EncodingStateChanged(bool) override {}
    std::string GetOutputFolder() override { return m_folder; }

private:
    std::string m_folder;
};

}  // namespace

TEST_F(OutputSafety, the_job_list_without_overwrite_fails_a_job_whose_name_was_taken_and_keeps_both_files) {
    TempDir dir;
    const std::string folder = dir.Path() + "/out";
    QuietHost host(folder);
    CJobQueue queue(host);
    queue.SetConverterPath(ConversionRun::ConverterPath());
    // Zero pause, so the first Tick after Encode starts the job at once.
    queue.SetStartPause(std::chrono::milliseconds(0));
    // The job list's counterpart of -n: an existing name must not be replaced.
    queue.SetOverwrite(false);
    MediaItemData job;
    job.sourcePath = s_clip;
    // GetAVFileInfo returns 1 when the file could be read, as the tests here rely on.
    ASSERT_EQ(GetAVFileInfo(s_clip, job.fileInfo), 1);
    // Read at its own speed, so that the conversion lasts while the other file appears.
    job.profile = std::make_unique<CProfileFromFile>(dir.WriteFile(
        "slow.pf", "[Main]\nName=Slow\nFormat=mp4\nExtName=mp4\n[Parameter]\nt=,Full,00:00:03\nre=,,True\n"));
    // Output name "clip" plus the profile's ExtName gives clip.mp4 in the host's folder, as
    // asserted below.
    job.profile->SetOutputName("clip");
    const JobList jobs{&job};

    queue.Encode(jobs);
    queue.Tick(jobs);
    ASSERT_EQ(job.status, JOB_CONVERTING);
    ASSERT_EQ(job.targetPath, folder + "/clip.mp4");
    // The same wait as WaitForProgress, but through the converter the queue started for the job.
    for (int step = 0; step < 1000 && job.converter->GetConvertedTime() <= 0.5 && job.converter->IsChildRunning();
         ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(job.converter->IsChildRunning()) << CJobQueue::FailureReason(job);
    const std::string users = "the user's own clip.mp4\n";
    dir.WriteFile("out/clip.mp4", users);
    // Tick is what notices the end of the run. It is called every 20 ms for at most 3000 steps
    // (about 60 s), until the job leaves JOB_CONVERTING.
    for (int step = 0; step < 3000 && job.status == JOB_CONVERTING; ++step) {
        queue.Tick(jobs);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    EXPECT_EQ(job.status, JOB_FAILED);
    EXPECT_TRUE(ReadBytes(folder + "/clip.mp4") == users) << "the user's file is untouched";
    const std::string reason = CJobQueue::FailureReason(job);
    EXPECT_NE(reason.find("was created by something else during the conversion"), std::string::npos) << reason;
    // The reason names the numbered file the result was saved under.
    EXPECT_NE(reason.find(folder + "/clip-1.mp4"), std::string::npos) << reason;
    EXPECT_NEAR(ReadOutput(folder + "/clip-1.mp4").duration, 3.0, 0.2) << "the converted file is kept";
    EXPECT_EQ(Listing(folder), (std::set<std::string>{"clip.mp4", "clip-1.mp4"}));
}

TEST_F(OutputSafety, outputs_go_to_one_local_file_only) {
    Listener listener;
    ASSERT_TRUE(listener.Works());
    const std::string tcp = "127.0.0.1:" + std::to_string(listener.TcpPort());
    const std::string udp = "127.0.0.1:" + std::to_string(listener.UdpPort());
    TempDir folder;
    // Relative outputs such as "shot%03d.png" land in this folder, so an empty listing proves
    // nothing was written anywhere.
    qmtest::ScopedCwd inFolder(folder.Path());
    struct Case {
        std::string options;  // before the output
        std::string output;
        int exitCode;
        const char* message;
    };
    // Exit code 1 marks outputs refused by their address. Exit code 2 marks formats that write
    // files or connections of their own. Each message is matched as a substring.
    const Case refused[] = {
        {"", "tcp://" + tcp + "/x.bmp", 1, "is a network address"},
        {"", "tcp://" + tcp + "/x.mp4", 1, "is a network address"},
        {"-f mpegts", "udp://" + udp, 1, "is a network address"},
        {"", "file:///tmp/x.mp4", 1, "is a network address"},
        {"-f image2", "shot%03d.png", 2, "output format 'image2' writes files or connections of its own"},
        {"-f image2", "tcp://" + tcp + "/x.png", 2, "'image2'"},
        {"", "list.m3u8", 2, "'hls'"},
        {"-f hls", "list.mp4", 2, "'hls'"},
        {"-f dash", "manifest.mpd", 2, "'dash'"},
        {"-f segment", "part%d.ts", 2, "'segment'"},
        {"-f tee", "copy.mp4|[f=mpegts]tcp://" + tcp, 2, "'tee'"},
        {"-f rtsp", "rtsp://" + tcp + "/live", 2, "'rtsp'"},
        {"-f rtp", "rtp://" + udp, 2, "'rtp'"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.options + " " + c.output);
        ConversionRun run;
        ASSERT_TRUE(
            run.Run(" -@ -y -t 1 -an -i " + QuotedPath(s_clip) + " " + c.options + " " + QuotedPath(c.output), 60));
        EXPECT_EQ(run.GetExitCode(), c.exitCode);
        EXPECT_NE(run.ErrorText().find(c.message), std::string::npos) << run.ErrorText();
        // Each call consumes at most one connection or datagram, so the check runs after every
        // case.
        EXPECT_FALSE(listener.Reached()) << "nothing may be sent";
        EXPECT_TRUE(Listing(folder.Path()).empty()) << "nothing may be written";
    }

    // One picture still goes to its own file, in the format its extension names.
    const struct {
        std::string options;
        std::string output;
        const char* codec;
    } pictures[] = {
        {"", "shot.png", "png"},   {"", "shot.bmp", "bmp"},   {"", "shot.tif", "tiff"},
        {"", "shot.TIFF", "tiff"}, {"", "shot.jpg", "mjpeg"}, {"-f singlejpeg -s 160x120", "thumb.THM", "mjpeg"},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.output);
        ConversionRun run;
        // -ss 1 seeks one second in, and -vframes 1 writes a single picture.
        ASSERT_TRUE(run.Run(" -@ -y -ss 1 -i " + QuotedPath(s_clip) + " " + c.options + " -vframes 1 -an " +
                                QuotedPath(folder.Path() + "/" + c.output),
                            60));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        EXPECT_EQ(ReadOutput(folder.Path() + "/" + c.output).videoCodec, c.codec);
    }
    // Six pictures, six entries: none of them made extra files or numbered copies.
    EXPECT_EQ(Listing(folder.Path()).size(), std::size(pictures)) << "no leftovers, no numbered copies";
}

TEST_F(OutputSafety, an_input_reads_only_itself) {
    TempDir folder;
    const std::string secret = folder.Path() + "/secret.ts";
    // Real media under the names the lists point to, so that following a list would succeed and be
    // seen.
    ASSERT_TRUE(MakeClip(secret, "-f lavfi -i testsrc2=size=96x64:rate=25 -t 2 -c:v mpeg2video -f mpegts"));
    const std::string secretMp4 = folder.Path() + "/secret.mp4";
    ASSERT_TRUE(MakeClip(secretMp4, "-f lavfi -i testsrc2=size=96x64:rate=25 -t 2 -c:v mpeg4"));
    struct Case {
        const char* name;
        std::string content;
        std::string other;  // the file it names
    };
    const Case cases[] = {
        {"hls playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:2,\nsecret.ts\n#EXT-X-ENDLIST\n", secret},
        {"hls absolute.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:2,\n" + secret + "\n#EXT-X-ENDLIST\n", secret},
        {"concat list.mp4", "ffconcat version 1.0\nfile secret.mp4\n", secretMp4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is named after its case and ends in .mp4 while holding a playlist or a concat
        // list.
        const std::string input = folder.WriteFile(c.name, c.content);
        const std::string output = folder.Path() + "/converted.mp4";
        // Made after the target exists, because the watch needs the path to exist.
        OpenWatch watch(c.other);
        ASSERT_TRUE(watch.Works());

        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y -i " + QuotedPath(input) + " " + QuotedPath(output), 60));
        EXPECT_EQ(run.GetExitCode(), 1);
        EXPECT_NE(run.ErrorText().find("it is a playlist or list of other files"), std::string::npos)
            << run.ErrorText();
        EXPECT_FALSE(fs::exists(output));

        _ZemFileInfo info;
        // The probe returns 0 and finds no video streams, rather than reading through the list.
        EXPECT_EQ(GetAVFileInfo(input, info), 0) << "the probe reports the file as unreadable";
        EXPECT_TRUE(info.video_streams.IsEmpty());
        EXPECT_FALSE(watch.Opened()) << "neither the converter nor the probe opened " << c.other;
    }
}

TEST_F(OutputSafety, a_picture_name_is_never_a_numbered_pattern) {
    TempDir folder;
    // A real file literally named "img%03d.png" (64x48 red) sits next to numbered 32x32 blue
    // files. A 64x48 result can only come from the file itself.
    const std::string pattern = folder.Path() + "/img%03d.png";
    ASSERT_TRUE(MakeClip(pattern, "-f lavfi -i color=red:size=64x48 -frames:v 1 -c:v png -f image2pipe"));
    for (const char* number : {"000", "001", "002"})
        ASSERT_TRUE(MakeClip(folder.Path() + "/img" + number + ".png",
                             "-f lavfi -i color=blue:size=32x32 -frames:v 1 -c:v png -f image2pipe"));
    OpenWatch watch(folder.Path() + "/img001.png");
    ASSERT_TRUE(watch.Works());

    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(pattern, info), 1);
    ASSERT_EQ(info.video_streams.GetCount(), 1u);
    EXPECT_EQ(info.video_streams[0].width, 64);
    EXPECT_EQ(info.video_streams[0].height, 48);

    const std::string output = folder.Path() + "/picture.mp4";
    ConversionRun run;
    ASSERT_TRUE(run.Run(" -@ -y -i " + QuotedPath(pattern) + " " + QuotedPath(output), 60));
    // The conversion may fail. If it succeeds, its picture must be the 64x48 one.
    if (run.GetExitCode() == 0) {
        EXPECT_EQ(ReadOutput(output).width, 64) << "the file's own picture";
    }
    EXPECT_FALSE(watch.Opened()) << "the numbered files are not read";
}

TEST_F(OutputSafety, odd_file_names_convert_under_their_own_name) {
    std::string longName;
    while (longName.size() < 240) longName += "ü";  // two bytes each: the hidden name must be shortened
    const std::string names[] = {
        "with blanks .mp4",  "\"double\" and 'single' quotes.mp4",
        "back\\slash\\.mp4", "Ünïcødé 日本語 ёж.mp4",
        "http:clip.mp4",     "percent %03d.mp4",
        longName + ".mp4",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TempDir folder;
        // Cut at 200 bytes. For the long name that is exactly 100 two-byte characters, so no
        // character is split.
        const std::string input = folder.Path() + "/in " + name.substr(0, 200);
        fs::copy_file(s_clip, input);
        const std::string output = folder.Path() + "/" + name;
        ConversionRun run;
        ASSERT_TRUE(run.Run(" -@ -y -t 1 -i " + QuotedPath(input) + " " + QuotedPath(output), 60));
        ASSERT_EQ(run.GetExitCode(), 0) << run.ErrorText();
        EXPECT_NEAR(ReadOutput(output).duration, 1.0, 0.1);
        // Exactly the input and the output, with no hidden part file left over.
        EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"in " + name.substr(0, 200), name}));
    }
}
