#pragma once

#include "vemto/AvPointers.h"
#include "vemto/BoundedQueue.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vemto {

/// What the stages of one conversion share: the first failure, and the means to stop every
/// stage at once when it happens.
class Pipeline {
public:
    /// Records the first failure and wakes every stage so that all of them stop.
    void Fail(const std::string& message);
    bool Failed() const { return m_failed; }
    const std::atomic<bool>& AbortFlag() const { return m_failed; }
    std::string ErrorMessage();

    /// Called on failure, once; stages register how they are woken.
    void OnAbort(std::function<void()> wake);

    /// A stop asked for by the user: reading ends, what the stages hold is dropped (each stage
    /// registers how with OnStop), and the encoders give back what they already hold until
    /// `deadline`, nothing that begins after `cutSeconds` of the output. Only the first call counts.
    void Stop(double cutSeconds, std::chrono::steady_clock::time_point deadline);
    bool Stopping() const { return m_stopping; }
    /// Valid once Stopping() is true.
    double CutSeconds() const { return m_cutSeconds; }
    std::chrono::steady_clock::time_point FlushDeadline() const { return m_flushDeadline; }
    /// Whether the encoders' time after a stop is up.
    bool FlushTimeUp() const { return m_stopping && std::chrono::steady_clock::now() >= m_flushDeadline; }
    void OnStop(std::function<void()> drop);

private:
    std::atomic<bool> m_failed{false};
    // Written once, before m_stopping is set; read only after it was seen set.
    double m_cutSeconds = 0;
    std::chrono::steady_clock::time_point m_flushDeadline;
    std::atomic<bool> m_stopping{false};
    std::vector<std::function<void()>> m_droppers;  // guarded by m_lock
    std::mutex m_lock;
    std::string m_error;                          // guarded by m_lock
    std::vector<std::function<void()>> m_wakers;  // guarded by m_lock
};

}  // namespace vemto
