// A stand-in converter for the process tests. The tests start it through a link named "vemto";
// the first argument picks what it does:
//   exit N        writes "|Time>>> 12.5" and "last out" to stdout and "|Error>>> last err" to
//                 stderr, then exits with N
//   crash         writes "before crash", then dies of SIGSEGV (without a core file)
//   run           writes "ready", then a "tick N" line every millisecond (ends after a minute)
//   lines N       writes N numbered lines to each of stdout and stderr, interleaved, with "\n",
//                 "\r\n" and "\r" endings in turn
//   longline N    writes one line of N "x" and then "tail" without a line end
//   grandchild    leaves a grandchild holding both pipes (sleeping for 30 s), writes
//                 "grandchild PID" and "bye", and exits with 0
//   fds           writes "fd N TARGET" for each open descriptor, then exits with 0
//   closing       as run, but SIGTERM makes it write "closed" and exit with 3, as the converter
//                 does when it is stopped
//   stubborn      as run, but ignores SIGTERM
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_terminated = 0;

void OnTerminate(int) { g_terminated = 1; }

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) std::_Exit(90);
        done += static_cast<size_t>(written);
    }
}

int Lines(long count) {
    const std::string padding(40, '.');
    static const char* const endings[] = {"\n", "\r\n", "\r"};
    std::string out, err;
    for (long i = 0; i < count; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%07ld ", i);
        out += std::string("out ") + number + padding + endings[i % 3];
        err += std::string("err ") + number + padding + endings[(i + 1) % 3];
        if (out.size() > 3000) {
            WriteAll(1, out);
            WriteAll(2, err);
            out.clear();
            err.clear();
        }
    }
    WriteAll(1, out);
    WriteAll(2, err);
    return 0;
}

int ListDescriptors() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return 91;
    std::string text;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(folder)) continue;
        char target[512] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) < 0) continue;
        text += std::string("fd ") + entry->d_name + " " + target + "\n";
    }
    ::closedir(folder);
    WriteAll(1, text);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const long number = argc > 2 ? std::atol(argv[2]) : 0;
    if (mode == "exit") {
        WriteAll(1, "|Time>>> 12.5\nlast out\n");
        WriteAll(2, "|Error>>> last err\n");
        return static_cast<int>(number);
    }
    if (mode == "crash") {
        WriteAll(1, "before crash\n");
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::raise(SIGSEGV);
        return 92;
    }
    if (mode == "closing") std::signal(SIGTERM, OnTerminate);
    if (mode == "stubborn") std::signal(SIGTERM, SIG_IGN);
    if (mode == "run" || mode == "closing" || mode == "stubborn") {
        WriteAll(1, "ready\n");
        for (long i = 0; i < 60000; ++i) {
            if (g_terminated) {
                WriteAll(1, "closed\n");
                return 3;
            }
            WriteAll(1, "tick " + std::to_string(i) + "\n");
            ::usleep(1000);
        }
        return 0;
    }
    if (mode == "lines") return Lines(number);
    if (mode == "longline") {
        WriteAll(1, std::string(static_cast<size_t>(number), 'x') + "\ntail");
        return 0;
    }
    if (mode == "grandchild") {
        const pid_t grandchild = ::fork();
        if (grandchild < 0) return 93;
        if (grandchild == 0) {
            ::sleep(30);
            std::_Exit(0);
        }
        WriteAll(1, "grandchild " + std::to_string(grandchild) + "\nbye\n");
        return 0;
    }
    if (mode == "fds") return ListDescriptors();
    return 94;
}
