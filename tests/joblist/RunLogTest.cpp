// The run log: the lines of each job's record and the kept file in the settings folder.
#include "joblist/MediaItemData.h"
#include "joblist/RunLog.h"
#include "joblist/RunRecord.h"
#include "lang/ZemLanguage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

/// English texts and times written in UTC.
class RunLogTest : public ::testing::Test {
protected:
    // TZ is set to UTC and tzset is called so that the time functions format kTime in UTC. The
    // English texts supply labels such as "Done" and "Failed".
    RunLogTest() : m_zone("TZ", "UTC") {
        ::tzset();
        g_language.Init(qmtest::SourceDir() + "/resources", "English");
    }
    ~RunLogTest() override { ::tzset(); }

    /// 2026-12-16 03:45:12 UTC.
    static constexpr std::time_t kTime = 1797392712;

    ScopedEnv m_zone;
    TempDir m_dir;
};

// The whole file as bytes. A missing file gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// What bash makes of the words of `arguments`, each in brackets.
std::string WordsAsBashSeesThem(const TempDir& dir, const std::string& arguments) {
    // The arguments are pasted unquoted after printf '[%s]', so bash splits and unquotes them and
    // prints each word in brackets: a 'b c' gives [a][b c]. If popen fails, the result is "?".
    const std::string script = dir.WriteFile("words.sh", "printf '[%s]' " + arguments);
    FILE* pipe = ::popen(("bash '" + script + "'").c_str(), "r");
    if (!pipe) return "?";
    std::string words;
    char buffer[256];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) words.append(buffer, count);
    ::pclose(pipe);
    return words;
}

}  // namespace

