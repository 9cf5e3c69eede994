// The job list file: what a restart gives back, from whole, damaged and missing files.
#include "joblist/ConverterLeftovers.h"
#include "joblist/JobListFile.h"
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "profile/ProfileFromFile.h"
#include "tests/joblist/TestMedia.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared for posix_spawn below, which passes this process's environment on to the spawned
// script.
extern char** environ;

using qmtest::TempDir;
using qmtest::TestMedia;
namespace fs = std::filesystem;

namespace {

// Every job's profile is read from this text. The parameter "b" offers the choices Auto, 384, 768
// and 1024 and reads back 768 when no edit of it is applied, which is how the damage test tells a
// job's own saved edit from its profile file's value; "vcodec" carries the read-only flag that a
// reload must keep.
const char* const kProfile =
    "[Main]\nName=Pocket\nSName=PKT\nFormat=mp4\nExtName=mp4\n"
    "[Parameter]\n"
    "vcodec=readonly,mpeg4,mpeg4\n"
    "b=,Auto,768{Auto,384,768,1024}\n"
    "title=,,\n"
    "ss=,00:00:00,00:00:00\n"
    "t=,Full,Full\n";

// Jobs are owned by m_jobs while m_list holds plain pointers to them in the same order, the form
// that Save and Format take; a restored list is compared index by index against m_jobs.
class JobListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test fails instead of being skipped, so a machine without ffmpeg cannot pass these
        // tests quietly.
        if (!TestMedia::HaveFfmpeg()) FAIL() << "cannot make the test media: ffmpeg is needed to make test media";
        m_profilePath = m_dir.WriteFile("profile/pocket.pf", kProfile);
        // An odd name: blanks, quotes, a backslash and letters outside ASCII.
        m_source = m_dir.Path() + "/my \"holiday\" \\ été.mp4";
        // Every saved source path must survive the list file's quoting and escaping and still lead
        // to real media when the source is examined again on load.
        fs::copy_file(TestMedia::Path("clip.mp4"), m_source);
    }

    // Each job reads its own profile object from the same file and is named "out N", with N its
    // index at creation, so the names differ and can be matched after a reload; a duration of 2 is
    // what examining the clip gives back below.
    MediaItemData* AddJob(const std::string& source, int status) {
        auto job = std::make_unique<MediaItemData>();
        job->sourcePath = source;
        job->profile = std::make_unique<CProfileFromFile>(m_profilePath);
        job->profile->SetOutputName("out " + std::to_string(m_jobs.size()));
        job->status = status;
        job->duration = 2;
        m_jobs.push_back(std::move(job));
        m_list.push_back(m_jobs.back().get());
        return m_jobs.back().get();
    }

    std::string QueuePath() const { return m_dir.Path() + "/config/queue.ini"; }

    TempDir m_dir;
    std::string m_profilePath, m_source;
    std::vector<std::unique_ptr<MediaItemData>> m_jobs;
    JobList m_list;
};

}  // namespace

