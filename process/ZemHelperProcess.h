#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

/// A short-lived helper program that answers requests: the application writes a request to its
/// standard input and reads the answer, line by line, from its standard output, and never waits
/// for it longer than the caller allows. Its standard error is the application's own.
///
/// The helper is expendable: it is killed when it takes too long or when the caller gives up, and
/// a helper that has died (whatever killed it) is reaped and reported as ended; the next request
/// starts a new one. The two directions share one local socket, so writing to a helper that has
/// died fails with an error instead of raising SIGPIPE in the application.
///
/// Used from one thread at a time; the caller's thread does the waiting. Nothing else reaps the
/// child: it is waited for by its own process id only.
class ZemHelperProcess {
public:
    using Clock = std::chrono::steady_clock;

    /// What waiting for a line ended in.
    enum class Outcome {
        Line,       ///< a whole line arrived
        Ended,      ///< the helper closed its output or died first; it has been reaped
        TimedOut,   ///< the deadline passed; the helper has been killed and reaped
        Abandoned,  ///< the caller's `keepWaiting` said no; the helper has been killed and reaped
        Garbage,    ///< a line longer than the limit; the helper has been killed and reaped
    };

    /// `executable` runs with `arguments` when first needed.
    ZemHelperProcess(std::string executable, std::vector<std::string> arguments);
    ZemHelperProcess(const ZemHelperProcess&) = delete;
    ZemHelperProcess& operator=(const ZemHelperProcess&) = delete;
    /// Kills and reaps a helper still running.
    ~ZemHelperProcess();

    bool IsRunning() const { return m_pid > 0; }

    /// Starts the helper unless it runs already. False when it could not be started;
    /// `LaunchError` then tells the errno value.
    bool Start();
    int LaunchError() const { return m_launchError; }

    /// Writes `bytes` to the helper's input, starting the helper first when none runs. False when
    /// it could not be started or does not take them (it is then killed and reaped).
    bool Send(const std::string& bytes);

    /// Waits for the helper's next line (given without its "\n") until `deadline`, asking
    /// `keepWaiting` (when set) about every `pollInterval` whether to go on; the caller may keep
    /// its windows alive there. Lines longer than `maxLineBytes` count as garbage.
    Outcome ReadLine(std::string& line, Clock::time_point deadline, const std::function<bool()>& keepWaiting = {});

    /// Kills the helper (SIGKILL) and reaps it; nothing happens when none runs.
    void Stop();

    static constexpr size_t maxLineBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds pollInterval{100};

private:
    std::string m_executable;
    std::vector<std::string> m_arguments;
    pid_t m_pid = 0;
    int m_socket = -1;     ///< the application's end of the helper's input and output
    std::string m_buffer;  ///< output read but not yet handed out as lines
    int m_launchError = 0;
};
