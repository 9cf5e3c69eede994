// The scheduler with a stand-in converter: a script that writes time lines and ends with the exit
// code its source file names, after the time it names. Like the real converter it writes a hidden
// ".<name>.vemto-<pid>.part" file, renamed to the output only on success; SIGTERM makes it keep
// the shorter file and exit with 3, unless the code named is "stubborn" (it ignores SIGTERM).
#include "joblist/JobQueue.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/ProfileFromFile.h"
#include "settings/AppPref.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// This host answers the queue's questions from its public fields and records each call; both kinds
// of question add to the one counter "questions".
class RecordingHost : public CJobQueueHost {
public:
    RedoAnswer AskConvertFinishedAgain() override {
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
    void RunFinished(int converted, int failed) override { finished.emplace_back(converted, failed); }
    void JobStarted(MediaItemData& job, const std::string& commandLine) override {
        runs.push_back("start " + fs::path(job.sourcePath).filename().string());
        commandLines.push_back(commandLine);
    }
    // The end line carries the job's numeric status and says whether its converter still runs. A
    // test that expects plain "end ..." lines therefore proves that each end was reported only
    // after the converter was gone.
    void JobEnded(MediaItemData& job) override {
        const bool running = job.converter && job.converter->IsChildRunning();
        runs.push_back("end " + fs::path(job.sourcePath).filename().string() + " " + std::to_string(job.status) +
                       (running ? " while its converter runs" : ""));
    }
    // Only the job in "held" is refused; with none held, every job may start.
    bool MayStart(const MediaItemData& job) override { return &job != held; }
    void ConverterStarting(const MediaItemData& job) override { starting.push_back(&job); }

    RedoAnswer redoAnswer = RedoAnswer::No;
    const MediaItemData* held = nullptr;
    std::vector<const MediaItemData*> starting;
    bool stopAnswer = true;
    int questions = 0;
    int pauseFailures = 0;
    std::vector<bool> states;
    std::vector<std::pair<int, int>> finished;
    std::string outputFolder;
    std::vector<std::string> runs;  // the run log's news, in order
    std::vector<std::string> commandLines;
};

/// A test bundle with the stand-in converter and an output folder.
class JobQueueTest : public ::testing::Test {
protected:
    // HOME points at the temporary folder while the fixture lives.
    JobQueueTest() : m_home("HOME", m_dir.Path()) {
        // The script takes the argument after "-i" as its source and its last argument as the
        // output. Its "$$" is its own process id, which is the converter's, so the hidden file's
        // name carries the id that a cleanup checks. sleep runs in the background and the script
        // waits on it because a shell runs a trap only after a foreground command ends, while wait
        // returns as soon as SIGTERM arrives.
        m_converter =
            m_dir.WriteFile("bin/vemto",
                            "#!/bin/sh\n"
                            "out=''; src=''; prev=''\n"
                            "for a in \"$@\"; do [ \"$prev\" = -i ] && src=\"$a\"; prev=\"$a\"; out=\"$a\"; done\n"
                            "read seconds code < \"$src\"\n"
                            "part=\"$(dirname \"$out\")/.$(basename \"$out\").vemto-$$.part\"\n"
                            "echo partial > \"$part\"\n"
                            "if [ \"$code\" = stubborn ]; then trap '' TERM; else\n"
                            "  trap 'kill $sleeper 2>/dev/null; mv \"$part\" \"$out\"; exit 3' TERM; fi\n"
                            "echo '|Time>>> 1.0'\n"
                            "sleep \"$seconds\" & sleeper=$!\n"
                            "wait $sleeper\n"
                            "echo '|Time>>> 2.0'\n"
                            "if [ \"$code\" = 0 ]; then mv \"$part\" \"$out\"; else\n"
                            "  echo \"|Error>>> failed with $code\" >&2; rm -f \"$part\"; fi\n"
                            "exit \"$code\"\n");
        // owner_all adds the execute bit the queue needs to run the script.
        fs::permissions(m_converter, fs::perms::owner_all);
        m_profilePath = m_dir.WriteFile(
            "p.pf", "[Main]\nName=Test\nFormat=mp4\nExtName=mp4\n[Parameter]\nt=,Full,Full\nss=,00:00:00,00:00:00\n");
        g_pref.SetAppName("Quillmark");
        m_output = m_dir.Path() + "/Movies/Quillmark";
        // The host hands this folder to the queue as the place for outputs; every target below is
        // expected inside it.
        m_host.outputFolder = m_output;
        m_queue.SetConverterPath(m_converter);
        // With no pause between starts, one Tick starts as many waiting jobs as the limit allows,
        // as the tests below expect.
        m_queue.SetStartPause(std::chrono::milliseconds(0));
    }

