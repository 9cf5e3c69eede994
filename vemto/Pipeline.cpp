/*
 * Keeps a conversion's first failure and the user's first stop under one mutex, and on each runs
 * the callbacks that stages registered with OnAbort or OnStop.
 */
#include "vemto/Pipeline.h"

namespace vemto {

void Pipeline::Fail(const std::string& message) {
    std::vector<std::function<void()>> wakers;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_failed) return;
        m_error = message;
        m_failed = true;
        wakers = m_wakers;
    }
    // The callbacks run on a copy, outside the lock, so that one may call back into this object
    // without deadlocking on the mutex.
    for (const auto& wake : wakers) wake();
}

std::string Pipeline::ErrorMessage() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_error;
}

void Pipeline::OnAbort(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_wakers.push_back(std::move(wake));
}

void Pipeline::Stop(double cutSeconds, std::chrono::steady_clock::time_point deadline) {
    std::vector<std::function<void()>> droppers;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_stopping) return;
        // These are written before m_stopping is set, so a reader that sees Stopping() true finds
        // them in place.
        m_cutSeconds = cutSeconds;
        m_flushDeadline = deadline;
        m_stopping = true;
        droppers = m_droppers;
    }
    for (const auto& drop : droppers) drop();
}

void Pipeline::OnStop(std::function<void()> drop) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_droppers.push_back(std::move(drop));
}

}  // namespace vemto
