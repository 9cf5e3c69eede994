// Probes every file named on the command line with the job list's media probe, in this one
// process, and prints how long that took. tools/bench_probe.sh sets the files up and compares
// the time with the ffprobe program's.
#include "joblist/MediaProbe.h"

#include <chrono>
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_QUIET);
    int opened = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int index = 1; index < argc; ++index) {
        _ZemFileInfo info;
        opened += GetAVFileInfo(argv[index], info);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // One line for the script: files probed, files opened, seconds.
    std::printf("%d %d %.6f\n", argc - 1, opened, elapsed.count());
    return 0;
}
