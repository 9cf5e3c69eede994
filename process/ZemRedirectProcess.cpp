#include "process/ZemRedirectProcess.h"

#include "process/ZemRedirect.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

ZemRedirectProcess::ZemRedirectProcess(ZemRedirect* redirect) : m_redirect(redirect) {}

ZemRedirectProcess::~ZemRedirectProcess() { ClosePipes(); }

void ZemRedirectProcess::OnTerminate(int pid, int status) {
    std::lock_guard<std::mutex> link(m_linkLock);
    if (m_redirect) m_redirect->ChildEnded(status);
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
