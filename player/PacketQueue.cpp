/*
 * A mutex-guarded deque carries packet references and marks from the demux thread to one decoder
 * thread. Put queues a reference and wakes one waiter; Get pops entries in order and turns null
 * entries into flush or end results. Abort wakes every waiter and makes Get return -1 until Start
 * empties the queue and clears the flag. A new queue starts aborted, so Start must run before Get
 * delivers anything.
 */
#include "player/PacketQueue.h"

PacketQueue::~PacketQueue() { Flush(); }

void PacketQueue::Start() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Leftovers of an earlier playback are dropped before waiting ends.
    FlushLocked();
    m_abort = false;
}

void PacketQueue::Abort() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_abort = true;
    m_wake.notify_all();
}

bool PacketQueue::Aborted() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_abort;
}

int PacketQueue::Put(const AVPacket* packet) {
    AVPacket* copy = av_packet_alloc();
    if (!copy || av_packet_ref(copy, packet) < 0) {
        av_packet_free(&copy);
        return -1;
    }
    // The reference is taken outside the lock, so the consumer is not held up by allocation.
    std::lock_guard<std::mutex> lock(m_lock);
    m_packets.push_back({copy, 0, false});
    m_bytes += copy->size;
    m_wake.notify_one();
    return 0;
}

int PacketQueue::Get(AVPacket* packet, bool block, int* serial) {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        if (m_abort) return -1;
        if (!m_packets.empty()) {
            const Entry entry = m_packets.front();
            m_packets.pop_front();
            AVPacket* first = entry.packet;
            // A null packet is a mark: the end flag is checked first; otherwise it is a flush
            // mark.
            if (!first) {
                if (entry.end) return kEnded;
                if (serial) *serial = entry.serial;
                return kFlushed;
            }
            m_bytes -= first->size;
            av_packet_move_ref(packet, first);
            av_packet_free(&first);
            return 1;
        }
        if (!block) return 0;
        m_wake.wait(lock);
    }
}

void PacketQueue::FlushLocked() {
    // Marks hold no packet, so only real entries are freed, and marks not yet reached go too.
    for (Entry& entry : m_packets) av_packet_free(&entry.packet);
    m_packets.clear();
    m_bytes = 0;
}

void PacketQueue::Flush() {
    std::lock_guard<std::mutex> lock(m_lock);
    FlushLocked();
}

void PacketQueue::FlushAndMark(int serial) {
    std::lock_guard<std::mutex> lock(m_lock);
    FlushLocked();
    m_packets.push_back({nullptr, serial, false});
    m_wake.notify_one();
}

void PacketQueue::PutEnd() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_packets.push_back({nullptr, 0, true});
    m_wake.notify_one();
}

int PacketQueue::Bytes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bytes;
}
