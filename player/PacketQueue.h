#pragma once

extern "C" {
#include <libavcodec/packet.h>
}

#include <condition_variable>
#include <deque>
#include <mutex>

/// Packets from the demux thread to a decoder, counted in bytes. A flush leaves a mark in the
/// queue, so that the decoder's own thread empties its decoder when it reaches the mark (the
/// demux thread never touches a decoder).
class PacketQueue {
public:
    static constexpr int kFlushed = 2;
    /// The input has ended: the decoder gives out the pictures it still holds.
    static constexpr int kEnded = 3;

    ~PacketQueue();
    /// Ready for packets (after a stop, too).
    void Start();
    /// Ends waiting: every Get returns -1 from now on.
    void Abort();
    bool Aborted() const;

    /// Queues a reference to the packet; -1 when out of memory.
    int Put(const AVPacket* packet);
    /// Queues the end mark, after the last packet of the input.
    void PutEnd();
    /// 1 with a packet, 0 when none is waiting (and `block` is false), -1 after Abort, kFlushed
    /// when the flush mark is reached (the caller empties its decoder), kEnded at the end mark.
    /// `serial` (optional) becomes the flush mark's serial: that of the packets after it.
    int Get(AVPacket* packet, bool block, int* serial = nullptr);

    void Flush();
    /// Drops every packet (and every mark not yet reached) and queues a flush mark for the
    /// packets of `serial` that follow.
    void FlushAndMark(int serial);
    int Bytes() const;

private:
    void FlushLocked();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    struct Entry {
        AVPacket* packet;  ///< null: a mark
        int serial;        ///< the flush mark's serial
        bool end;          ///< the end mark (a mark)
    };
    std::deque<Entry> m_packets;  // guarded by m_lock
    int m_bytes = 0;              // guarded by m_lock
    bool m_abort = true;          // guarded by m_lock
};
