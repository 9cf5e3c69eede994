// Measures the player engine on one file: plays it with SDL's dummy sound device (which takes
// sound at the pace it plays) and, at every refresh, takes the difference between the time of the
// picture just shown and the sound clock; optionally seeks and times the first picture after it;
// reports the processor time used per second of playing.
//
// usage: bench_player <file> <seconds to play> [<seek at> <seek to>]
#include "player/PlayerEngine.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_lock;
std::vector<double> g_differences;  // after the first second
double g_lastPicture = -1;
Clock::time_point g_start;
bool g_afterSeek = false;
double g_seekTarget = 0;
Clock::time_point g_seekAt;
double g_seekLatency = -1;
int g_repeats = 0, g_pictures = 0;

void OnRefresh(void*) {
    double picture = -1, sound = -1;
    if (!avp_get_clocks(&picture, &sound)) return;
    std::lock_guard<std::mutex> lock(g_lock);
    if (picture >= 0 && picture != g_lastPicture) {
        ++g_pictures;
        if (g_afterSeek && g_seekLatency < 0 && picture > g_seekTarget - 2.1 && picture < g_seekTarget + 0.5)
            g_seekLatency = std::chrono::duration<double>(Clock::now() - g_seekAt).count();
        const bool settled = std::chrono::duration<double>(Clock::now() - g_start).count() > 1.0;
        if (sound >= 0 && settled && (!g_afterSeek || g_seekLatency >= 0)) g_differences.push_back(picture - sound);
        g_lastPicture = picture;
    } else if (picture >= 0) {
        ++g_repeats;
    }
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_player <file> <seconds> [<seek at> <seek to>]\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const double seconds = std::atof(argv[2]);
    const double seekAt = argc >= 5 ? std::atof(argv[3]) : -1, seekTo = argc >= 5 ? std::atof(argv[4]) : 0;
    if (!avp_init(640, 360) || !avp_open(argv[1])) return 1;
    g_start = Clock::now();
    const double cpuBefore = CpuSeconds();
    std::thread loop([] { avp_run(OnRefresh, nullptr); });
    while (std::chrono::duration<double>(Clock::now() - g_start).count() < seconds) {
        if (seekAt >= 0 && !g_afterSeek && std::chrono::duration<double>(Clock::now() - g_start).count() >= seekAt) {
            std::lock_guard<std::mutex> lock(g_lock);
            g_afterSeek = true;
            g_seekTarget = seekTo;
            g_seekAt = Clock::now();
            g_differences.clear();
            avp_set_cur_pos(seekTo);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - g_start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    avp_stop();
    loop.join();
    avp_deinit();

    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<double> magnitudes;
    for (double difference : g_differences) magnitudes.push_back(std::fabs(difference));
    std::sort(magnitudes.begin(), magnitudes.end());
    const double p95 =
        magnitudes.empty() ? -1 : magnitudes[std::min(magnitudes.size() - 1, magnitudes.size() * 95 / 100)];
    const double worst = magnitudes.empty() ? -1 : magnitudes.back();
    std::printf("pictures %d  sync p95 %.1f ms  worst %.1f ms  (%zu samples)  cpu %.2f cores", g_pictures, p95 * 1000,
                worst * 1000, magnitudes.size(), cpu / wall);
    if (seekAt >= 0) std::printf("  seek %.0f ms", g_seekLatency * 1000);
    std::printf("\n");
    return 0;
}
