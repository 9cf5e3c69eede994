#include "process/ZemRedirect.h"

#include "process/ZemExecute.h"
#include "process/ZemLineBuffer.h"
#include "process/ZemRedirectProcess.h"
#include "process/ZemStdThread.h"
#include "process/ZemTerminateThread.h"

#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

/// Once the child has ended or been killed, the reader goes on until both pipes reach their end,
/// but a grandchild that inherited a pipe could hold it open for good: so it stops when nothing
/// has come for kDrainQuiet, and at the latest kDrainLimit after the end. Everything the child
/// itself wrote is already in the pipes by then and is read long before either limit.
constexpr std::chrono::milliseconds kDrainQuiet(250);
constexpr std::chrono::milliseconds kDrainLimit(2000);

constexpr size_t kReadSize = 64 * 1024;

std::string CannotStartMessage(const std::string& path, int error) {
    return "Cannot start \"" + path + "\": " + std::generic_category().message(error);
}

int ExitCodeForStartError(int error) {
    return error == EACCES || error == EPERM || error == ENOEXEC || error == EISDIR
               ? ZemRedirect::CANNOT_RUN_EXIT_CODE
               : ZemRedirect::CANNOT_START_EXIT_CODE;
}

/// One read from a pipe that poll reported; false once the pipe has reached its end.
bool ReadPipe(int fd, std::vector<char>& buffer, ZemLineBuffer& lines, const ZemLineBuffer::LineHandler& handler) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got > 0) {
        lines.Append(buffer.data(), static_cast<size_t>(got), handler);
        return true;
    }
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

ZemRedirect::ZemRedirect() = default;

ZemRedirect::~ZemRedirect() {
    TerminateChildProcess();
    // After this no end report reaches this object any more, and one that was just finishing
    // has let go of the handshake.
    if (m_process) m_process->Detach();
    std::lock_guard<std::mutex> settled(m_mutex);
}

int ZemRedirect::StartChildProcess(const std::string& commandLine, const std::string& architecture) {
    if (m_childRunning) TerminateChildProcess();
    if (m_process) m_process->Detach();
    m_process.reset();

    m_manualTerminate = architecture == "i386" || shouldManuallyTerminate();
    // There is no other way to learn of a child's end here than the waiter thread, so it runs for
    // every child whatever the check above decided.
    m_exitCode = 0;
    m_run = true;
    m_childRunning = true;

    m_process = std::make_shared<ZemRedirectProcess>(this);
    const long pid = wxZemExecute(commandLine, wxEXEC_ASYNC, m_process.get());
    m_processId = pid;
    // Before the reader starts, so that resetting the run's state cannot wipe its first lines.
    OnChildStarted(commandLine);
    if (pid == 0) {
        const int error = m_process->GetLaunchError() ? m_process->GetLaunchError() : EINVAL;
        EndFailedStart(CannotStartMessage(m_process->GetLaunchPath(), error), ExitCodeForStartError(error));
        return 0;
    }

    // Takes down a child that runs but cannot be looked after, and ends the run as failed
    // unless the child's own end has been reported already.
    const auto abandon = [this](bool waiterRuns, int error) {
        bool decided = true;
        if (waiterRuns) {
            decided = m_process->KillAndDetach();
        } else {
            m_process->SendSignal(SIGKILL);
            int status = 0;
            m_process->Reap(status);  // at once: the child is already dying
        }
        CloseReaderPipes();
        if (decided) EndFailedStart(CannotStartMessage(m_process->GetLaunchPath(), error), CANNOT_START_EXIT_CODE);
        return 0;
    };
    // Lets an end report go ahead without the reader, which is not coming.
    const auto noReader = [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        ::close(m_wakeFd);
        m_wakeFd = -1;
        m_readerDone = true;
        m_condition.notify_all();
    };

    m_process->TakePipes(m_stdinFd, m_stdoutFd, m_stderrFd);
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) return abandon(false, errno);
    {
        // Before the waiter starts: a child that ends at once must still wait for its reader.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeFd = wakeFd;
        m_readerDone = false;
    }

    std::unique_ptr<ZemTerminateThread, ZemTerminateThreadDeleter> waiter(new ZemTerminateThread(m_process, pid));
    if (!waiter->Run()) {
        noReader();
        return abandon(false, EAGAIN);
    }
    waiter.release();  // it deletes itself

    std::unique_ptr<ZemStdThread, ZemStdThreadDeleter> reader(new ZemStdThread(&ZemRedirect::ReadChildOutput, this));
    if (!reader->Run()) {
        noReader();
        return abandon(true, EAGAIN);
    }
    reader.release();  // it deletes itself
    return 1;
}