    /// A job whose stand-in conversion takes `seconds` and ends with `exitCode`.
    MediaItemData* AddJob(const std::string& name, double seconds, int exitCode) {
        return AddJob(name, seconds, std::to_string(exitCode));
    }
    MediaItemData* AddJob(const std::string& name, double seconds, const std::string& exitCode) {
        auto job = std::make_unique<MediaItemData>();
        // The source holds "<seconds> <code>", for example "0.400000 0" for 0.4 s and exit 0,
        // which the script reads with read. The output name is the stem, so "clip3.mov" leads to
        // "clip3.mp4".
        job->sourcePath = m_dir.WriteFile("src/" + name, std::to_string(seconds) + " " + exitCode + "\n");
        job->profile = std::make_unique<CProfileFromFile>(m_profilePath);
        job->profile->SetOutputName(fs::path(name).stem().string());
        // 2 s matches the script's last time line, "|Time>>> 2.0", so a finished job reaches 100.
        job->fileInfo.seconds = 2;
        job->duration = 2;
        m_jobs.push_back(std::move(job));
        m_list.push_back(m_jobs.back().get());
        return m_jobs.back().get();
    }

    /// The hidden files converters left in the output folder.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        std::error_code error;
        // The error_code overload leaves the list empty, instead of throwing, when the output
        // folder does not exist yet.
        for (fs::directory_iterator it(m_output, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".part") names.push_back(it->path().filename().string());
        return names;
    }

    std::vector<int> Statuses() const {
        std::vector<int> statuses;
        for (const MediaItemData* job : m_list) statuses.push_back(job->status);
        return statuses;
    }

    /// Ticks until `done` holds (at most ten seconds).
    template <typename Predicate>
    void TickUntil(Predicate done) {
        // This runs at most 400 rounds of 25 ms, ten seconds in all; a timeout returns quietly,
        // and the checks that follow report it.
        for (int round = 0; round < 400 && !done(); ++round) {
            m_queue.Tick(m_list);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }

    // Members are built in this order: m_home reads m_dir's path and m_queue is built on m_host,
    // so neither may move above what it uses.
    TempDir m_dir;
    ScopedEnv m_home;
    std::string m_converter, m_profilePath, m_output;
    RecordingHost m_host;
    CJobQueue m_queue{m_host};
    std::vector<std::unique_ptr<MediaItemData>> m_jobs;
    JobList m_list;
};

}  // namespace

// Only the states are checked here: no Tick runs, so no converter starts in any case.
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
        // Each case gets fresh jobs, but the one queue object is shared by all the cases.
        m_jobs.clear();
        m_list.clear();
        for (size_t index = 0; index < c.before.size(); ++index)
            AddJob("s" + std::to_string(index) + ".mov", 0, 0)->status = c.before[index];
        // Encode works as a toggle: jobs already waiting count as a run in progress, so in the
        // third case the same call ends that run and sends them back.
        c.operation(m_queue, m_list);
        EXPECT_EQ(Statuses(), c.after) << c.name;
    }
}

