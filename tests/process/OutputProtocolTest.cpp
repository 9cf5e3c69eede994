/*
 * Checks how ZemRedir sorts output lines into converted time, status texts, log lines and kept
 * error lines. It calls the stdout and stderr hooks directly, with no child process, while
 * recording sinks are attached. The replay test detaches the sinks while output goes on, attaches
 * new ones and calls PrintLog. OnChildStarted is then shown to clear every result from the earlier
 * run.
 */
#include "process/ZemRedir.h"
#include "tests/process/Recorders.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Pipe { Out, Err };

// One hook call; its text may hold several lines split at CR or CRLF.
struct Chunk {
    Pipe pipe;
    std::string text;
};

struct ProtocolCase {
    std::string name;
    std::vector<Chunk> chunks;
    // The last time line wins: "|Time>>> 5" followed by "|Time>>> soon" gives 0.
    double convertedTime;
    std::vector<std::string> statusTexts;  // as posted to the status sink, in order
    std::vector<std::string> logLines;     // as added to the log sink, in order
    // Expected size of GetErrorLines; it counts stderr lines whose text is too long or empty to be
    // logged.
    size_t keptErrorLines;
};

void PrintTo(const ProtocolCase& sample, std::ostream* out) { *out << sample.name; }

// Repeat("é", 500) is 1000 bytes but 500 characters, which shows that length limits count
// characters.
std::string Repeat(const std::string& text, size_t count) {
    std::string result;
    for (size_t i = 0; i < count; ++i) result += text;
    return result;
}

// Built in a function because the last case is generated in a loop.
std::vector<ProtocolCase> ProtocolCases() {
    // clang-format off
    std::vector<ProtocolCase> cases = {
        {"time_line_sets_converted_time", {{Pipe::Out, "|Time>>> 12.48"}}, 12.48, {}, {}, 0},
        {"time_line_reads_the_leading_number", {{Pipe::Out, "|Time>>>   7.25s done"}}, 7.25, {}, {}, 0},
        {"time_line_without_number_gives_zero",
         {{Pipe::Out, "|Time>>> 5"}, {Pipe::Out, "|Time>>> soon"}}, 0, {}, {}, 0},
        {"time_prefix_counts_only_at_the_start_and_in_its_case",
         {{Pipe::Out, " |Time>>> 3"}, {Pipe::Out, "|time>>> 4"}}, 0, {" |Time>>> 3", "|time>>> 4"}, {}, 0},
        {"other_stdout_line_is_status_text", {{Pipe::Out, "frame=  250 fps= 25"}}, 0,
         {"frame=  250 fps= 25"}, {}, 0},
        {"error_prefix_is_removed", {{Pipe::Err, "|Error>>> cannot open input"}}, 0, {},
         {"cannot open input\n"}, 1},
        {"warning_prefix_is_removed", {{Pipe::Err, "|Warning>>> deprecated option"}}, 0, {},
         {"deprecated option\n"}, 1},
        {"unprefixed_stderr_is_logged_unchanged", {{Pipe::Err, " |Error>>> plain text"}}, 0, {},
         {" |Error>>> plain text\n"}, 1},
        {"cr_and_crlf_split_lines", {{Pipe::Out, "a\rb\r\nc"}, {Pipe::Err, "x\ry\r\nz"}}, 0,
         {"a", "b", "c"}, {"x\n", "y\n", "z\n"}, 3},
        {"status_text_of_1_to_500_characters",
         {{Pipe::Out, std::string(500, 's')}, {Pipe::Out, std::string(501, 't')}, {Pipe::Out, ""}}, 0,
         {std::string(500, 's')}, {}, 0},
        {"length_counts_characters_not_bytes", {{Pipe::Out, Repeat("é", 500)}}, 0, {Repeat("é", 500)}, {}, 0},
        {"log_text_of_1_to_500_characters_but_every_line_kept",
         {{Pipe::Err, g_sError + std::string(500, 'e')},
          {Pipe::Err, g_sWarning + std::string(501, 'w')},
          {Pipe::Err, g_sError}},
         0, {}, {std::string(500, 'e') + "\n"}, 3},
    };
    // clang-format on

    ProtocolCase many{"error_lines_stop_at_200", {}, 0, {}, {}, ZemRedir::MAX_ERROR_LINES};
    // 205 error lines: only the first 200 are logged and only MAX_ERROR_LINES of them are kept.
    for (int i = 0; i < 205; ++i) {
        many.chunks.push_back({Pipe::Err, "|Error>>> e" + std::to_string(i)});
        if (i < 200) many.logLines.push_back("e" + std::to_string(i) + "\n");
    }
    cases.push_back(many);
    return cases;
}