void ZemRedirect::StopChildProcess() {
    if (!m_childRunning || !m_process) return;
    // Decided under the process object's lock: either this request decides the exit code, or
    // the child had already ended by itself and its own report stands. Either way the report
    // comes from the waiter thread; the reader goes on reading until the child has closed its
    // pipes, so that a converter that is finishing its file is not cut off by a broken pipe.
    m_process->RequestStop(m_stopGrace);
}

void ZemRedirect::TerminateChildProcess() {
    if (!m_childRunning) return;
    StopChildProcess();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this] { return !m_childRunning; });
}

bool ZemRedirect::WasKilledAfterGrace() const { return m_process && m_process->KilledAfterGrace(); }

bool ZemRedirect::SuspendChildProcess() { return m_process && m_process->SendSignal(SIGSTOP); }

bool ZemRedirect::ResumeChildProcess() { return m_process && m_process->SendSignal(SIGCONT); }

void ZemRedirect::ReadChildOutput(ZemRedirect* redirect) { redirect->ReaderLoop(); }

void ZemRedirect::ChildEnded(int exitCode) {
    std::unique_lock<std::mutex> lock(m_mutex);
    StopReader();
    SetExitCode(exitCode);
    OnChildTerminate(exitCode);
    // The reader delivers what is left in the pipes first: the child's last lines belong to
    // the run before its end is made known.
    m_condition.wait(lock, [this] { return m_readerDone; });
    m_childRunning = false;
    m_condition.notify_all();
}

void ZemRedirect::StopReader() {
    m_run = false;
    if (!m_readerDone && m_wakeFd >= 0) {
        const uint64_t one = 1;
        // Cannot fail short of the counter overflowing, and a full counter wakes the reader too.
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}

void ZemRedirect::ReaderLoop() {
    using Clock = std::chrono::steady_clock;
    const ZemLineBuffer::LineHandler toStdOut = [this](const std::string& line) { OnChildStdOutWrite(line); };
    const ZemLineBuffer::LineHandler toStdErr = [this](const std::string& line) { OnChildStdErrWrite(line); };
    ZemLineBuffer stdoutLines, stderrLines;
    std::vector<char> buffer(kReadSize);
    int wakeFd;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wakeFd = m_wakeFd;  // stays open until this thread closes it
    }

    bool stdoutOpen = m_stdoutFd >= 0;
    bool stderrOpen = m_stderrFd >= 0;
    bool draining = false;
    Clock::time_point drainEnd;
    while (stdoutOpen || stderrOpen) {
        int timeout = -1;
        if (!draining && !m_run) {
            draining = true;
            drainEnd = Clock::now() + kDrainLimit;
        }
        if (draining) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(drainEnd - Clock::now());
            if (left.count() <= 0) break;
            timeout = static_cast<int>(std::min(left, kDrainQuiet).count());
        }
        pollfd fds[3] = {{stdoutOpen ? m_stdoutFd : -1, POLLIN, 0},
                         {stderrOpen ? m_stderrFd : -1, POLLIN, 0},
                         {draining ? -1 : wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 3, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) break;  // draining, and nothing more came
        if (fds[2].revents) {
            uint64_t count;
            [[maybe_unused]] const ssize_t got = ::read(wakeFd, &count, sizeof count);
        }
        if (fds[0].revents) stdoutOpen = ReadPipe(m_stdoutFd, buffer, stdoutLines, toStdOut);
        if (fds[1].revents) stderrOpen = ReadPipe(m_stderrFd, buffer, stderrLines, toStdErr);
    }
    stdoutLines.Finish(toStdOut);
    stderrLines.Finish(toStdErr);
    CloseReaderPipes();

    std::lock_guard<std::mutex> lock(m_mutex);
    ::close(m_wakeFd);
    m_wakeFd = -1;
    m_readerDone = true;
    m_condition.notify_all();
    // Nothing of this object may be touched after the lock is released.
}

void ZemRedirect::EndFailedStart(const std::string& message, int exitCode) {
    OnChildStdErrWrite(message);
    SetExitCode(exitCode);
    OnChildTerminate(exitCode);
    m_run = false;
    m_childRunning = false;
}

void ZemRedirect::CloseReaderPipes() {
    for (int* fd : {&m_stdinFd, &m_stdoutFd, &m_stderrFd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}