TEST_F(JobQueueTest, two_at_a_time_in_list_order_and_the_limit_can_change) {
    for (int index = 0; index < 5; ++index) AddJob("clip" + std::to_string(index) + ".mov", 0.4, 0);
    m_queue.SetMaxProgressNum(2);
    EXPECT_TRUE(m_queue.Encode(m_list));
    m_queue.Tick(m_list);
    // After one tick the first two convert (1) and the rest wait (2): the limit of 2 fills in list
    // order.
    EXPECT_EQ(Statuses(), (std::vector<int>{1, 1, 2, 2, 2}));
    EXPECT_EQ(m_queue.GetRunningCount(), 2);

    m_queue.SetMaxProgressNum(3);  // raised: applies at the next tick
    // Each 0.4 s job is still running at this tick, so the raised limit adds exactly the third.
    m_queue.Tick(m_list);
    EXPECT_EQ(Statuses(), (std::vector<int>{1, 1, 1, 2, 2}));

    // Lowered: the three finish, and no other starts until fewer than one run; then one at a
    // time.
    m_queue.SetMaxProgressNum(1);
    // The lowered limit takes effect at once, although three converters are still running.
    EXPECT_EQ(m_queue.GetEffectiveMaximum(), 1);
    size_t mostAtOnce = 0;
    for (int round = 0; round < 400 && CJobQueue::IsEncoding(m_list, true); ++round) {
        m_queue.Tick(m_list);
        const std::vector<int> now = Statuses();
        // firstThreeRun is true while any of the first three converts. No later job may convert
        // meanwhile, and afterwards at most one at a time may, as tracked in mostAtOnce.
        const bool firstThreeRun = std::count(now.begin(), now.begin() + 3, JOB_CONVERTING) > 0;
        EXPECT_FALSE(firstThreeRun && std::count(now.begin() + 3, now.end(), JOB_CONVERTING) > 0) << round;
        if (!firstThreeRun)
            mostAtOnce = std::max<size_t>(mostAtOnce, std::count(now.begin(), now.end(), JOB_CONVERTING));
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(Statuses(), (std::vector<int>(5, JOB_DONE)));
    EXPECT_EQ(mostAtOnce, 1u);
    EXPECT_EQ(m_host.states.back(), false);
    // The gauge reads 100 because every job converted 2 s of its 2 s.
    EXPECT_EQ(CJobQueue::GaugeValue(m_list), 100) << "2 s converted of every 2 s job";
    EXPECT_EQ(m_list[3]->targetPath, m_output + "/clip3.mp4");
}

TEST_F(JobQueueTest, pause_all_then_resume_really_stops_the_converters) {
    MediaItemData* job = AddJob("long.mov", 1.5, 0);
    m_queue.Encode(m_list);
    m_queue.Tick(m_list);
    ASSERT_EQ(job->status, JOB_CONVERTING);
    // 200 ms lets the converter begin its 1.5 s sleep before the pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    m_queue.Encode(m_list);  // pause all
    EXPECT_EQ(job->status, JOB_PAUSED);
    // Two seconds is longer than the script's sleep, so a converter that kept running would have
    // ended by now; a job still paused with its child alive shows that the process was halted.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    m_queue.Tick(m_list);
    EXPECT_EQ(job->status, JOB_PAUSED) << "a stopped converter does not end";
    EXPECT_TRUE(job->converter->IsChildRunning());
    m_queue.Encode(m_list);  // resume
    // A resumed job passes through JOB_RESUMING and becomes converting at the next Tick.
    EXPECT_EQ(job->status, JOB_RESUMING);
    m_queue.Tick(m_list);
    EXPECT_EQ(job->status, JOB_CONVERTING);
    TickUntil([&] { return job->status != JOB_CONVERTING; });
    EXPECT_EQ(job->status, JOB_DONE);
}

TEST_F(JobQueueTest, failure_keeps_the_users_file_and_a_stop_keeps_a_whole_shorter_one) {
    // With overwrite on, a failing conversion targets the user's existing file; the converter
    // never replaced it, so it must still be there afterwards.
    m_queue.SetOverwrite(true);
    m_dir.WriteFile("Movies/Quillmark/bad.mp4", "precious");
    // Exit code 1 makes the script delete its hidden file instead of renaming it, so bad.mp4 is
    // never touched.
    MediaItemData* failing = AddJob("bad.mov", 0, 1);
    MediaItemData* slow = AddJob("slow.mov", 5, 0);
    m_queue.Encode(m_list);
    // This waits until the failing job has failed while the 5 s job still converts, so the Stop
    // below meets a running converter.
    TickUntil([&] { return failing->status == JOB_FAILED && slow->status == JOB_CONVERTING; });
    EXPECT_EQ(failing->status, JOB_FAILED);
    EXPECT_EQ(failing->targetPath, m_output + "/bad.mp4");
    EXPECT_EQ(Contents(failing->targetPath), "precious");

    m_host.stopAnswer = false;
    EXPECT_FALSE(m_queue.Stop(m_list));
    EXPECT_EQ(slow->status, JOB_CONVERTING) << "No changes nothing";
    m_host.stopAnswer = true;
    EXPECT_TRUE(m_queue.Stop(m_list));
    EXPECT_EQ(slow->status, JOB_STOPPED);
    // The job counts as stopped and no longer running at once, while its converter may still be
    // closing.
    EXPECT_EQ(m_queue.GetRunningCount(), 0);
    TickUntil([&] { return !CJobQueue::HasClosingConverters(m_list); });
    // The script's trap exits with 3, which the queue reports as the killed exit code; the
    // TickUntil above waited for that converter to close.
    EXPECT_EQ(slow->converter->GetExitCode(), ZemRedirect::KILLED_EXIT_CODE) << "the converter's 3 is a stop";
    EXPECT_EQ(slow->status, JOB_STOPPED);
    // On SIGTERM the script renamed its hidden file to the target, so the partly written output
    // keeps the job's name.
    EXPECT_EQ(Contents(slow->targetPath), "partial\n") << "the shorter file keeps its name";
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_TRUE(m_host.finished.empty()) << "a run the user stopped ends without a notice";
}

TEST_F(JobQueueTest, a_converter_that_ignores_the_stop_is_killed_and_its_hidden_file_removed) {
    g_language.Init(qmtest::SourceDir() + "/resources", "English");
    ASSERT_FALSE(g_language.GetString(kText_StoppedOutputLost).empty());
    // After this 300 ms grace, a converter that ignored the stop is killed.
    m_queue.SetStopGrace(std::chrono::milliseconds(300));
    MediaItemData* job = AddJob("stubborn.mov", 5, "stubborn");
    m_queue.Encode(m_list);
    // Converted time above zero means the first time line was read. The script writes its hidden
    // file before that line, so exactly one leftover exists.
    TickUntil([&] { return job->converter && job->converter->GetConvertedTime() > 0; });
    ASSERT_EQ(Leftovers().size(), 1u);
    // The whole list is passed as the selection.
    m_queue.StopSelected(m_list, m_list);
    EXPECT_EQ(job->status, JOB_STOPPED);
    EXPECT_TRUE(CJobQueue::HasClosingConverters(m_list));
    TickUntil([&] { return !CJobQueue::HasClosingConverters(m_list); });
    // One more Tick after closing has finished shows that the lost-output line is not added a
    // second time.
    m_queue.Tick(m_list);
    EXPECT_EQ(job->converter->GetExitCode(), ZemRedirect::KILLED_EXIT_CODE);
    EXPECT_TRUE(job->converter->WasKilledAfterGrace());
    // The killed script could not remove its hidden file, so the queue did; no partial target is
    // kept either.
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_FALSE(fs::exists(job->targetPath));
    // The log says that the part converted was lost, once.
    const std::vector<std::string> lines = job->converter->GetErrorLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "|Error>>> " + g_language.GetString(kText_StoppedOutputLost)), 1);
    EXPECT_EQ(CJobQueue::FailureReason(*job), g_language.GetString(kText_StoppedOutputLost));
}

