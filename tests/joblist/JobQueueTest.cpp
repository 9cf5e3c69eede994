// The scheduler with a stand-in converter: a script that writes time lines, creates its output
// and ends with the exit code its source file names, after the time it names.
#include "joblist/JobQueue.h"
#include "profile/ProfileFromFile.h"
#include "settings/AppPref.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

class RecordingHost : public CJobQueueHost {
public:
    bool AskConvertFinishedAgain() override {
        ++questions;
        return redoAnswer;
    }
    bool AskStopAll() override {
        ++questions;
        return stopAnswer;
    }
    void ShowPauseFailed() override { ++pauseFailures; }
    void EncodingStateChanged(bool active) override { states.push_back(active); }
    std::string GetOutputFolder() override { return outputFolder; }

    bool redoAnswer = false;
    bool stopAnswer = true;
    int questions = 0;
    int pauseFailures = 0;
    std::vector<bool> states;
    std::string outputFolder;
};

/// A test bundle with the stand-in converter and an output folder.
class JobQueueTest : public ::testing::Test {
protected:
    JobQueueTest() : m_home("HOME", m_dir.Path()) {
        m_converter =
            m_dir.WriteFile("bin/vemto",
                            "#!/bin/sh\n"
                            "out=''; src=''; prev=''\n"
                            "for a in \"$@\"; do [ \"$prev\" = -i ] && src=\"$a\"; prev=\"$a\"; out=\"$a\"; done\n"
                            "read seconds code < \"$src\"\n"
                            "echo partial > \"$out\"\n"
                            "echo '|Time>>> 1.0'\n"
                            "sleep \"$seconds\"\n"
                            "echo '|Time>>> 2.0'\n"
                            "exit \"$code\"\n");
        fs::permissions(m_converter, fs::perms::owner_all);
        m_profilePath =
            m_dir.WriteFile("p.pf", "[Main]\nName=Test\nFormat=mp4\nExtName=mp4\n[Parameter]\nt=,Full,Full\n");
        g_pref.SetAppName("Quillmark");
        m_output = m_dir.Path() + "/Movies/Quillmark";
        m_host.outputFolder = m_output;
        m_queue.SetConverterPath(m_converter);
        m_queue.SetStartPause(std::chrono::milliseconds(0));
    }

    /// A job whose stand-in conversion takes `seconds` and ends with `exitCode`.
    MediaItemData* AddJob(const std::string& name, double seconds, int exitCode) {
        auto job = std::make_unique<MediaItemData>();
        job->sourcePath =
            m_dir.WriteFile("src/" + name, std::to_string(seconds) + " " + std::to_string(exitCode) + "\n");
        job->profile = std::make_unique<CProfileFromFile>(m_profilePath);
        job->profile->SetOutputName(fs::path(name).stem().string());
        job->fileInfo.seconds = 2;
        job->duration = 2;
        m_jobs.push_back(std::move(job));
        m_list.push_back(m_jobs.back().get());
        return m_jobs.back().get();
    }

    std::vector<int> Statuses() const {
        std::vector<int> statuses;
        for (const MediaItemData* job : m_list) statuses.push_back(job->status);
        return statuses;
    }

    /// Ticks until `done` holds (at most ten seconds).
    template <typename Predicate>
    void TickUntil(Predicate done) {
        for (int round = 0; round < 400 && !done(); ++round) {
            m_queue.Tick(m_list);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }

    TempDir m_dir;
    ScopedEnv m_home;
    std::string m_converter, m_profilePath, m_output;
    RecordingHost m_host;
    CJobQueue m_queue{m_host};
    std::vector<std::unique_ptr<MediaItemData>> m_jobs;
    JobList m_list;
};

}  // namespace

