/*
 * Runs ZemRedirect and ZemRedir against a real helper program that is started through a link in a
 * folder whose name has a blank and a non-ASCII letter. RecordingRedirect collects every output
 * line and end report from the launcher's threads. The tests poll with a bounded WaitUntil, then
 * check exit codes, line order, reaping, open descriptors and process states, the last two read
 * from /proc. The cases cover failed starts, stops and outside kills, megabytes of output, very
 * long lines, grandchildren, pause and resume, the stop grace, twenty parallel children,
 * descriptor inheritance and sinks swapped during a run.
 */
#include "process/ZemRedir.h"
#include "process/ZemRedirect.h"
#include "tests/process/Recorders.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qmtest::RecordingRedirect;

namespace {

/// Every wait is bounded by this; a sound run needs a small part of it.
constexpr auto kPatience = 60s;

// Polls every 2 ms until the predicate holds; it returns false once kPatience has passed, so
// callers wrap it in ASSERT or EXPECT.
template <typename Predicate>
bool WaitUntil(Predicate done) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

/// True when `pid` is no child of this process any more (in particular no zombie).
bool Reaped(long pid) {
    int status = 0;
    // A live child gives 0 here, so only ECHILD shows that the pid is no longer a child of this
    // process.
    return ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == -1 && errno == ECHILD;
}

// The count includes the descriptor the iterator itself opens on /proc/self/fd; it appears in
// every count, so comparing two counts cancels it.
size_t OpenDescriptorCount() {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

/// The scheduling state letter of /proc/PID/stat ('T' when stopped), or 0.
char ProcessState(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks or ')', so the state is found two characters
    // after the last ')'. In "123 (vemto) T 1" the ')' is at index 10 and the state 'T' at 12. An
    // unreadable file gives an empty string and so 0.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

std::string DescriptorTarget(long pid, int fd) {
    std::error_code error;
    // The error_code overload returns an empty path for a process that has gone, instead of
    // throwing.
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error).string();
}

std::string NumberedLine(const char* pipe, long number) {
    char text[32];
    // Rebuilds a helper line without its line end, e.g. ("out", 42) gives "out 0000042 " followed
    // by 40 dots.
    std::snprintf(text, sizeof text, "%s %07ld ", pipe, number);
    return text + std::string(40, '.');
}

/// Children are started through a link named "vemto" in a folder whose name has a blank and a
/// non-ASCII letter, as a bundle path may.
class ProcessChild : public ::testing::Test {
protected:
    // m_temp is declared before m_bin, so it is built first; m_bin's initializer needs its path.
    ProcessChild() : m_bin(m_temp.Path() + "/bin ä x") {
        fs::create_directories(m_bin);
        fs::create_symlink(qmtest::ProcessTestChild(), m_bin + "/vemto");
    }

    // The executable path stays unquoted despite its blanks, as in the splitter's bundle-path row.
    std::string CommandLine(const std::string& arguments) const { return m_bin + "/vemto " + arguments; }

    qmtest::TempDir m_temp;
    const std::string m_bin;
};

// Missing names a file in a folder that does not exist; NotExecutable is a written script the
// table expects to fail with EACCES; Empty gives an empty command line.
enum class Program { Converter, Missing, NotExecutable, Empty };
enum class Action { None, StopByApplication, KillFromOutside };

struct OutcomeCase {
    const char* name;
    Program program;
    const char* arguments;
    Action action;
    // Expected GetExitCode result: 128 plus the signal number for a signal death, or one of
    // ZemRedirect's constants.
    int exitCode;
    int startError;  // the reason named in the log line when the start fails, else 0
    std::vector<std::string> out;
    std::vector<std::string> err;
    bool moreOutput;  // the child goes on writing after `out` until it is stopped
    int endReports;   // calls of OnChildTerminate
};

void PrintTo(const OutcomeCase& sample, std::ostream* out) { *out << sample.name; }

// clang-format off
const OutcomeCase kOutcomes[] = {
    {"exit_zero_is_success", Program::Converter, "exit 0", Action::None, 0, 0,
     {"|Time>>> 12.5", "last out"}, {"|Error>>> last err"}, false, 1},
    {"exit_three_is_failure", Program::Converter, "exit 3", Action::None, 3, 0,
     {"|Time>>> 12.5", "last out"}, {"|Error>>> last err"}, false, 1},
    {"crash_by_signal_is_failure", Program::Converter, "crash", Action::None, 128 + SIGSEGV, 0,
     {"before crash"}, {}, false, 1},
    {"stop_by_application_gives_65535", Program::Converter, "run", Action::StopByApplication,
     ZemRedirect::KILLED_EXIT_CODE, 0, {"ready"}, {}, true, 1},
    {"kill_by_someone_else_is_failure", Program::Converter, "run", Action::KillFromOutside,
     128 + SIGKILL, 0, {"ready"}, {}, true, 1},
    {"missing_converter_fails_at_once", Program::Missing, "-i x", Action::None,
     ZemRedirect::CANNOT_START_EXIT_CODE, ENOENT, {}, {}, false, 1},
    {"converter_not_executable_fails_at_once", Program::NotExecutable, "-i x", Action::None,
     ZemRedirect::CANNOT_RUN_EXIT_CODE, EACCES, {}, {}, false, 1},
    {"empty_command_line_fails_at_once", Program::Empty, "", Action::None,
     ZemRedirect::CANNOT_START_EXIT_CODE, EINVAL, {}, {}, false, 1},
};
// clang-format on

class ProcessChildOutcome : public ProcessChild, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ProcessChildOutcome, child_end_gives_its_exit_code_after_its_last_lines) {
    const OutcomeCase& sample = GetParam();
    std::string converter;
    switch (sample.program) {
    case Program::Converter: converter = m_bin + "/vemto"; break;
    case Program::Missing: converter = m_temp.Path() + "/no such folder/vemto"; break;
    case Program::NotExecutable: converter = m_temp.WriteFile("plain/vemto", "#!/bin/sh\n"); break;
    case Program::Empty: break;
    }
    // Empty gives "" rather than a lone blank.
    const std::string commandLine = converter.empty() ? "" : converter + " " + sample.arguments;