TEST_F(JobQueueTest, the_run_log_hears_each_start_and_each_end_once_the_converter_is_gone) {
    MediaItemData* done = AddJob("done.mov", 0.2, 0);
    AddJob("bad.mov", 0.2, 1);
    MediaItemData* stopped = AddJob("stopped.mov", 5, 0);
    MediaItemData* gone = AddJob("gone.mov", 0, 0);
    // With a limit of 4, the three jobs whose sources exist all start in the first Tick.
    m_queue.SetMaxProgressNum(4);
    m_queue.Encode(m_list);
    // The source goes after Encode but before the first Tick, so its job fails without ever
    // starting.
    fs::remove(gone->sourcePath);
    m_queue.Tick(m_list);
    // Starts are reported in list order, and the gone job's end, with status -1 (failed), follows
    // within the same Tick.
    EXPECT_EQ(m_host.runs,
              (std::vector<std::string>{"start done.mov", "start bad.mov", "start stopped.mov", "end gone.mov -1"}))
        << "a job whose source went before it started ends without a start";
    ASSERT_EQ(m_host.commandLines.size(), 3u);
    // rfind(…, 0) == 0 tests that the line begins with the converter's path followed by a space.
    EXPECT_EQ(m_host.commandLines[0].rfind(m_converter + " ", 0), 0u) << m_host.commandLines[0];
    EXPECT_NE(m_host.commandLines[0].find(done->sourcePath), std::string::npos);

    // This waits until the 5 s job has written output and the first job has finished, so only one
    // converter is stopped.
    TickUntil([&] { return stopped->converter->GetConvertedTime() > 0 && done->status == JOB_DONE; });
    m_queue.StopSelected(m_list, {stopped});
    m_queue.Tick(m_list);
    EXPECT_EQ(stopped->status, JOB_STOPPED);
    TickUntil([&] { return !CJobQueue::IsEncoding(m_list, false) && !CJobQueue::HasClosingConverters(m_list); });
    m_queue.Tick(m_list);

    // The first three entries are the starts, then the gone job's end; the remaining ends arrive
    // in an order set by timing, so all but that first end are sorted. Here 5 is done, 6 is
    // stopped and -1 is failed.
    std::vector<std::string> ends(m_host.runs.begin() + 3, m_host.runs.end());
    std::sort(ends.begin() + 1, ends.end());
    EXPECT_EQ(ends,
              (std::vector<std::string>{"end gone.mov -1", "end bad.mov -1", "end done.mov 5", "end stopped.mov 6"}));

    // Queued again after its stop: the new run starts after the old one's end.
    m_queue.EncodeSelected({stopped});
    m_queue.Tick(m_list);
    EXPECT_EQ(m_host.runs.back(), "start stopped.mov");
    // Three starts, four ends and the new start make eight, so every end was reported once.
    EXPECT_EQ(m_host.runs.size(), 8u);
}