TEST_F(JobQueueTest, encode_pause_resume_and_stop_move_jobs_between_states) {
    struct Case {
        const char* name;
        std::vector<int> before;
        std::function<void(CJobQueue&, const JobList&)> operation;
        std::vector<int> after;
    };
    // clang-format off
    const Case cases[] = {
        {"encode queues all but converting and unusable jobs",
         {JOB_READY, JOB_STOPPED, JOB_FAILED, JOB_UNUSABLE, JOB_DONE},
         [](CJobQueue& q, const JobList& jobs) { q.Encode(jobs); },
         {JOB_WAITING, JOB_WAITING, JOB_WAITING, JOB_UNUSABLE, JOB_DONE}},
        {"encode with nothing active resumes a paused job",
         {JOB_PAUSED, JOB_READY},
         [](CJobQueue& q, const JobList& jobs) { q.Encode(jobs); },
         {JOB_RESUMING, JOB_WAITING}},
        {"encode while active sends waiting jobs back",
         {JOB_WAITING, JOB_WAITING},
         [](CJobQueue& q, const JobList& jobs) { q.Encode(jobs); },
         {JOB_READY, JOB_READY}},
        {"stop returns waiting jobs to ready",
         {JOB_WAITING, JOB_DONE},
         [](CJobQueue& q, const JobList& jobs) { q.Stop(jobs); },
         {JOB_READY, JOB_DONE}},
    };
    // clang-format on
    for (const Case& c : cases) {
        m_jobs.clear();
        m_list.clear();
        for (size_t index = 0; index < c.before.size(); ++index)
            AddJob("s" + std::to_string(index) + ".mov", 0, 0)->status = c.before[index];
        c.operation(m_queue, m_list);
        EXPECT_EQ(Statuses(), c.after) << c.name;
    }
}

TEST_F(JobQueueTest, two_at_a_time_in_list_order_and_the_limit_can_change) {
    for (int index = 0; index < 5; ++index) AddJob("clip" + std::to_string(index) + ".mov", 0.4, 0);
    m_queue.SetMaxProgressNum(2);
    EXPECT_TRUE(m_queue.Encode(m_list));
    m_queue.Tick(m_list);
    EXPECT_EQ(Statuses(), (std::vector<int>{1, 1, 2, 2, 2}));
    EXPECT_EQ(m_queue.GetRunningCount(), 2);

    m_queue.SetMaxProgressNum(3);  // raised: applies at the next tick
    m_queue.Tick(m_list);
    EXPECT_EQ(Statuses(), (std::vector<int>{1, 1, 1, 2, 2}));

    m_queue.SetMaxProgressNum(1);  // lowered: only once nothing runs
    EXPECT_EQ(m_queue.GetEffectiveMaximum(), 3);
    TickUntil([&] { return !CJobQueue::IsEncoding(m_list, true); });
    EXPECT_EQ(Statuses(), (std::vector<int>(5, JOB_DONE)));
    EXPECT_EQ(m_queue.GetEffectiveMaximum(), 1);
    EXPECT_EQ(m_host.states.back(), false);
    EXPECT_EQ(CJobQueue::GaugeValue(m_list), 100) << "2 s converted of every 2 s job";
    EXPECT_EQ(m_list[3]->targetPath, m_output + "/clip3.mp4");
}

TEST_F(JobQueueTest, pause_all_then_resume_really_stops_the_converters) {
    MediaItemData* job = AddJob("long.mov", 1.5, 0);
    m_queue.Encode(m_list);
    m_queue.Tick(m_list);
    ASSERT_EQ(job->status, JOB_CONVERTING);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    m_queue.Encode(m_list);  // pause all
    EXPECT_EQ(job->status, JOB_PAUSED);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    m_queue.Tick(m_list);
    EXPECT_EQ(job->status, JOB_PAUSED) << "a stopped converter does not end";
    EXPECT_TRUE(job->converter->IsChildRunning());
    m_queue.Encode(m_list);  // resume
    EXPECT_EQ(job->status, JOB_RESUMING);
    m_queue.Tick(m_list);
    EXPECT_EQ(job->status, JOB_CONVERTING);
    TickUntil([&] { return job->status != JOB_CONVERTING; });
    EXPECT_EQ(job->status, JOB_DONE);
}

TEST_F(JobQueueTest, failure_deletes_the_output_but_a_stop_keeps_it) {
    MediaItemData* failing = AddJob("bad.mov", 0, 1);
    MediaItemData* slow = AddJob("slow.mov", 5, 0);
    m_queue.Encode(m_list);
    TickUntil([&] { return failing->status == JOB_FAILED && slow->status == JOB_CONVERTING; });
    EXPECT_EQ(failing->status, JOB_FAILED);
    EXPECT_FALSE(fs::exists(failing->targetPath));

    m_host.stopAnswer = false;
    EXPECT_FALSE(m_queue.Stop(m_list));
    EXPECT_EQ(slow->status, JOB_CONVERTING) << "No changes nothing";
    m_host.stopAnswer = true;
    EXPECT_TRUE(m_queue.Stop(m_list));
    EXPECT_EQ(slow->status, JOB_STOPPED);
    EXPECT_FALSE(slow->converter->IsChildRunning());
    EXPECT_TRUE(fs::exists(slow->targetPath)) << "a stopped job keeps its partial output";
    EXPECT_EQ(m_queue.GetRunningCount(), 0);
}

