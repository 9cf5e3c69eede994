#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace vemto {

/// A queue between two pipeline stages. Push blocks while the queue is full, Pop while it is
/// empty; Close lets the consumer drain what is left and then see the end; Abort wakes both
/// sides at once and makes every further call fail, so that an error anywhere stops the whole
/// pipeline without a thread left waiting.
template <typename Item>
class BoundedQueue {
public:
    explicit BoundedQueue(size_t capacity) : m_capacity(capacity ? capacity : 1) {}

    /// False when the queue was aborted or closed; the item is then dropped.
    bool Push(Item item) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_notFull.wait(lock, [this] { return m_aborted || m_closed || m_items.size() < m_capacity; });
        if (m_aborted || m_closed) return false;
        m_items.push_back(std::move(item));
        m_notEmpty.notify_one();
        return true;
    }

    /// False at the end (closed and drained) or when aborted.
    bool Pop(Item& item) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_notEmpty.wait(lock, [this] { return m_aborted || m_closed || !m_items.empty(); });
        if (m_aborted || m_items.empty()) return false;
        item = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return true;
    }

    /// True once the producer has closed the queue and everything in it has been taken.
    bool Drained() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_closed && m_items.empty() && !m_aborted;
    }

    void Close() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closed = true;
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    /// Throws away what the queue holds and closes it: the producer's next Push fails and the
    /// consumer sees the end at once.
    void Drop() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closed = true;
        m_items.clear();
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    void Abort() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_aborted = true;
        m_items.clear();
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

private:
    const size_t m_capacity;
    std::mutex m_lock;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    // All guarded by m_lock.
    std::deque<Item> m_items;
    bool m_closed = false;
    bool m_aborted = false;
};

}  // namespace vemto