TEST_F(JobQueueTest, a_limit_lowered_while_idle_holds_for_the_next_run) {
    for (int index = 0; index < 3; ++index) AddJob("clip" + std::to_string(index) + ".mov", 0.3, 0);
    m_queue.SetMaxProgressNum(3);
    // Encode takes the last limit set, 1, although no Tick ever ran with 3.
    m_queue.SetMaxProgressNum(1);  // no tick in between: nothing else applies it
    m_queue.Encode(m_list);
    m_queue.Tick(m_list);
    EXPECT_EQ(Statuses(), (std::vector<int>{JOB_CONVERTING, JOB_WAITING, JOB_WAITING}));
    // Stop ends the run that Encode began while one converter is still running.
    m_queue.Stop(m_list);
}

TEST_F(JobQueueTest, a_job_held_by_its_host_waits_while_the_next_one_starts) {
    m_queue.SetMaxProgressNum(1);
    MediaItemData* edited = AddJob("edited.mov", 0, 0);
    MediaItemData* next = AddJob("next.mov", 0, 0);
    m_host.held = edited;
    m_queue.Encode(m_list);
    // The held job stays waiting while the job behind it starts despite the limit of 1, so a held
    // job does not occupy a slot.
    TickUntil([&] { return next->status == JOB_DONE; });
    EXPECT_EQ(edited->status, JOB_WAITING) << "its settings are being typed";
    // ConverterStarting is called only for jobs that the host lets start.
    EXPECT_EQ(m_host.starting, (std::vector<const MediaItemData*>{next})) << "told before it started";
    m_host.held = nullptr;
    TickUntil([&] { return edited->status == JOB_DONE; });
    EXPECT_EQ(edited->status, JOB_DONE);
}