// Eight jobs: one in each state, plus two whose sources do not exist. The expected values below
// show that a reload turns converting, paused and waiting jobs into ready ones with no target,
// while stopped, failed and finished jobs keep their state and their target.
TEST_F(JobListFileTest, restart_gives_back_sources_profiles_edits_and_settled_states) {
    MediaItemData* done = AddJob(m_source, JOB_DONE);
    done->targetPath = "/out/été, \"final\".mp4";
    done->progress = 100;
    done->imageFlag = 4;
    done->profile->SetOutputName("été, \"final\"");
    done->profile->SetVal("b", "1024");
    done->profile->SetVal("title", " Summer, {2023} \"at\" \\home ");
    done->profile->SetVal("ss", "00:00:05");
    AddJob(m_source, JOB_CONVERTING)->targetPath = "/out/half.mp4";
    AddJob(m_source, JOB_PAUSED);
    AddJob(m_source, JOB_WAITING);
    AddJob(m_source, JOB_STOPPED)->targetPath = "/out/stopped.mp4";
    AddJob(m_source, JOB_FAILED)->targetPath = "/out/failed.mp4";
    AddJob(m_dir.Path() + "/gone.mp4", JOB_READY);
    AddJob(m_dir.Path() + "/also gone.mp4", JOB_DONE)->targetPath = "/out/kept.mp4";

    CJobListFile writer(QueuePath());
    ASSERT_TRUE(writer.Save(m_list));
    // A successful Save leaves no temporary file beside the list.
    EXPECT_FALSE(fs::exists(QueuePath() + ".tmp"));

    // A second object reads the file, so nothing carries over from the writer; the null argument
    // gives Load no fallback profile.
    CJobListFile reader(QueuePath());
    const auto restored = reader.Load(nullptr);
    ASSERT_EQ(restored.size(), m_jobs.size());

    // clang-format off
    struct Expected { int status; std::string target; };
    const Expected expected[] = {
        {JOB_DONE, "/out/été, \"final\".mp4"},
        {JOB_READY, ""},   // converting when the application ended: queued again by the user
        {JOB_READY, ""},
        {JOB_READY, ""},
        {JOB_STOPPED, "/out/stopped.mp4"},
        {JOB_FAILED, "/out/failed.mp4"},
        {JOB_FAILED, ""},  // its source is gone
        {JOB_DONE, "/out/kept.mp4"},  // a finished job stays finished without its source
    };
    // clang-format on
    for (size_t index = 0; index < restored.size(); ++index) {
        SCOPED_TRACE(index);
        const MediaItemData& job = *restored[index];
        // Load keeps the saved order, which is what lets each restored job be checked against the
        // one at the same index.
        EXPECT_EQ(job.sourcePath, m_jobs[index]->sourcePath);
        EXPECT_EQ(job.status, expected[index].status);
        EXPECT_EQ(job.targetPath, expected[index].target);
        EXPECT_EQ(job.profile->GetOutputName(), m_jobs[index]->profile->GetOutputName());
        EXPECT_EQ(job.profile->GetFilename(), m_profilePath);
        EXPECT_EQ(job.duration, 2);
    }

    const MediaItemData& first = *restored[0];
    EXPECT_EQ(first.progress, 100);
    EXPECT_EQ(first.imageFlag, 4);
    // fileInfo was never set on the saved job, so this 2 comes from examining the source again
    // during Load.
    EXPECT_EQ(first.fileInfo.seconds, 2);  // examined again
    EXPECT_EQ(first.profile->GetProfileName(false), "Pocket");
    EXPECT_EQ(first.profile->GetProfileShortName(), "PKT");
    EXPECT_EQ(first.profile->GetVal("title"), " Summer, {2023} \"at\" \\home ");
    EXPECT_EQ(first.profile->GetOptionString(), done->profile->GetOptionString());
    // The start time is in microseconds: the saved "00:00:05" is 5 s, and 5 × 1000000 = 5000000.
    EXPECT_EQ(first.profile->GetStartTime(), 5000000);
    EXPECT_TRUE(first.profile->HasFlag("vcodec", ARG_READONLY));
    std::vector<std::string> choices;
    // The choices come from the profile file, not from the saved edit of "b".
    first.profile->GetListVal("b", choices);
    EXPECT_EQ(choices, (std::vector<std::string>{"Auto", "384", "768", "1024"}));

    // Index 6 is the job whose source "gone.mp4" never existed; its failure reason is held as
    // converter error lines, and the last line names the missing path.
    const MediaItemData& gone = *restored[6];
    ASSERT_TRUE(gone.converter);
    const std::vector<std::string> reason = gone.converter->GetErrorLines();
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(reason.back().find(m_dir.Path() + "/gone.mp4"), std::string::npos);
}

