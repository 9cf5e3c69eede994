#pragma once

#include "vemto/StopLimits.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class ZemRedirectProcess;

/// One converter child with its reader and waiter threads. A redirect is used for one child at
/// a time: started on the main thread, then polled through IsChildRunning() until the child has
/// ended, and kept afterwards so that its last values can still be read.
///
/// The hooks run on these threads: OnChildStarted on the main thread; OnChildStdOutWrite and
/// OnChildStdErrWrite, one complete line each, on the reader thread; OnChildTerminate on the
/// waiter thread. Every line the child wrote is handed to the hooks before the child-running
/// flag clears, and none after.
///
/// A derived class whose hooks use its own members must call TerminateChildProcess() in its own
/// destructor: by the time this destructor runs, those members are gone.
class ZemRedirect {
public:
    /// The exit code of a child that the application killed, and only of such a child.
    static constexpr int KILLED_EXIT_CODE = 65535;
    /// Exit codes of a child that could not be started: 126 when the file is there but cannot
    /// be run, 127 otherwise (the shell's numbers).
    static constexpr int CANNOT_RUN_EXIT_CODE = 126;
    static constexpr int CANNOT_START_EXIT_CODE = 127;

    ZemRedirect();
    virtual ~ZemRedirect();
    ZemRedirect(const ZemRedirect&) = delete;
    ZemRedirect& operator=(const ZemRedirect&) = delete;

    /// Starts the child of `commandLine` (converter path containing "/vemto", then the
    /// arguments) with its threads; main thread. Returns 1. When the child cannot be started it
    /// returns 0 and has already ended the run: one error line naming the path and the reason
    /// has gone to OnChildStdErrWrite, the exit code is CANNOT_RUN_EXIT_CODE or
    /// CANNOT_START_EXIT_CODE and the child-running flag is clear. A child still running from
    /// an earlier start is killed first.
    int StartChildProcess(const std::string& commandLine, const std::string& architecture);
    /// How long a stopped child may take to close its output before it is killed: the time the
    /// converter and the application agree on, longer than the converter's own limit.
    static constexpr std::chrono::milliseconds DEFAULT_STOP_GRACE = vemto::kStopKillGrace;

    /// Asks the child to end and returns at once; main thread. The child gets SIGTERM (and
    /// SIGCONT, should it be paused), so that a converter closes a shorter but whole file, and
    /// SIGKILL when it has not ended within the stop grace. Its end is then reported as usual,
    /// with the exit code KILLED_EXIT_CODE; IsChildRunning() turns false once it is handled.
    /// When the child has ended by itself in the meantime, its own exit code stands. Does
    /// nothing when no child runs.
    void StopChildProcess();
    /// As StopChildProcess(), then waits until the end has been handled and the reader thread
    /// has stopped (at most about the stop grace).
    void TerminateChildProcess();
    /// The grace StopChildProcess() gives the child; zero kills it at once.
    void SetStopGrace(std::chrono::milliseconds grace) { m_stopGrace = grace; }
    /// SIGSTOP; true when it could be sent.
    bool SuspendChildProcess();
    /// SIGCONT; true when it could be sent.
    bool ResumeChildProcess();

    bool IsChildRunning() const { return m_childRunning; }
    /// Whether the last child was asked to stop and had to be killed because it did not end
    /// within the stop grace (so whatever it had converted is lost). Valid once
    /// IsChildRunning() is false.
    bool WasKilledAfterGrace() const;
    /// Valid once IsChildRunning() is false after a start: 0 success, KILLED_EXIT_CODE stopped
    /// by the application, anything else failure.
    int GetExitCode() const { return m_exitCode; }
    long GetProcessId() const { return m_processId; }
    /// Whether this redirect waits for its children with a thread of its own (always so here;
    /// kept for what the system check decided).
    bool IsManuallyTerminated() const { return m_manualTerminate; }

    virtual void OnChildStarted(const std::string& commandLine) {}
    virtual void OnChildStdOutWrite(const std::string& line) {}
    virtual void OnChildStdErrWrite(const std::string& line) {}
    virtual void OnChildTerminate(int exitCode) {}

    /// The reader loop, run by the child's ZemStdThread.
    static void ReadChildOutput(ZemRedirect* redirect);

protected:
    void SetExitCode(int exitCode) { m_exitCode = exitCode; }

private:
    friend class ZemRedirectProcess;

    /// The child's own end, from its waiter thread (through ZemRedirectProcess::OnTerminate).
    void ChildEnded(int exitCode);
    void ReaderLoop();
    /// Clears the run flag and wakes the reader; m_mutex must be held.
    void StopReader();
    /// Ends a run whose child never started (or was taken down at once); main thread.
    void EndFailedStart(const std::string& message, int exitCode);
    void CloseReaderPipes();

    std::atomic<bool> m_run{false};           // the reader reads on while it is set
    std::atomic<bool> m_childRunning{false};  // set at start, cleared once the end is handled
    std::atomic<int> m_exitCode{0};
    std::atomic<long> m_processId{0};

    // The stop handshake between whoever ends the child and the reader thread.
    std::mutex m_mutex;
    std::condition_variable m_condition;  // broadcast when m_readerDone or m_childRunning change
    bool m_readerDone = true;             // guarded by m_mutex
    int m_wakeFd = -1;                    // guarded by m_mutex: written to wake the reader, closed by it on leaving

    // Main thread only; shared with the child's waiter thread, which holds its own reference.
    std::shared_ptr<ZemRedirectProcess> m_process;
    bool m_manualTerminate = false;                              // main thread only
    std::chrono::milliseconds m_stopGrace = DEFAULT_STOP_GRACE;  // main thread only

    // The parent ends of the child's pipes: handed over by the main thread before the reader
    // starts, then the reader thread's alone (it closes them before it signals its end).
    int m_stdinFd = -1;
    int m_stdoutFd = -1;
    int m_stderrFd = -1;
};