TEST_F(JobQueueTest, a_waiting_job_whose_source_is_gone_fails_and_the_run_ends) {
    m_queue.SetMaxProgressNum(1);
    MediaItemData* first = AddJob("first.mov", 0.3, 0);
    MediaItemData* gone = AddJob("gone.mov", 0, 0);
    MediaItemData* last = AddJob("last.mov", 0, 0);
    m_queue.Encode(m_list);
    m_queue.Tick(m_list);
    ASSERT_EQ(Statuses(), (std::vector<int>{JOB_CONVERTING, JOB_WAITING, JOB_WAITING}));
    // The source is removed while its job waits behind the running first one.
    fs::remove(gone->sourcePath);
    TickUntil([&] { return !CJobQueue::IsEncoding(m_list, true); });
    EXPECT_EQ(Statuses(), (std::vector<int>{JOB_DONE, JOB_FAILED, JOB_DONE}));
    // The failed job never ran a converter, yet it gets a converter object whose last error line
    // says that its source was removed.
    ASSERT_TRUE(gone->converter);
    const std::vector<std::string> lines = gone->converter->GetErrorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("was removed"), std::string::npos);
    EXPECT_EQ(m_host.states.back(), false) << "the run is reported over";
    // The run is reported once: two converted and one failed.
    EXPECT_EQ(m_host.finished, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(first->status, JOB_DONE);
    EXPECT_EQ(last->status, JOB_DONE);
}

TEST_F(JobQueueTest, a_vanished_source_fails_its_job) {
    MediaItemData* job = AddJob("gone.mov", 5, 0);
    m_queue.Encode(m_list);
    m_queue.Tick(m_list);
    ASSERT_EQ(job->status, JOB_CONVERTING);
    fs::remove(job->sourcePath);
    // One Tick after the source goes is enough to fail the running job.
    m_queue.Tick(m_list);
    EXPECT_EQ(job->status, JOB_FAILED);
    // The next Tick, once the child is gone, removes the hidden file the converter left.
    TickUntil([&] { return !job->converter->IsChildRunning(); });
    m_queue.Tick(m_list);
    EXPECT_FALSE(fs::exists(job->targetPath));
    EXPECT_TRUE(Leftovers().empty()) << "the killed converter's hidden file is removed";
    const std::vector<std::string> lines = job->converter->GetErrorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("was removed"), std::string::npos);
}

TEST_F(JobQueueTest, finished_jobs_are_converted_again_only_when_the_user_agrees_and_cancel_starts_nothing) {
    using Answer = CJobQueueHost::RedoAnswer;
    // Each case gives the answer to the redo question, whether EncodeSelected is used instead of
    // Encode, the expected states of the finished and the new job, and the call's result. No keeps
    // the finished job done but queues the new one; Yes queues both; Cancel queues nothing and
    // returns false.
    const struct {
        Answer answer;
        bool selectedOnly;
        int done, fresh;
        bool active;
    } cases[] = {
        {Answer::No, false, JOB_DONE, JOB_WAITING, true},    {Answer::Yes, false, JOB_WAITING, JOB_WAITING, true},
        {Answer::Cancel, false, JOB_DONE, JOB_READY, false}, {Answer::No, true, JOB_DONE, JOB_WAITING, true},
        {Answer::Cancel, true, JOB_DONE, JOB_READY, false},
    };
    for (const auto& c : cases) {
        m_jobs.clear();
        m_list.clear();
        m_host.states.clear();
        MediaItemData* done = AddJob("done.mov", 0, 0);
        MediaItemData* fresh = AddJob("fresh.mov", 0, 0);
        done->status = JOB_DONE;
        m_host.redoAnswer = c.answer;
        m_host.questions = 0;
        const bool active = c.selectedOnly ? m_queue.EncodeSelected(m_list) : m_queue.Encode(m_list);
        // One finished job in the list means exactly one question per call.
        EXPECT_EQ(m_host.questions, 1);
        EXPECT_EQ(done->status, c.done) << static_cast<int>(c.answer) << c.selectedOnly;
        EXPECT_EQ(fresh->status, c.fresh) << static_cast<int>(c.answer) << c.selectedOnly;
        EXPECT_EQ(active, c.active);
        if (!c.active) {
            EXPECT_TRUE(m_host.states.empty()) << "a cancelled Encode reports nothing";
        }
        // Stop ends any run that was begun, so the next case starts idle.
        m_queue.Stop(m_list);
    }
}

