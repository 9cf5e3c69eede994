#pragma once

#include "dvd/IfoFormat.h"
#include "player/PacketQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <string>

class PlaybackClock;

/// Reads one file (or DVD title) into a packet queue per stream on the demux thread, and seeks
/// it exactly: pictures and sound that end before the place sought are to be decoded but not
/// played, so that playing starts at the place rather than at the key frame before it. Times
/// are seconds on the streams' own clock; the file's first stamp is `StartSeconds()`.
///
/// Open, Run and Close run on the demux thread; the seek requests, the marks and the end come
/// from and go to the other threads.
class Demuxer {
public:
    explicit Demuxer(std::string path);
    ~Demuxer();
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    /// Opens the input and reads its streams' parameters; false (with a line on standard error)
    /// when it cannot.
    bool Open(const IfoParameters& dvdParameters);
    /// The first stream of `type` that is not an attached picture; -1 when none.
    int FirstStream(AVMediaType type) const;
    AVStream* Stream(int index) const { return m_input->streams[index]; }
    AVFormatContext* Input() const { return m_input; }
    /// Opens a decoder for the stream at `index`; null when it cannot.
    AVCodecContext* OpenDecoder(int index) const;

    /// Reads packets into the queues until Abort: those of `audioIndex` and `videoIndex` (-1
    /// none; streams whose decoders are open). False when it could not start.
    bool Run(int audioIndex, int videoIndex, const PlaybackClock& clock);
    /// Ends Run and every wait on the queues (from any thread).
    void Abort();
    void Close();

    PacketQueue& AudioPackets() { return m_audioPackets; }
    PacketQueue& VideoPackets() { return m_videoPackets; }

    /// Asks to seek to `seconds` from the file's start (from any thread).
    void Seek(double seconds);
    /// A seek was asked and the reader has not done it yet: what is decoded belongs to the place
    /// being left.
    bool SeekPending() const { return m_seekPending.load(); }
    /// Bumped on every seek; pictures and sound of older packets are dropped.
    int Serial() const { return m_serial.load(); }
    /// After a seek, what ends before this time is not played; for the packets of DropSerial
    /// only (-1 before the first seek, and after a DVD title's, which lands on a cell's start).
    double DropUntil() const { return m_dropUntil.load(); }
    int DropSerial() const { return m_dropSerial.load(); }
    /// The video decoder reached the first key frame after a seek, stamped `at`. Formats without
    /// an index land where the stamps say, possibly between key frames, and the decoder then
    /// starts after the place: the reader then seeks again from further back, and true says
    /// to drop the packet.
    bool KeyFrameLanded(int serial, double at);

    /// Reading has reached the end of the file (a seek reads again).
    bool AtEnd() const { return m_atEnd.load(); }
    bool IsDvd() const { return m_dvd; }
    /// A DVD title's position as its library last told it (seconds): the library is asked on
    /// the demux thread only, which reads through it.
    double DvdPosition() const { return m_dvdPosition.load(); }
    double StartSeconds() const { return m_startSeconds.load(); }
    /// Seconds, 0 when unknown or not open yet.
    double Duration() const { return m_duration.load(); }
    const std::string& Path() const { return m_path; }

private:
    static int Interrupted(void* demuxer);
    int ReadPacket(AVPacket* packet);
    bool SeekInput(double seconds);
    void DoSeek();
    /// Asks to seek to the same place again from further back; false when it has gone back far
    /// enough already (the place is then shown from where the decoder can start).
    bool RetryFurtherBack();

    const std::string m_path;
    AVFormatContext* m_input = nullptr;  // demux thread; its streams read by the decoders once open
    bool m_dvd = false;                  // set before the decoders start
    PacketQueue m_audioPackets;
    PacketQueue m_videoPackets;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_atEnd{false};
    std::atomic<double> m_startSeconds{0};
    std::atomic<double> m_duration{0};
    std::atomic<double> m_dvdPosition{0};

    std::atomic<bool> m_seekPending{false};
    std::atomic<double> m_seekTo{0};    ///< the place asked, seconds from the file's start
    std::atomic<double> m_seekBack{0};  ///< how far before the place the reader seeks
    std::atomic<int> m_serial{0};
    std::atomic<double> m_dropUntil{0};
    std::atomic<int> m_dropSerial{-1};
    std::atomic<int> m_landedSerial{-1};  ///< the latest seek whose first key frame was seen
};
