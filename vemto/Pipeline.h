#pragma once

#include "vemto/AvPointers.h"
#include "vemto/BoundedQueue.h"

#include <atomic>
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

private:
    std::atomic<bool> m_failed{false};
    std::mutex m_lock;
    std::string m_error;                          // guarded by m_lock
    std::vector<std::function<void()>> m_wakers;  // guarded by m_lock
};

}  // namespace vemto