TEST_F(JobQueueTest, a_jobs_length_runs_from_its_start_to_its_end_or_for_its_duration) {
    MediaItemData* job = AddJob("clip.mov", 0, 0);
    job->fileInfo.seconds = 40;
    job->fileInfo.microseconds = 500000;
    job->duration = 40;
    // The length is the clip's 40.5 s less the start, capped by "t" when "t" is a number; "Full"
    // and "0" leave it uncapped. For example, a start of 30 with t=20 gives 40.5 − 30 = 10.5,
    // which is below 20, so 10.5; a start of 90 is past the end and gives 0.
    const struct {
        const char *start, *duration;
        double length;
    } cases[] = {
        {"00:00:00", "Full", 40.5}, {"00:00:10", "Full", 30.5}, {"00:00:10", "20", 20},
        {"00:00:30", "20", 10.5},   {"00:01:30", "Full", 0},    {"00:00:00", "0", 40.5},
    };
    for (const auto& c : cases) {
        job->profile->SetVal("ss", c.start);
        job->profile->SetVal("t", c.duration);
        EXPECT_NEAR(CJobQueue::JobLength(*job), c.length, 0.001) << c.start << " " << c.duration;
    }
    // The row's percentage is of that length: a job trimmed at its start reaches 100 too.
    job->profile->SetVal("ss", "00:00:10");
    job->profile->SetVal("t", "Full");
    // A converter object is made and fed time lines directly, with no process.
    job->converter = std::make_unique<ZemRedir>();
    job->status = JOB_CONVERTING;
    // Time lines count from the job's start: 15.25 of the 30.5 s left after a 10 s start is 50 %.
    job->converter->OnChildStdOutWrite("|Time>>> 15.25");
    EXPECT_EQ(CJobQueue::Percentage(*job), 50);
    job->converter->OnChildStdOutWrite("|Time>>> 30.5");
    EXPECT_EQ(CJobQueue::Percentage(*job), 100);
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
    // Taken names get "-1", "-2" and so on. A file in the folder blocks a name only without
    // overwrite. Another job's target blocks it when that job is converting or finished, even with
    // overwrite, while a failed job's target does not.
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
        // The output folder is emptied, so each case sees only its own files.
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
    // "clip.mov" in the source's folder is the source itself, so the name moves on to "clip-1.mov"
    // even with overwrite on.
    EXPECT_EQ(m_queue.FreeOutputName(m_list, *job, folder, "clip", "mov"), folder + "/clip-1.mov");
}

TEST(JobQueueLimit, a_stored_number_of_conversions_is_held_to_what_the_dialog_offers) {
    const std::pair<const char*, int> cases[] = {
        {"2", 2}, {"10", 10}, {"11", 10}, {"99999999999", 10}, {"99999999999999999999999", 10},
        {"0", 1}, {"-5", 1},  {"", 1},    {"many", 1},         {"3 at once", 3},
    };
    // The result is held to the range 1 through 10. Numbers past 10, including ones too long for
    // any integer type, give 10; zero, negative, empty and non-numeric text give 1; leading digits
    // are read, so "3 at once" gives 3.
    for (const auto& [text, count] : cases) EXPECT_EQ(CJobQueue::ProgressNumFromText(text), count) << text;
}