    RecordingRedirect redirect;
    // The result is 1 when a child runs and 0 when the start fails.
    const int started = redirect.StartChildProcess(commandLine, "ppc");
    std::vector<std::string> expectedErr = sample.err;
    // A failed start leaves no child to wait for or pause, and its only stderr line is the log
    // line built from the errno text, e.g. ENOENT gives "Cannot start \"<path>\": No such file or
    // directory".
    if (sample.startError) {
        EXPECT_EQ(started, 0);
        EXPECT_FALSE(redirect.IsChildRunning());
        EXPECT_FALSE(redirect.SuspendChildProcess());
        expectedErr = {"Cannot start \"" + converter + "\": " + std::generic_category().message(sample.startError)};
    } else {
        ASSERT_EQ(started, 1);
        const long pid = redirect.GetProcessId();
        ASSERT_GT(pid, 0);
        if (sample.action != Action::None) {
            // The signal must reach the child once it is in its tick loop, not while it is still
            // starting.
            ASSERT_TRUE(WaitUntil([&] { return redirect.HasOutLine("ready"); }));
        }
        if (sample.action == Action::StopByApplication) {
            redirect.TerminateChildProcess();
            // TerminateChildProcess is expected to return only once the child counts as ended.
            EXPECT_FALSE(redirect.IsChildRunning());
        }
        // The kill bypasses the launcher, so the table expects 128 + SIGKILL rather than
        // KILLED_EXIT_CODE.
        if (sample.action == Action::KillFromOutside) ::kill(static_cast<pid_t>(pid), SIGKILL);
        ASSERT_TRUE(WaitUntil([&] { return !redirect.IsChildRunning(); }));
        // The launcher itself must reap the child, leaving no zombie.
        EXPECT_TRUE(WaitUntil([&] { return Reaped(pid); }));
    }

    EXPECT_EQ(redirect.GetExitCode(), sample.exitCode);
    EXPECT_EQ(redirect.EndReports(), sample.endReports);
    // Every line has to be recorded before the child counts as ended.
    EXPECT_FALSE(redirect.LineAfterEnd());
    const std::vector<std::string> out = redirect.Out();
    // A running child keeps writing ticks until it stops, so only the leading lines are compared.
    if (sample.moreOutput) {
        ASSERT_GE(out.size(), sample.out.size());
        EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + sample.out.size()), sample.out);
    } else {
        EXPECT_EQ(out, sample.out);
    }
    EXPECT_EQ(redirect.Err(), expectedErr);
}