TEST_F(JobQueueTest, a_vanished_source_fails_its_job) {
    MediaItemData* job = AddJob("gone.mov", 5, 0);
    m_queue.Encode(m_list);
    m_queue.Tick(m_list);
    ASSERT_EQ(job->status, JOB_CONVERTING);
    fs::remove(job->sourcePath);
    m_queue.Tick(m_list);
    EXPECT_EQ(job->status, JOB_FAILED);
    EXPECT_FALSE(fs::exists(job->targetPath));
    const std::vector<std::string> lines = job->converter->GetErrorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("was removed"), std::string::npos);
}

TEST_F(JobQueueTest, finished_jobs_are_converted_again_only_when_the_user_agrees) {
    MediaItemData* done = AddJob("done.mov", 0, 0);
    MediaItemData* fresh = AddJob("fresh.mov", 0, 0);
    done->status = JOB_DONE;
    m_queue.Encode(m_list);
    EXPECT_EQ(m_host.questions, 1);
    EXPECT_EQ(done->status, JOB_DONE);
    EXPECT_EQ(fresh->status, JOB_WAITING);
    m_queue.Stop(m_list);
    m_host.redoAnswer = true;
    m_queue.Encode(m_list);
    EXPECT_EQ(done->status, JOB_WAITING);
}

TEST_F(JobQueueTest, free_names_skip_files_other_jobs_and_the_source) {
    fs::create_directories(m_output);
    MediaItemData* job = AddJob("clip.mov", 0, 0);
    MediaItemData* other = AddJob("other/clip.mov", 0, 0);
    struct Case {
        const char* name;
        std::vector<std::string> existing;
        bool overwrite;
        std::string otherTarget;
        int otherStatus;
        std::string expected;
    };
    const Case cases[] = {
        {"free", {}, false, "", JOB_READY, "clip.mp4"},
        {"existing file", {"clip.mp4"}, false, "", JOB_READY, "clip-1.mp4"},
        {"two existing files", {"clip.mp4", "clip-1.mp4"}, false, "", JOB_READY, "clip-2.mp4"},
        {"overwrite replaces a file", {"clip.mp4"}, true, "", JOB_READY, "clip.mp4"},
        {"another job converts to it", {}, true, "clip.mp4", JOB_CONVERTING, "clip-1.mp4"},
        {"another job made it in this run", {}, false, "clip.mp4", JOB_DONE, "clip-1.mp4"},
        {"a failed job's name is free again", {}, false, "clip.mp4", JOB_FAILED, "clip.mp4"},
    };
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(m_output)) fs::remove(entry.path());
        for (const std::string& file : c.existing) m_dir.WriteFile("Movies/Quillmark/" + file, "x");
        m_queue.SetOverwrite(c.overwrite);
        other->targetPath = c.otherTarget.empty() ? "" : m_output + "/" + c.otherTarget;
        other->status = c.otherStatus;
        EXPECT_EQ(m_queue.FreeOutputName(m_list, *job, m_output, "clip", "mp4"), m_output + "/" + c.expected) << c.name;
    }
    // The source's own folder: the source itself is never the output, even with overwrite.
    const std::string folder = fs::path(job->sourcePath).parent_path().string();
    m_queue.SetOverwrite(true);
    EXPECT_EQ(m_queue.FreeOutputName(m_list, *job, folder, "clip", "mov"), folder + "/clip-1.mov");
}

TEST(JobQueueLimit, a_stored_number_of_conversions_is_held_to_what_the_dialog_offers) {
    const std::pair<const char*, int> cases[] = {
        {"2", 2}, {"10", 10}, {"11", 10}, {"99999999999", 10}, {"99999999999999999999999", 10},
        {"0", 1}, {"-5", 1},  {"", 1},    {"many", 1},         {"3 at once", 3},
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(CJobQueue::ProgressNumFromText(text), count) << text;
}
