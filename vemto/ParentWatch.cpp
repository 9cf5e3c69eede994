#include "vemto/ParentWatch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace vemto {

namespace {

/// The parent named by the environment; 0 while none is watched. Set before the handlers.
pid_t g_parent = 0;
std::atomic<bool> g_parentGone{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

/// The parent's end arrives as SIGCONT, which the application also sends on every resume; only
/// a parent that is no longer this process's parent counts. (A thread of the application that
/// ends is no end either: the process id stays the same.)
void OnParentSignal(int) {
    const int saved = errno;
    if (getppid() != g_parent) g_parentGone = true;
    errno = saved;
}

}  // namespace

bool WatchParent() {
    const char* text = std::getenv(kParentEnvironment);
    if (!text || !*text) return true;
    char* end = nullptr;
    errno = 0;
    const long parent = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parent <= 1 || parent != static_cast<pid_t>(parent)) return true;
    g_parent = static_cast<pid_t>(parent);

    struct sigaction action {};
    action.sa_handler = OnParentSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &action, nullptr);
    // A hang-up of the terminal the application ran in: the application decides, and if it
    // ends, its end arrives as below.
    sigaction(SIGHUP, &action, nullptr);
    // SIGCONT, not a stop signal: a converter the user paused (SIGSTOP) would never act on any
    // other signal, while SIGCONT wakes it first.
    if (prctl(PR_SET_PDEATHSIG, SIGCONT) != 0) return true;
    // The application may have ended between starting this process and the line above, which
    // would never be signalled; its orphan has another parent by now.
    if (getppid() != g_parent) g_parentGone = true;
    return !g_parentGone;
}

bool ParentGone() { return g_parentGone; }

}  // namespace vemto
