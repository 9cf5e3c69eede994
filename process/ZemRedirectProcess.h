#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class ZemRedirect;

/// One child process as the launcher started it: its process id, the parent ends of its three
/// pipes until the redirect takes them, and the link back to the redirect that its end is
/// reported to.
///
/// It is also the only place that sends signals to the child. A signal goes out only while the
/// child has not been reaped: once the waiter has collected the child's status the system may
/// give the process id to an unrelated process, which must never be signalled.
///
/// Shared between the redirect (main thread) and the child's waiter thread; whichever lets go
/// last disposes of it.
class ZemRedirectProcess : public std::enable_shared_from_this<ZemRedirectProcess> {
public:
    explicit ZemRedirectProcess(ZemRedirect* redirect);
    virtual ~ZemRedirectProcess();
    ZemRedirectProcess(const ZemRedirectProcess&) = delete;
    ZemRedirectProcess& operator=(const ZemRedirectProcess&) = delete;

    /// The child has ended with `status` (the exit code the waiter worked out). Runs on the
    /// waiter thread while it holds g_mutex. Tells the redirect, if it still holds on to the
    /// child, and returns only when the redirect has handled the end completely.
    virtual void OnTerminate(int pid, int status);

    /// Gives the child up: no later OnTerminate reaches the redirect. Waits for an end report
    /// that is in progress to finish first.
    void Detach();
    /// Stops the child on the redirect's behalf. When the child has not been reaped yet, sends it
    /// SIGKILL and detaches in the same step, so that this stop and not the child's own end
    /// decides its exit code, and returns true. Returns false when the child's own end came
    /// first (its report then follows, or has been made, as usual).
    bool KillAndDetach();
    /// Asks the child to end on the redirect's behalf: SIGTERM, then SIGCONT so that a paused
    /// child can act on it, and SIGKILL when it has not ended within `grace` (at once for a
    /// grace of zero). The end is then reported as usual, but with the redirect's
    /// KILLED_EXIT_CODE whatever the child's own exit code. Returns false when the child's own
    /// end came first (its report then stands). Never waits for the child.
    bool RequestStop(std::chrono::milliseconds grace);
    /// Whether a stop had to end the child with SIGKILL once its grace had passed.
    bool KilledAfterGrace() const { return m_killedAfterGrace; }
    /// Sends `signal` to the child; false when it has been reaped or the system refused.
    bool SendSignal(int signal);

    /// Waiter thread: collects the ended child's status (waitpid on this pid alone). False when
    /// the wait failed. Afterwards no signal is sent any more.
    bool Reap(int& status);

    // Filled by the launcher on the main thread before any thread of the child starts.
    void SetProcessId(long pid) { m_pid = pid; }
    long GetProcessId() const { return m_pid; }
    void SetPipes(int stdinFd, int stdoutFd, int stderrFd);
    /// Hands the pipes over (the caller closes them); leaves -1 behind.
    void TakePipes(int& stdinFd, int& stdoutFd, int& stderrFd);
    /// The executable the launcher tried (or the command line when it found none) and, when the
    /// start failed, the errno value.
    void SetLaunchResult(const std::string& path, int error);
    const std::string& GetLaunchPath() const { return m_launchPath; }
    /// The errno value of a failed start, 0 otherwise.
    int GetLaunchError() const { return m_launchError; }

private:
    void ClosePipes();

    std::mutex m_linkLock;  // guards m_redirect; held by the waiter through a whole end report
    ZemRedirect* m_redirect;

    std::mutex m_stateLock;  // guards m_reaped and m_stopRequested; held while signalling and reaping
    bool m_reaped = false;
    bool m_stopRequested = false;
    std::atomic<bool> m_killedAfterGrace{false};  // set under m_stateLock, read from any thread
    std::condition_variable m_reapedCondition;  // with m_stateLock: broadcast once m_reaped is set

    // Written by the main thread before the waiter thread is started, read-only afterwards.
    long m_pid = 0;

    // Main thread only.
    int m_stdinFd = -1;
    int m_stdoutFd = -1;
    int m_stderrFd = -1;
    std::string m_launchPath;
    int m_launchError = 0;
};