INSTANTIATE_TEST_SUITE_P(Table, ProcessChildOutcome, ::testing::ValuesIn(kOutcomes),
                         [](const ::testing::TestParamInfo<OutcomeCase>& row) { return row.param.name; });

TEST_F(ProcessChild, megabytes_of_interleaved_output_arrive_whole_and_in_order) {
    // Each line is "out " or "err ", seven digits, a blank and 40 dots, 52 bytes before its
    // ending; 60000 of them are about 3 MB per pipe.
    constexpr long kLines = 60000;  // about 3 MB on each pipe, with every kind of line end
    RecordingRedirect redirect;
    ASSERT_EQ(redirect.StartChildProcess(CommandLine("lines " + std::to_string(kLines)), "ppc"), 1);
    ASSERT_TRUE(WaitUntil([&] { return !redirect.IsChildRunning(); }));

    EXPECT_EQ(redirect.GetExitCode(), 0);
    const std::vector<std::string> out = redirect.Out();
    const std::vector<std::string> err = redirect.Err();
    ASSERT_EQ(out.size(), static_cast<size_t>(kLines));
    ASSERT_EQ(err.size(), static_cast<size_t>(kLines));
    // ASSERT stops at the first mismatch instead of reporting thousands of them.
    for (long i = 0; i < kLines; ++i) {
        ASSERT_EQ(out[i], NumberedLine("out", i));
        ASSERT_EQ(err[i], NumberedLine("err", i));
    }
    EXPECT_FALSE(redirect.LineAfterEnd());
}

TEST_F(ProcessChild, line_longer_than_a_pipe_buffer_arrives_whole) {
    RecordingRedirect redirect;
    ASSERT_EQ(redirect.StartChildProcess(CommandLine("longline 200000"), "ppc"), 1);
    ASSERT_TRUE(WaitUntil([&] { return !redirect.IsChildRunning(); }));
    // 200000 bytes is larger than the usual Linux pipe buffer of 64 KiB, and "tail" has no line
    // end yet must still arrive as the last line.
    EXPECT_EQ(redirect.Out(), (std::vector<std::string>{std::string(200000, 'x'), "tail"}));
}

// The grandchild keeps both pipe ends open for 30 s, yet the end is expected from the child's exit
// with both of its lines delivered; the final kill removes the grandchild.
TEST_F(ProcessChild, grandchild_holding_the_pipes_does_not_hold_up_the_end) {
    RecordingRedirect redirect;
    ASSERT_EQ(redirect.StartChildProcess(CommandLine("grandchild"), "ppc"), 1);
    ASSERT_TRUE(WaitUntil([&] { return !redirect.IsChildRunning(); }));
    const std::vector<std::string> out = redirect.Out();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], "bye");
    EXPECT_EQ(redirect.GetExitCode(), 0);
    long grandchild = 0;
    ASSERT_EQ(std::sscanf(out[0].c_str(), "grandchild %ld", &grandchild), 1);
    ::kill(static_cast<pid_t>(grandchild), SIGKILL);
}

TEST_F(ProcessChild, stop_and_continue_pause_and_resume_the_child) {
    ZemRedirect idle;
    EXPECT_FALSE(idle.SuspendChildProcess());  // never signals a process id of 0 (a whole group)

    RecordingRedirect redirect;
    ASSERT_EQ(redirect.StartChildProcess(CommandLine("run"), "ppc"), 1);
    ASSERT_TRUE(WaitUntil([&] { return redirect.HasOutLine("ready"); }));
    const long pid = redirect.GetProcessId();

    ASSERT_TRUE(redirect.SuspendChildProcess());
    // 'T' is the stopped state in /proc/PID/stat.
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; }));
    ASSERT_TRUE(redirect.ResumeChildProcess());
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) != 'T'; }));
    const size_t linesSoFar = redirect.Out().size();
    // More than three new ticks show the child is running again.
    EXPECT_TRUE(WaitUntil([&] { return redirect.Out().size() > linesSoFar + 3; }));

    // A paused child can still be stopped.
    ASSERT_TRUE(redirect.SuspendChildProcess());
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; }));
    redirect.TerminateChildProcess();
    EXPECT_FALSE(redirect.IsChildRunning());
    // A stop by the application reports KILLED_EXIT_CODE, even for a paused child.
    EXPECT_EQ(redirect.GetExitCode(), ZemRedirect::KILLED_EXIT_CODE);
    EXPECT_TRUE(WaitUntil([&] { return Reaped(pid); }));
}

