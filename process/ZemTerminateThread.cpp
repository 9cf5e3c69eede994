#include "process/ZemTerminateThread.h"

#include "process/ZemRedirectProcess.h"

#include <cerrno>
#include <sys/wait.h>

std::mutex g_mutex;

ZemTerminateThread::ZemTerminateThread(std::shared_ptr<ZemRedirectProcess> process, long pid)
    : m_process(std::move(process)), m_pid(pid) {}

bool ZemTerminateThread::Run() { return StartSelfDeletingThread(this); }

int ZemTerminateThread::ExitCodeFromStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int ZemTerminateThread::Entry() {
    // Wait without collecting the child: until it is reaped under the process object's lock,
    // its id cannot be handed to another process, so signals sent meanwhile reach this child.
    siginfo_t info{};
    int waited;
    do {
        waited = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
    } while (waited < 0 && errno == EINTR);

    int status = 0;
    const bool reaped = m_process->Reap(status);
    m_exitCode = waited == 0 && reaped ? ExitCodeFromStatus(status) : -1;

    std::lock_guard<std::mutex> serialise(g_mutex);
    m_process->OnTerminate(static_cast<int>(m_pid), m_exitCode);
    return 0;
}