TEST_F(JobListFileTest, damaged_or_missing_file_gives_the_jobs_that_can_be_read) {
    AddJob(m_source, JOB_DONE)->profile->SetVal("b", "384");
    AddJob(m_source, JOB_STOPPED)->profile->SetVal("b", "1024");
    // Format gives the text that Save would write, without touching the disk; the positions of
    // "[Job2]" and of the first "b=" after "[Job2/Parameter]" are where the damaged copies below
    // are cut.
    const std::string whole = CJobListFile::Format(m_list);
    // "[Job2]" is 6 characters long, so skipping 6 characters from here drops exactly that header
    // in the "second job's header lost" case.
    const size_t secondJob = whole.find("[Job2]");
    ASSERT_NE(secondJob, std::string::npos);
    // Cutting one character past this position leaves the second job's options ending in a bare
    // "b".
    const size_t secondBitRate = whole.find("b=", whole.find("[Job2/Parameter]"));
    ASSERT_NE(secondBitRate, std::string::npos);

    // Load falls back on this profile for a job whose own options cannot be read back whole.
    CProfileFromFile fallback(m_profilePath);
    // Each case gives the file's text, the bit rates that Load must return in job order, and
    // whether a ".damaged" copy is expected. The binary case passes its length because its text
    // begins with a zero byte.
    struct Case {
        const char* name;
        std::string text;  // nullopt-like: "<none>" writes no file
        std::vector<std::string> bitRates;
        bool kept;  // read only in part: the whole text is kept beside it before it is rewritten
    };
    // clang-format off
    const Case cases[] = {
        {"missing file", "<none>", {}, false},
        {"empty file", "", {}, false},
        {"whole file", whole, {"384", "1024"}, false},
        {"binary garbage", std::string("\0\xff\xfe[Job1\n=\x80\x81\n", 12), {}, true},
        // Cut inside the second job's options: its edits cannot be trusted, so it comes back
        // with its profile file's values; the first job keeps its own.
        {"cut off", whole.substr(0, secondBitRate + 1), {"384", "768"}, true},
        {"cut off after the first job", whole.substr(0, secondJob), {"384"}, true},
        {"damaged line in the first job",
         whole.substr(0, secondJob) + "\xff\xfe broken\n" + whole.substr(secondJob), {"384", "1024"}, true},
        // The second job's lines run into the first job's options, which no longer add up: the
        // first job comes back with its profile file's values.
        {"second job's header lost", whole.substr(0, secondJob) + whole.substr(secondJob + 6), {"768"}, true},
    };
    // clang-format on
    const std::string damaged = QueuePath() + ".damaged";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(QueuePath());
        fs::remove(damaged);
        if (c.text != "<none>") m_dir.WriteFile("config/queue.ini", c.text);
        CJobListFile file(QueuePath());
        const auto restored = file.Load(&fallback);
        std::vector<std::string> bitRates;
        for (const auto& job : restored) bitRates.push_back(job->profile->GetVal("b"));
        EXPECT_EQ(bitRates, c.bitRates);
        // This is checked right after Load and before any Save: Load itself copies aside a file it
        // could read only in part, while missing, empty and whole files leave no copy.
        ASSERT_EQ(fs::exists(damaged), c.kept);
        JobList list;
        for (const auto& job : restored) list.push_back(job.get());
        // Save must succeed after every case, so a damaged file never keeps the list from being
        // written again.
        EXPECT_TRUE(file.Save(list));
        if (c.kept) {
            EXPECT_EQ(m_dir.ReadFile("config/queue.ini.damaged"), c.text) << "what the file held, byte for byte";
        }
    }
}

TEST_F(JobListFileTest, a_file_too_large_or_not_a_file_is_skipped_and_moved_aside_when_the_list_is_written) {
    AddJob(m_source, JOB_READY);
    const std::string damaged = QueuePath() + ".damaged";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // 60u << 20 is 62914560 bytes. A FIFO with no writer blocks an ordinary open for reading, and
    // /dev/zero never ends, so Load must refuse all three without reading them through.
    const Case cases[] = {
        // A value of 60 MB: far past what a job list holds.
        {"huge value",
         [&] { m_dir.WriteFile("config/queue.ini", "[Job1]\nSource=" + std::string(60u << 20, 'a') + "\n"); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QueuePath().c_str(), 0600), 0); }},
        {"link to a device", [&] { fs::create_symlink("/dev/zero", QueuePath()); }},
    };
    CProfileFromFile fallback(m_profilePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(QueuePath());
        fs::remove(damaged);
        fs::create_directories(fs::path(QueuePath()).parent_path());
        c.make();
        // The type is recorded with symlink_status, so the link case records the link itself and
        // not /dev/zero. After Save, the ".damaged" entry must be of this same kind, which shows
        // that the old entry was renamed aside rather than read and copied.
        const fs::file_type type = fs::symlink_status(QueuePath()).type();
        CJobListFile file(QueuePath());
        EXPECT_TRUE(file.Load(&fallback).empty());
        ASSERT_TRUE(file.Save(m_list));
        EXPECT_EQ(fs::symlink_status(damaged).type(), type) << "the file as it was, moved aside";
        // The list is then a regular file of its own; nothing was written through the link or into
        // the FIFO.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(QueuePath())));
        ASSERT_EQ(file.Load(&fallback).size(), 1u) << "the new list reads back";
    }
}