TEST_F(ProcessChild, a_stopped_child_may_close_its_output_and_is_killed_only_after_the_grace) {
    struct Case {
        const char* mode;
        bool pausedFirst;
        bool lastLineClosed;  // the child wrote its closing line before its end was reported
        bool killed;          // the grace ran out
    };
    const Case cases[] = {
        {"closing", false, true, false},
        {"closing", true, true, false},  // paused: SIGCONT lets it act on SIGTERM
        {"stubborn", false, false, true},
    };
    // SetStopGrace(1s) sets how long a stopped child may run on. A "closing" child answers SIGTERM
    // with "closed" and exit 3; a paused one needs SIGCONT first. A "stubborn" child ignores
    // SIGTERM and is killed once the grace runs out.
    for (const Case& sample : cases) {
        SCOPED_TRACE(std::string(sample.mode) + (sample.pausedFirst ? " paused" : ""));
        RecordingRedirect redirect;
        redirect.SetStopGrace(1s);
        ASSERT_EQ(redirect.StartChildProcess(CommandLine(sample.mode), "ppc"), 1);
        ASSERT_TRUE(WaitUntil([&] { return redirect.HasOutLine("ready"); }));
        const long pid = redirect.GetProcessId();
        if (sample.pausedFirst) {
            ASSERT_TRUE(redirect.SuspendChildProcess());
            ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; }));
        }
        redirect.StopChildProcess();
        // Only the stubborn child is sure to still run here; a closing child may already have
        // ended.
        if (!sample.lastLineClosed) {
            EXPECT_TRUE(redirect.IsChildRunning()) << "the stop does not wait for the child";
        }
        ASSERT_TRUE(WaitUntil([&] { return !redirect.IsChildRunning(); }));
        EXPECT_EQ(redirect.GetExitCode(), ZemRedirect::KILLED_EXIT_CODE) << "stopped, whatever the child's own code";
        EXPECT_EQ(redirect.EndReports(), 1);
        EXPECT_FALSE(redirect.LineAfterEnd());
        EXPECT_EQ(redirect.HasOutLine("closed"), sample.lastLineClosed);
        EXPECT_EQ(redirect.WasKilledAfterGrace(), sample.killed);
        EXPECT_TRUE(WaitUntil([&] { return Reaped(pid); }));
    }
}

