/*
 * Runs one helper child over a single socket pair that serves as both its standard input and
 * output. Start spawns it through SpawnChild, Send writes a request, ReadLine gathers output in
 * m_buffer and hands it out a line at a time, and Stop kills and reaps the child. A failing Send
 * or ReadLine leaves no helper running, so the next Send starts a fresh one.
 */
#include "process/ZemHelperProcess.h"

#include "process/ZemExecute.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

ZemHelperProcess::ZemHelperProcess(std::string executable, std::vector<std::string> arguments)
    : m_executable(std::move(executable)), m_arguments(std::move(arguments)) {}

ZemHelperProcess::~ZemHelperProcess() { Stop(); }

bool ZemHelperProcess::Start() {
    if (IsRunning()) return true;
    // Output left from an earlier helper must not join the new one's first line.
    m_buffer.clear();
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        m_launchError = errno;
        return false;
    }
    pid_t pid = 0;
    const int error = SpawnChild(m_executable, m_arguments, ends[1], ends[1], STDERR_FILENO, pid);
    ::close(ends[1]);
    if (error != 0 || pid <= 0) {
        m_launchError = error != 0 ? error : ECHILD;
        ::close(ends[0]);
        return false;
    }
    m_launchError = 0;
    m_pid = pid;
    m_socket = ends[0];
    return true;
}

bool ZemHelperProcess::Send(const std::string& bytes) {
    if (!Start()) return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        // A short write is continued from where it stopped; a result of 0 counts as failure like
        // an error other than EINTR.
        const ssize_t count = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            Stop();
            return false;
        }
        sent += static_cast<size_t>(count);
    }
    return true;
}

ZemHelperProcess::Outcome ZemHelperProcess::ReadLine(std::string& line, Clock::time_point deadline,
                                                     const std::function<bool()>& keepWaiting) {
    line.clear();
    for (;;) {
        const size_t end = m_buffer.find('\n');
        // A line of exactly maxLineBytes (65536) bytes is still handed out; lines already buffered
        // are served before the helper's state or the deadline is looked at.
        if (end != std::string::npos && end <= maxLineBytes) {
            line.assign(m_buffer, 0, end);
            m_buffer.erase(0, end + 1);
            return Outcome::Line;
        }
        if (m_buffer.size() > maxLineBytes) {
            Stop();
            return Outcome::Garbage;
        }
        if (!IsRunning()) return Outcome::Ended;

        const auto now = Clock::now();
        if (now >= deadline) {
            Stop();
            return Outcome::TimedOut;
        }
        // Each poll waits at most pollInterval, rounded up to whole milliseconds, so a remaining
        // 0.3 ms waits 1 ms instead of polling with 0.
        const auto slice = std::min<Clock::duration>(deadline - now, pollInterval);
        pollfd input{m_socket, POLLIN, 0};
        const int waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
        const int ready = ::poll(&input, 1, waitMs);
        if (ready < 0 && errno != EINTR) {
            Stop();
            return Outcome::Ended;
        }
        if (ready > 0) {
            char chunk[4096];
            const ssize_t count = ::recv(m_socket, chunk, sizeof chunk, 0);
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (count <= 0) {
                // The helper closed its output: it has ended or is about to. What it left
                // without a final newline is no line.
                Stop();
                return Outcome::Ended;
            }
            m_buffer.append(chunk, static_cast<size_t>(count));
            continue;
        }
        // keepWaiting is asked only after a poll returned without data, by timeout or by EINTR.
        if (keepWaiting && !keepWaiting()) {
            Stop();
            return Outcome::Abandoned;
        }
    }
}

void ZemHelperProcess::Stop() {
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
    m_buffer.clear();
    if (m_pid <= 0) return;
    // Also after the helper closed its end: it may go on running a moment, or for ever, and
    // has nothing to save. A child not yet reaped keeps its process id, so the signal reaches
    // no other process.
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // waitpid is retried on EINTR so the child is always reaped before m_pid is cleared.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    m_pid = 0;
}
