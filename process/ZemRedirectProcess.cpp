#include "process/ZemRedirectProcess.h"

#include "process/ZemRedirect.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

ZemRedirectProcess::ZemRedirectProcess(ZemRedirect* redirect) : m_redirect(redirect) {}

ZemRedirectProcess::~ZemRedirectProcess() { ClosePipes(); }

void ZemRedirectProcess::OnTerminate(int pid, int status) {
    std::lock_guard<std::mutex> link(m_linkLock);
    bool stopped;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        stopped = m_stopRequested;
    }
    // A converter asked to stop ends with a code of its own (3 for vemto, or death by the
    // signal); to the application it is a stop all the same.
    if (m_redirect) m_redirect->ChildEnded(stopped ? ZemRedirect::KILLED_EXIT_CODE : status);
}

void ZemRedirectProcess::Detach() {
    std::lock_guard<std::mutex> link(m_linkLock);
    m_redirect = nullptr;
}

bool ZemRedirectProcess::KillAndDetach() {
    std::lock_guard<std::mutex> link(m_linkLock);
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        if (m_reaped || m_pid <= 0) return false;
        // Not reaped, so the id is still this child's. kill() cannot fail for our own unreaped
        // child short of it having changed its credentials; either way the stop decides the end.
        ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    }
    m_redirect = nullptr;
    return true;
}

bool ZemRedirectProcess::RequestStop(std::chrono::milliseconds grace) {
    std::lock_guard<std::mutex> state(m_stateLock);
    if (m_reaped || m_pid <= 0) return false;
    const pid_t pid = static_cast<pid_t>(m_pid);
    m_stopRequested = true;
    if (grace.count() <= 0) {
        ::kill(pid, SIGKILL);
        return true;
    }
    // SIGTERM lets the converter close a shorter but whole file; a paused one needs SIGCONT to
    // act on it.
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    try {
        // Holds the object alive until the grace has passed or the child has been reaped.
        std::thread([self = shared_from_this(), grace, pid] {
            std::unique_lock<std::mutex> lock(self->m_stateLock);
            if (!self->m_reapedCondition.wait_for(lock, grace, [&] { return self->m_reaped; })) {
                self->m_killedAfterGrace = true;
                ::kill(pid, SIGKILL);
            }
        }).detach();
    } catch (const std::system_error&) {
        ::kill(pid, SIGKILL);  // nothing could watch the grace: end it now rather than never
    }
    return true;
}

bool ZemRedirectProcess::SendSignal(int signal) {
    std::lock_guard<std::mutex> state(m_stateLock);
    // Process id 0 or below would signal a whole process group, the application's own included.
    if (m_reaped || m_pid <= 0) return false;
    return ::kill(static_cast<pid_t>(m_pid), signal) == 0;
}

bool ZemRedirectProcess::Reap(int& status) {
    std::lock_guard<std::mutex> state(m_stateLock);
    m_reaped = true;
    pid_t result;
    do {
        result = ::waitpid(static_cast<pid_t>(m_pid), &status, 0);
    } while (result < 0 && errno == EINTR);
    m_reapedCondition.notify_all();
    return result == static_cast<pid_t>(m_pid);
}

void ZemRedirectProcess::SetPipes(int stdinFd, int stdoutFd, int stderrFd) {
    ClosePipes();
    m_stdinFd = stdinFd;
    m_stdoutFd = stdoutFd;
    m_stderrFd = stderrFd;
}

void ZemRedirectProcess::TakePipes(int& stdinFd, int& stdoutFd, int& stderrFd) {
    stdinFd = m_stdinFd;
    stdoutFd = m_stdoutFd;
    stderrFd = m_stderrFd;
    m_stdinFd = m_stdoutFd = m_stderrFd = -1;
}

void ZemRedirectProcess::SetLaunchResult(const std::string& path, int error) {
    m_launchPath = path;
    m_launchError = error;
}

void ZemRedirectProcess::ClosePipes() {
    for (int* fd : {&m_stdinFd, &m_stdoutFd, &m_stderrFd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}
