// A converter lives no longer than the application that started it: killed with the application
// (even while paused), it ends at once and leaves no file, neither under the output's name nor
// hidden; a converter whose application is gone before it could tell ends before it writes.
#include "joblist/ConvertCommand.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/vemto/ConversionRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qmtest;
namespace fs = std::filesystem;

extern char** environ;

namespace {

class ConverterLifetime : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Orphans of this test's children come to this process, so that it can see how they end.
        s_subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
        s_dir = new TempDir;
        s_clip = s_dir->Path() + "/clip.mp4";
        s_made = MakeClip(s_clip,
                          "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                          "-t 6 -c:v libx264 -preset ultrafast -c:a aac -shortest");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (!s_made) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
        ASSERT_TRUE(s_subreaper) << std::strerror(errno);
    }

    static TempDir* s_dir;
    static std::string s_clip;
    static bool s_made;
    static bool s_subreaper;
};

TempDir* ConverterLifetime::s_dir = nullptr;
std::string ConverterLifetime::s_clip;
bool ConverterLifetime::s_made = false;
bool ConverterLifetime::s_subreaper = false;

std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

/// The scheduling state letter of /proc/PID/stat ('T' when stopped), or 0.
char ProcessState(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

/// Starts `program` with `arguments` and `environment`, its standard output on a pipe whose
/// reading end `output` gets (or -1 for none), its standard error to /dev/null.
pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int* output) {
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        ::close(pipeFds[1]);
        *output = pipeFds[0];
    }
    return error == 0 ? pid : -1;
}

std::vector<std::string> Environment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    return environment;
}

/// Waits for the end of a child (or an orphan that came to this process) at most `seconds`;
/// false when it did not end (it is then killed).
bool WaitForEnd(pid_t pid, int seconds, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return true;
        if (ended < 0 || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

}  // namespace

TEST_F(ConverterLifetime, a_killed_application_takes_its_converters_and_their_files_with_it) {
    struct Case {
        const char* name;
        bool paused;
    };
    for (const Case c : {Case{"converting", false}, Case{"paused by the user", true}}) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string output = folder.Path() + "/out put.mp4";
        // At the input's own speed the conversion would go on for six seconds by itself.
        const std::string commandLine =
            ConversionRun::ConverterPath() + " -@ -n -re -i " + QuotedPath(s_clip) + " " + QuotedPath(output);
        int fromParent = -1;
        const pid_t parent = Start({ProcessTestParent(), commandLine}, Environment(), &fromParent);
        ASSERT_GT(parent, 0);
        long converter = 0;
        bool reaped = false;
        // Whatever the test's outcome, neither process outlives it.
        const std::shared_ptr<void> cleanUp(nullptr, [&](void*) {
            if (reaped) return;
            int ignored = 0;
            if (::kill(parent, SIGKILL) == 0) ::waitpid(parent, &ignored, 0);
            if (converter > 0 && ::kill(static_cast<pid_t>(converter), SIGKILL) == 0)
                ::waitpid(static_cast<pid_t>(converter), &ignored, 0);
        });
        FILE* lines = ::fdopen(fromParent, "r");
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(std::fscanf(lines, "converter %ld", &converter), 1);
        std::fclose(lines);
        ASSERT_GT(converter, 0);

        const std::string hidden = folder.Path() + "/.out put.mp4.vemto-" + std::to_string(converter) + ".part";
        const auto written = [&hidden] {
            std::error_code error;
            const auto size = fs::file_size(hidden, error);
            return !error && size > 0;
        };
        for (int step = 0; step < 1000 && !written(); ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(written()) << "the converter writes its hidden file";
        if (c.paused) {
            ASSERT_EQ(::kill(static_cast<pid_t>(converter), SIGSTOP), 0);
            for (int step = 0; step < 500 && ProcessState(converter) != 'T'; ++step)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(ProcessState(converter), 'T');
        }

        int status = 0;
        ASSERT_EQ(::kill(parent, SIGKILL), 0);
        ASSERT_TRUE(WaitForEnd(parent, 30, status));
        // A hang guard only: the converter that outlived its application would end in a few
        // seconds too, but with its output in place.
        const bool ended = WaitForEnd(static_cast<pid_t>(converter), 30, status);
        reaped = true;
        ASSERT_TRUE(ended) << "the converter did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "ended as stopped, status " << status;
        EXPECT_TRUE(Listing(folder.Path()).empty()) << "neither the output nor its hidden file is left";
    }
}

TEST_F(ConverterLifetime, a_converter_whose_application_ended_before_it_started_writes_nothing) {
    TempDir folder;
    const std::string output = folder.Path() + "/out.mp4";
    // A process that runs but is not this converter's parent stands for an application that
    // ended just after starting it (its orphan then has another parent).
    std::vector<std::string> environment = Environment();
    environment.push_back("VEMTO_PARENT_PID=" + std::to_string(::getppid()));
    const pid_t converter =
        Start({ConversionRun::ConverterPath(), "-@", "-n", "-i", s_clip, output}, environment, nullptr);
    ASSERT_GT(converter, 0);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(converter, 60, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
    EXPECT_TRUE(Listing(folder.Path()).empty());
}