class ProcessOutputProtocol : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(ProcessOutputProtocol, output_lines_become_time_status_and_log) {
    const ProtocolCase& sample = GetParam();
    qmtest::RecordingLog log;
    qmtest::RecordingStatus status;
    ZemRedir redir;
    redir.SetLogWnd(&log);
    redir.SetStatusWnd(&status);
    // Chunks go to the hooks in table order, on the test thread.
    for (const Chunk& chunk : sample.chunks) {
        if (chunk.pipe == Pipe::Out)
            redir.OnChildStdOutWrite(chunk.text);
        else
            redir.OnChildStdErrWrite(chunk.text);
    }
    EXPECT_DOUBLE_EQ(redir.GetConvertedTime(), sample.convertedTime);
    EXPECT_EQ(status.Texts(), sample.statusTexts);
    EXPECT_EQ(log.Lines(), sample.logLines);
    EXPECT_EQ(redir.GetErrorLines().size(), sample.keptErrorLines);
}

INSTANTIATE_TEST_SUITE_P(Table, ProcessOutputProtocol, ::testing::ValuesIn(ProtocolCases()),
                         [](const ::testing::TestParamInfo<ProtocolCase>& row) { return row.param.name; });

TEST(ProcessOutputReplay, selecting_the_job_again_replays_its_log_and_status) {
    ZemRedir redir;
    qmtest::RecordingLog firstLog;
    qmtest::RecordingStatus firstStatus;
    redir.SetLogWnd(&firstLog);
    redir.SetStatusWnd(&firstStatus);
    // Starting a run clears the log once and posts an empty status text, which is why firstStatus
    // begins with "".
    redir.OnChildStarted("/b/vemto -i x");
    EXPECT_EQ(firstLog.Clears(), 1);
    redir.OnChildStdErrWrite("|Error>>> one");
    redir.OnChildStdOutWrite("status 1");

    // Another job is selected; this one goes on writing.
    redir.SetLogWnd(nullptr);
    redir.SetStatusWnd(nullptr);
    // While no sinks are attached, the lines and the time are still stored for a later replay.
    redir.OnChildStdErrWrite("|Warning>>> two");
    redir.OnChildStdOutWrite("status 2");
    redir.OnChildStdOutWrite("|Time>>> 3");
    EXPECT_EQ(firstLog.Lines(), std::vector<std::string>{"one\n"});
    EXPECT_EQ(firstStatus.Texts(), (std::vector<std::string>{"", "status 1"}));

    // This job is selected again.
    qmtest::RecordingLog secondLog;
    qmtest::RecordingStatus secondStatus;
    redir.SetLogWnd(&secondLog);
    redir.SetStatusWnd(&secondStatus);
    // PrintLog replays every stored log line but only the latest status text.
    redir.PrintLog();
    EXPECT_EQ(secondLog.Lines(), (std::vector<std::string>{"one\n", "two\n"}));
    EXPECT_EQ(secondStatus.Texts(), std::vector<std::string>{"status 2"});
    EXPECT_DOUBLE_EQ(redir.GetConvertedTime(), 3);

    // A new run starts from nothing.
    redir.OnChildStarted("/b/vemto -i x");
    EXPECT_TRUE(secondLog.Lines().empty());
    EXPECT_EQ(secondStatus.Texts().back(), "");
    EXPECT_DOUBLE_EQ(redir.GetConvertedTime(), 0);
    EXPECT_TRUE(redir.GetErrorLines().empty());
    EXPECT_EQ(redir.GetLastStatusLine(), "");
}

}  // namespace
