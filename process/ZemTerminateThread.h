#pragma once

#include "process/SelfDeletingThread.h"

#include <memory>
#include <mutex>

class ZemRedirectProcess;

/// Held by a waiter thread while it reports a child's end, so that the ends of several children
/// are reported one at a time.
extern std::mutex g_mutex;

/// The waiter thread of one child: blocks until that child (and no other) has ended, works out
/// its exit code and reports it through the process object. Detached; the object deletes itself.
///
/// Exit code: the child's exit status when it exited; 128 + the signal number when a signal
/// ended it (a crash, or a kill by someone other than the application, is a failure); -1 when
/// the wait failed.
class ZemTerminateThread {
public:
    ZemTerminateThread(std::shared_ptr<ZemRedirectProcess> process, long pid);
    ZemTerminateThread(const ZemTerminateThread&) = delete;
    ZemTerminateThread& operator=(const ZemTerminateThread&) = delete;

    /// Starts the thread. On success the object belongs to the thread; on failure (false) it
    /// still belongs to the caller.
    bool Run();

    /// The exit code for a status as waitpid reports it.
    static int ExitCodeFromStatus(int status);

private:
    ~ZemTerminateThread() = default;
    friend struct ZemTerminateThreadDeleter;
    template <typename Owner>
    friend bool StartSelfDeletingThread(Owner* owner);
    int Entry();

    std::shared_ptr<ZemRedirectProcess> m_process;
    long m_pid;
    int m_exitCode = 0;  // the waiter thread's alone once it runs
};

/// For the caller that still owns the object after a failed Run().
struct ZemTerminateThreadDeleter {
    void operator()(ZemTerminateThread* thread) const { delete thread; }
};