TEST_F(ProcessChild, twenty_children_at_once_end_once_each_and_leave_nothing_behind) {
    {
        // Descriptors that libraries open on first use are made before the count, so they are not
        // counted as leaks.
        RecordingRedirect warmUp;  // lets the libraries make their first-use allocations
        ASSERT_EQ(warmUp.StartChildProcess(CommandLine("exit 0"), "ppc"), 1);
        ASSERT_TRUE(WaitUntil([&] { return !warmUp.IsChildRunning(); }));
    }
    const size_t descriptorsBefore = OpenDescriptorCount();

    constexpr int kChildren = 20;
    std::vector<std::unique_ptr<RecordingRedirect>> redirects;
    std::vector<long> pids;
    for (int i = 0; i < kChildren; ++i) {
        redirects.push_back(std::make_unique<RecordingRedirect>());
        // Children are started with alternating "i386" and "ppc" strings; child i exits with code
        // i, so a mixed-up result shows up.
        ASSERT_EQ(redirects.back()->StartChildProcess(CommandLine("exit " + std::to_string(i)), i % 2 ? "i386" : "ppc"),
                  1);
        pids.push_back(redirects.back()->GetProcessId());
    }
    for (int i = 0; i < kChildren; ++i) {
        RecordingRedirect& redirect = *redirects[i];
        ASSERT_TRUE(WaitUntil([&] { return !redirect.IsChildRunning(); })) << i;
        EXPECT_EQ(redirect.GetExitCode(), i);
        EXPECT_EQ(redirect.EndReports(), 1) << i;
        EXPECT_EQ(redirect.Out(), (std::vector<std::string>{"|Time>>> 12.5", "last out"})) << i;
        EXPECT_TRUE(Reaped(pids[i])) << i;
    }
    // An equal count shows every pipe of the twenty children has been closed.
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST_F(ProcessChild, a_child_inherits_no_other_childs_pipes) {
    RecordingRedirect first;
    ASSERT_EQ(first.StartChildProcess(CommandLine("run"), "ppc"), 1);
    ASSERT_TRUE(WaitUntil([&] { return first.HasOutLine("ready"); }));
    std::set<std::string> firstPipes;
    // Descriptors 0 to 2 of the running child must be three distinct pipes.
    for (int fd = 0; fd <= 2; ++fd) firstPipes.insert(DescriptorTarget(first.GetProcessId(), fd));
    ASSERT_EQ(firstPipes.size(), 3u);

    RecordingRedirect second;
    ASSERT_EQ(second.StartChildProcess(CommandLine("fds"), "ppc"), 1);
    ASSERT_TRUE(WaitUntil([&] { return !second.IsChildRunning(); }));
    const std::vector<std::string> descriptors = second.Out();
    EXPECT_GE(descriptors.size(), 3u);
    for (const std::string& line : descriptors) {
        // A line has the form "fd N TARGET"; the first blank after index 3 ends N, so "fd 12
        // pipe:[7]" gives "pipe:[7]".
        const std::string target = line.substr(line.find(' ', 3) + 1);
        EXPECT_EQ(firstPipes.count(target), 0u) << line;
    }
}

// The protocol on a real converter run: the last lines count, and are there before the end.
TEST_F(ProcessChild, converter_output_reaches_the_protocol_before_the_end) {
    qmtest::RecordingLog log;
    ZemRedir redir;
    redir.SetLogWnd(&log);
    // "exit 3" writes a time line, "last out" and an error line, then fails with 3.
    ASSERT_EQ(redir.StartChildProcess(CommandLine("exit 3"), "ppc"), 1);
    ASSERT_TRUE(WaitUntil([&] { return !redir.IsChildRunning(); }));
    EXPECT_EQ(redir.GetExitCode(), 3);
    EXPECT_DOUBLE_EQ(redir.GetConvertedTime(), 12.5);
    EXPECT_EQ(redir.GetLastStatusLine(), "last out");
    // The error prefix is removed and a line end added before the line reaches the log.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"last err\n"});
}

/// A sink that only notes whether it is called while it is not attached.
class AttachmentCheckingSink : public ZemLogSink, public ZemStatusSink {
public:
    void AddLog(const std::string&) override { Check(); }
    void Clear() override { Check(); }
    void PostStatusText(const std::string&) override { Check(); }

    std::atomic<bool> attached{false};  // set by the test thread around the attachment
    std::atomic<bool> lateCall{false};

private:
    void Check() {
        if (!attached) lateCall = true;
    }
};

TEST_F(ProcessChild, sinks_swapped_while_the_converter_writes_get_no_late_calls) {
    AttachmentCheckingSink sink;
    ZemRedir redir;
    ASSERT_EQ(redir.StartChildProcess(CommandLine("lines 20000"), "ppc"), 1);
    const auto end = std::chrono::steady_clock::now() + kPatience;
    // Sinks are attached, replayed with PrintLog and detached again and again while the reader
    // thread delivers lines.
    while (redir.IsChildRunning() && std::chrono::steady_clock::now() < end) {
        sink.attached = true;
        redir.SetLogWnd(&sink);
        redir.SetStatusWnd(&sink);
        redir.PrintLog();
        redir.SetLogWnd(nullptr);
        redir.SetStatusWnd(nullptr);
        sink.attached = false;
        // Room for the reader thread: without it, a slow build (ThreadSanitizer) can starve it.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ASSERT_FALSE(redir.IsChildRunning());
    EXPECT_FALSE(sink.lateCall);
    // 20000 unprefixed stderr lines exceed the cap, so exactly MAX_ERROR_LINES are kept.
    EXPECT_EQ(redir.GetErrorLines().size(), ZemRedir::MAX_ERROR_LINES);
    // The last stdout line is number 19999.
    EXPECT_EQ(redir.GetLastStatusLine(), NumberedLine("out", 19999));
}

}  // namespace