TEST_F(RunLogTest, end_lines_tell_the_outcome_output_and_speed) {
    struct Case {
        const char* name;
        JobRunEnd end;
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {"done",
         {kTime, JobOutcome::Done, "first clip.mp4", "", "first clip.m4v", 12345678, 24, 10},
         "[2026-12-16 03:45:12] Done: first clip.mp4, output: first clip.m4v (12.3 MB), 2.4× real time\n"},
        {"failed with the converter's reason, no output",
         {kTime, JobOutcome::Failed, "broken.avi", "Invalid data found when processing input", "", 0, 0, 0.5},
         "[2026-12-16 03:45:12] Failed: broken.avi: Invalid data found when processing input\n"},
        {"failed without a reason",
         {kTime, JobOutcome::Failed, "broken.avi", "", "", 0, 0, 0},
         "[2026-12-16 03:45:12] Failed: broken.avi\n"},
        {"stopped keeps its shorter output",
         {kTime, JobOutcome::Stopped, "long.mov", "", "long.m4v", 999, 3, 60},
         "[2026-12-16 03:45:12] Stopped: long.mov, output: long.m4v (999 B), 0.05× real time\n"},
        {"killed",
         {kTime, JobOutcome::Killed, "long.mov", "", "", 0, 30, 10},
         "[2026-12-16 03:45:12] Killed: long.mov (it did not stop in time), 3.0× real time\n"},
        {"a line break in a name or reason stays on the line",
         {kTime, JobOutcome::Failed, "two\nlines.mp4", "bad\rthing", "", 0, 0, 0},
         "[2026-12-16 03:45:12] Failed: two lines.mp4: bad thing\n"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(RunRecord::EndLine(c.end), c.line) << c.name;
}

TEST_F(RunLogTest, sizes_and_speeds_read_at_a_glance) {
    const std::pair<int64_t, const char*> sizes[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.0 kB"},
        {12345678, "12.3 MB"},
        {999940000, "999.9 MB"},
        {999950000, "1.0 GB"},
        {5300000000, "5.3 GB"},
    };
    // Decimal units with one decimal place. 999950000 bytes would round to 1000.0 MB, so it shows
    // as 1.0 GB, while 999940000 stays 999.9 MB.
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(RunRecord::SizeText(bytes), text) << bytes;

    struct Speed {
        double media, active;
        const char* text;
    };
    // 24/10 gives 2.4, 1/20 gives 0.05 and 500/2 gives 250. No media time, and 10 over 0.01, both
    // give empty text.
    const Speed speeds[] = {
        {24, 10, "2.4"}, {1, 20, "0.05"}, {500, 2, "250"}, {0, 10, ""}, {10, 0.01, ""},
    };
    for (const Speed& s : speeds)
        EXPECT_EQ(RunRecord::SpeedText(s.media, s.active), s.text) << s.media << "/" << s.active;
}

TEST_F(RunLogTest, start_record_holds_the_command_a_shell_runs_with_the_same_words) {
    const std::string record = RunRecord::StartLines(
        kTime, "/home/ann/it's a \"clip\".mp4",
        "/opt/my apps/vemto -y -i \"/home/ann/it's a \\\"clip\\\".mp4\" -f mp4 '/out/Ünïcode \\\\ back$HOME\n.m4v'");
    const size_t lineEnd = record.find('\n');
    EXPECT_EQ(record.substr(0, lineEnd), "[2026-12-16 03:45:12] Started: /home/ann/it's a \"clip\".mp4");
    ASSERT_EQ(record.substr(lineEnd + 1, 2), "  ");
    // The command is the text between the two-space indent and the final newline: it starts after
    // the indent and leaves out the last character.
    const std::string command = record.substr(lineEnd + 3, record.size() - lineEnd - 4);
    EXPECT_EQ(record.back(), '\n');
    // The newline in the output name must be written in a form that keeps the record on one line,
    // yet bash still reads it back as a line break.
    EXPECT_EQ(command.find('\n'), std::string::npos) << "one line: " << command;
    const std::string executable = "'/opt/my apps/vemto' ";
    // The executable path holds a blank, so it must be the first word, in single quotes.
    ASSERT_EQ(command.rfind(executable, 0), 0u) << command;
    // The rest must split into the same words as the command given, with quotes, a double
    // backslash, $HOME and the newline intact, and with $HOME not expanded.
    EXPECT_EQ(WordsAsBashSeesThem(m_dir, command.substr(executable.size())),
              "[-y][-i][/home/ann/it's a \"clip\".mp4][-f][mp4][/out/Ünïcode \\ back$HOME\n.m4v]");
}

TEST_F(RunLogTest, a_run_ends_as_its_job_and_reports_only_its_own_output) {
    // One 2500-byte target file exists for every case, so whether it counts as output depends only
    // on the job's status.
    const std::string target = m_dir.WriteFile("out/clip.m4v", std::string(2500, 'x'));
    struct Case {
        int status;
        JobOutcome outcome;
        bool output;
    };
    const Case cases[] = {
        {JOB_DONE, JobOutcome::Done, true},
        // The converter renames its file only on success: a file under the name is not this run's.
        {JOB_FAILED, JobOutcome::Failed, false},
        {JOB_STOPPED, JobOutcome::Stopped, true},
        {JOB_WAITING, JobOutcome::Stopped, true},  // queued again after a stop
    };
    for (const Case& c : cases) {
        MediaItemData job;
        job.sourcePath = "/home/ann/clip.mp4";
        job.targetPath = target;
        job.status = c.status;
        job.converter = std::make_unique<ZemRedir>();
        // Of the two converter messages, only the Error text becomes the reason, and only when the
        // job failed.
        job.converter->OnChildStdErrWrite("|Warning>>> odd timestamps");
        job.converter->OnChildStdErrWrite("|Error>>> Could not write the output");
        const JobRunEnd end = RunRecord::EndOf(job, kTime, std::chrono::steady_clock::now());
        EXPECT_EQ(end.outcome, c.outcome) << c.status;
        EXPECT_EQ(end.sourceName, "clip.mp4");
        EXPECT_EQ(end.outputName, c.output ? "clip.m4v" : "") << c.status;
        EXPECT_EQ(end.outputBytes, c.output ? 2500 : 0) << c.status;
        EXPECT_EQ(end.reason, c.outcome == JobOutcome::Failed ? "Could not write the output" : "") << c.status;
        EXPECT_EQ(end.activeSeconds, 0) << "a converter that never started gives no speed";
    }
}

TEST_F(RunLogTest, kept_file_is_read_back_and_grows_by_each_record) {
    const std::string path = m_dir.Path() + "/settings/run.log";
    {
        CRunLog log;
        log.Keep(path);
        EXPECT_EQ(log.GetText(), "");
        log.Append("[a] Started: one\n  vemto one\n");
        log.Append("[b] Done: one\n");
    }
    EXPECT_EQ(Contents(path), "[a] Started: one\n  vemto one\n[b] Done: one\n");

    // A log cut off in a line (the application ended while writing) goes on on a line of its own.
    std::ofstream(path, std::ios::app) << "[c] Sta";
    CRunLog next;
    next.Keep(path);
    EXPECT_EQ(next.GetText(), "[a] Started: one\n  vemto one\n[b] Done: one\n[c] Sta\n");
    // Append must raise the change count, so a caller can see that the text changed.
    const unsigned long changes = next.GetChangeCount();
    next.Append("[d] Started: two\n");
    EXPECT_GT(next.GetChangeCount(), changes);
    EXPECT_EQ(Contents(path), next.GetText());
}

TEST_F(RunLogTest, over_its_bound_the_log_keeps_its_newest_whole_lines) {
    const std::pair<const char*, const char*> texts[] = {
        {"0123\n5678\n", "0123\n5678\n"},  // within the bound: whole
        {"aaaa\nbbbb\ncccc\n", "cccc\n"},  // newest lines within half the bound
        {"aaaaaaaaaa\nbb\nc\n", "bb\nc\n"},
        {"aaaaaaaaaaaaaaaa\n", ""},  // one line longer than half: gone
    };
    // Traced with a bound of 10: "aaaa\nbbbb\ncccc\n" is 15 bytes, and only the newest whole lines
    // that fit in half the bound, "cccc\n" at 5 bytes, remain. "aaaaaaaaaa\nbb\nc\n" keeps
    // "bb\nc\n", and a single 17-byte line keeps nothing.
    for (const auto& [text, kept] : texts) EXPECT_EQ(CRunLog::Newest(text, 10), kept) << text;

    // The kept file, past its bound: what is left starts and ends at line ends and holds the
    // newest lines in order.
    const std::string path = m_dir.Path() + "/run.log";
    std::string lines;
    // Numbered lines are added until the text is just past MAX_BYTES, so the kept file starts out
    // over its bound.
    for (int number = 0; lines.size() <= CRunLog::MAX_BYTES; ++number)
        lines += "[2026-12-16] Done: clip " + std::to_string(number) + ".mp4, output: clip.m4v (1.0 MB)\n";
    m_dir.WriteFile("run.log", lines);
    CRunLog log;
    log.Keep(path);
    EXPECT_LE(log.GetText().size(), CRunLog::MAX_BYTES);
    log.Append("[2026-12-17] Started: last.mp4\n");
    const std::string kept = Contents(path);
    // After the append, the file is cut to at most half the bound and to no less than 200 bytes
    // under it.
    EXPECT_LE(kept.size(), CRunLog::MAX_BYTES / 2);
    EXPECT_GT(kept.size(), CRunLog::MAX_BYTES / 2 - 200);
    EXPECT_EQ(kept.rfind("[2026-12-16] Done: clip ", 0), 0u) << kept.substr(0, 80);
    // The 31 bytes are the appended line. What comes before it must appear right after a newline
    // in the original text, which proves that the cut falls at a line start and keeps the lines in
    // order.
    EXPECT_NE(lines.find("\n" + kept.substr(0, kept.size() - 31)), std::string::npos) << "whole lines, in order";
    EXPECT_EQ(kept.substr(kept.size() - 31), "[2026-12-17] Started: last.mp4\n");
    EXPECT_LE(log.GetText().size(), CRunLog::MAX_BYTES);
    EXPECT_EQ(log.GetText().substr(log.GetText().size() - kept.size()), kept);
    // No file ending in .tmp is left beside the log after the cut.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(RunLogTest, a_log_that_cannot_be_written_still_keeps_its_text) {
    const std::string folder = m_dir.Path() + "/run.log";
    // Writing to this path must fail. Append still keeps the text in memory and leaves the folder
    // where it is.
    fs::create_directories(folder);  // a folder where the file should be
    CRunLog log;
    log.Keep(folder);
    log.Append("[a] Done: one\n");
    EXPECT_EQ(log.GetText(), "[a] Done: one\n");
    EXPECT_TRUE(fs::is_directory(folder));
}
