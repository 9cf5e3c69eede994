// mediaprobe: the job list's media probe in a process of its own, so that a file that crashes or
// hangs the media libraries ends this process and not the application. It reads file names from
// its standard input, each ended by a zero byte, and answers each with the probe's report
// (ProbeReport) on its standard output; it ends when its input ends.
#include "joblist/MediaProbe.h"
#include "joblist/ProbeReport.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

bool WriteAll(int descriptor, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count <= 0) return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

}  // namespace

int main() {
    // Nobody is left to answer once the application has gone, whatever this process is busy with.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return 1;
    std::signal(SIGPIPE, SIG_IGN);
    // The reports get the output to themselves: whatever a library prints goes to the error
    // output, where the application's own messages go too.
    const int reports = ::dup(STDOUT_FILENO);
    if (reports < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;

    std::string path;
    while (std::getline(std::cin, path, '\0')) {
        _ZemFileInfo info;
        const int result = GetAVFileInfo(path, info);
        if (!WriteAll(reports, ProbeReport::Format(result, info))) return 1;
    }
    return 0;
}