namespace {

/// A process id that no process has: a child's, once it has ended and been reaped.
long GonePid() {
    // The child ends at once and waitpid reaps it, so its id no longer names a live process.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace

TEST_F(JobListFileTest, a_restart_removes_hidden_outputs_of_gone_converters_and_nothing_else) {
    // The run was cut short while converting into a folder that is not the output folder now.
    AddJob(m_source, JOB_CONVERTING)->targetPath = m_dir.Path() + "/earlier out/clip.mp4";
    ASSERT_TRUE(CJobListFile(QueuePath()).Save(m_list));
    CJobListFile reader(QueuePath());
    ASSERT_EQ(reader.Load(nullptr).size(), 1u);
    // The folder comes from the converting job's saved target, not from any current output
    // setting.
    EXPECT_EQ(reader.GetOutputFolders(), (std::vector<std::string>{m_dir.Path() + "/earlier out"}));

    // A converter that runs (a program started under the converter's name) keeps its file.
    const std::string standIn = m_dir.WriteFile("bin/vemto", "#!/bin/sh\nwhile :; do sleep 0.1; done\n");
    // owner_all gives the script the execute bit that posix_spawn needs.
    fs::permissions(standIn, fs::perms::owner_all);
    char* const arguments[] = {const_cast<char*>(standIn.c_str()), nullptr};
    pid_t running = 0;
    ASSERT_EQ(posix_spawn(&running, standIn.c_str(), nullptr, nullptr, arguments, environ), 0);
    // This polls for up to 500 × 10 ms = 5 s, because the spawned shell may not yet be recognised
    // as a converter right after posix_spawn returns.
    for (int step = 0; step < 500 && !IsConverterRunning(running); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(IsConverterRunning(running));

    const std::string gone = std::to_string(GonePid());
    // This is the exact pattern the cleanup removes: a dot, the output's file name, the
    // converter's tag, the decimal process id and ".part".
    const std::string stale = ".clip.mp4.vemto-" + gone + ".part";
    // Removed: the converter is gone, or the process of that id is no converter (this test).
    const std::vector<std::string> removed = {stale, ".Vidéo \"été\" \\ x.mov.vemto-" + gone + ".part",
                                              ".a.vemto-" + std::to_string(::getpid()) + ".part"};
    // Kept: the user's files, named alike but not exactly so, and the running converter's.
    const std::vector<std::string> kept = {"clip.mp4",
                                           "clip.mp4.vemto-" + gone + ".part",
                                           stale + ".txt",
                                           ".clip.mp4.vemto-" + gone + "x.part",
                                           ".clip.mp4.vemto-.part",
                                           ".clip.mp4.vemto-0" + gone + ".part",
                                           ".vemto-" + gone + ".part",
                                           ".clip.mp4.vemto-" + gone + ".PART",
                                           ".live.mp4.vemto-" + std::to_string(running) + ".part"};
    const std::string folder = m_dir.Path() + "/earlier out";
    for (const std::string& name : removed) m_dir.WriteFile("earlier out/" + name, "x");
    // Each kept file holds its own name, so reading it later proves it was neither removed nor
    // rewritten. Each kept name breaks the pattern in one place (no leading dot, an extra suffix,
    // a non-digit, empty or zero-padded id, no output name, an upper-case extension) or carries
    // the running converter's id.
    for (const std::string& name : kept) m_dir.WriteFile("earlier out/" + name, name);
    // A directory and a symlink with matching names must stay: only regular files are removed, and
    // the link is not followed to clip.mp4.
    fs::create_directory(folder + "/.folder.mp4.vemto-" + gone + ".part");
    fs::create_symlink(folder + "/clip.mp4", folder + "/.link.mp4.vemto-" + gone + ".part");

    // The return value is the number of files removed, three here. The running converter is killed
    // only after the count, so it was alive throughout the cleanup.
    EXPECT_EQ(RemoveStaleConverterOutputs(reader.GetOutputFolders()), static_cast<int>(removed.size()));
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);

    for (const std::string& name : removed) EXPECT_FALSE(fs::exists(folder + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(m_dir.ReadFile("earlier out/" + name), name) << name;
    EXPECT_TRUE(fs::is_directory(folder + "/.folder.mp4.vemto-" + gone + ".part"));
    EXPECT_TRUE(fs::is_symlink(folder + "/.link.mp4.vemto-" + gone + ".part"));
}

namespace {

/// Keeps the messages logged while it is the active target.
class CollectedLog : public wxLog {
public:
    // The tests' main keeps only warnings; the user's log shows messages too.
    CollectedLog() : m_previous(wxLog::SetActiveTarget(this)), m_level(wxLog::GetLogLevel()) {
        // Lowering the level to messages lets informational lines reach DoLogTextAtLevel.
        wxLog::SetLogLevel(wxLOG_Message);
    }
    ~CollectedLog() override {
        // Restoring the level and the previous target, in the reverse order of the constructor,
        // leaves later tests logging as before.
        wxLog::SetLogLevel(m_level);
        wxLog::SetActiveTarget(m_previous);
    }
    std::vector<std::string> lines;

protected:
    // Every text that reaches this target is kept, whatever its level, and converted to UTF-8 so
    // that accented file names can be searched for.
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { lines.push_back(text.ToStdString(wxConvUTF8)); }

private:
    wxLog* m_previous;
    wxLogLevel m_level;
};

}  // namespace

TEST_F(JobListFileTest, chosen_tracks_come_back_and_fall_back_where_the_source_lost_them) {
    // Loads the English texts, so the log lines checked below have their wording.
    g_language.Init(qmtest::SourceDir() + "/resources", "English");
    const std::string profilePath = m_dir.WriteFile("profile/tracks.pf",
                                                    "[Main]\nName=Tracks\nFormat=matroska\nExtName=mkv\n[Parameter]\n"
                                                    "atrack=,0,0\nstrack=,0,0\nsburn=,,False\nt=,Full,Full\n");
    const std::string tracks = m_dir.Path() + "/two sounds 'and' subtitles é.mkv";
    ASSERT_FALSE(TestMedia::Path("mkvmerge_tracks.mkv").empty()) << "mkvmerge could not make the sample";
    fs::copy_file(TestMedia::Path("mkvmerge_tracks.mkv"), tracks);
    // The same choices for a file with two sound tracks and subtitles, and for one with a
    // single sound track and none.
    for (const std::string& source : {tracks, m_source}) {
        MediaItemData* job = AddJob(source, JOB_READY);
        job->profile = std::make_unique<CProfileFromFile>(profilePath);
        job->profile->SetVal("atrack", "2");
        job->profile->SetVal("strack", "1");
        job->profile->SetVal("sburn", "True");
    }
    CJobListFile writer(QueuePath());
    ASSERT_TRUE(writer.Save(m_list));

    // The log is installed just before Load, so only what Load logs is collected.
    CollectedLog log;
    const auto restored = CJobListFile(QueuePath()).Load(nullptr);
    ASSERT_EQ(restored.size(), 2u);
    const CProfile& kept = *restored[0]->profile;
    EXPECT_EQ(kept.GetVal("atrack"), "2");
    EXPECT_EQ(kept.GetVal("strack"), "1");
    EXPECT_EQ(kept.GetVal("sburn"), "True");
    const CProfile& fallen = *restored[1]->profile;
    EXPECT_EQ(fallen.GetVal("atrack"), "0");
    EXPECT_EQ(fallen.GetVal("strack"), "0");
    EXPECT_EQ(fallen.GetVal("sburn"), "False");
    EXPECT_EQ(restored[1]->status, JOB_READY) << "still converts, with the tracks the converter picks";
    // One line for each choice that went back, naming the file and the track.
    ASSERT_EQ(log.lines.size(), 2u);
    for (const std::string& line : log.lines)
        EXPECT_NE(line.find(fs::path(m_source).filename().string()), std::string::npos);
    EXPECT_NE(log.lines[0].find("track 2"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("track 1"), std::string::npos) << log.lines[1];
}
