#pragma once

#include "vemto/AvPointers.h"
#include "vemto/BoundedQueue.h"
#include "vemto/Settings.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vemto {

/// The output file and its muxing thread. Each encoder owns a slot: it announces its stream once
/// its encoder is open (or that it has nothing), sends its packets, and says when it is done.
/// The header is written as soon as every slot has announced itself, so packets that arrive
/// earlier wait in memory.
class OutputFile {
public:
    OutputFile();
    ~OutputFile();

    /// Checks the path (a local file; an existing file is replaced only with `overwrite`, and
    /// never the input itself), prepares the format and creates the hidden file the output is
    /// written to; Run gives it the final name once it is complete.
    bool Prepare(const Settings& settings, std::string& error);
    int AddSlot();
    /// Tags (language, title) and disposition flags for the slot's stream; before Run.
    void Label(int slot, const std::vector<std::pair<std::string, std::string>>& tags, int disposition);

    // Called from encoder threads.
    /// The slot's encoder is open; `constantRate` (0/1 for none) tells the container the
    /// pictures' rate.
    /// `startShift` (seconds) moves every packet of the slot.
    void Ready(int slot, const AVCodecContext* encoder, AVRational constantRate, double startShift);
    /// The slot's stream produced nothing; `reason` says why. The conversion then fails: an
    /// output that lacks a stream the input has is not what was asked for.
    void Empty(int slot, const std::string& reason);
    /// A packet timed in its own `time_base`. False when the output has failed or stopped; the
    /// encoder then stops too.
    bool Send(int slot, PacketPtr packet);
    void Finished(int slot);

    /// Muxing thread body. Returns when every slot has finished or on failure.
    void Run();
    /// Stops the muxing thread and every sender (after an error elsewhere).
    void Abort();
    /// A stop asked for by the user: from now on no packet that begins after `cutSeconds` of
    /// the output is written, nor any later packet of its stream. Any thread.
    void Stop(double cutSeconds);

    bool Failed() const { return m_failed; }
    const std::string& ErrorMessage() const { return m_error; }
    /// Seconds of output written so far, as far as every unfinished stream has got.
    double Progress() const { return m_progress; }
    int64_t BytesWritten() const;
    /// Removes what was written (after a failure): the hidden file only, never a file under
    /// the final name.
    void Discard();

private:
    enum class Kind { Ready, Packet, Empty, Finished };
    struct ParametersDeleter {
        void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
    };
    using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersDeleter>;
    struct Message {
        int slot = 0;
        Kind kind = Kind::Packet;
        PacketPtr packet;
        ParametersPtr parameters;
        AVRational timeBase{1, 1};  ///< the encoder's
        AVRational frameRate{0, 1};
        double startShift = 0;
        std::string reason;  ///< why an empty slot is empty
    };
    struct Slot {
        enum class State { Waiting, Ready } state = State::Waiting;
        ParametersPtr parameters;
        AVRational timeBase{1, 1};  ///< the encoder's; the muxer may choose another for the stream
        AVRational frameRate{0, 1};
        AVStream* stream = nullptr;
        bool finished = false;
        double lastSeconds = 0;
        int64_t lastDts = AV_NOPTS_VALUE;  ///< in the stream's time base
        double startShift = 0;             ///< seconds every packet is moved by
        int64_t shift = AV_NOPTS_VALUE;    ///< the same in the stream's time base, once known
        bool cut = false;                  ///< after a stop: the stream has reached the cut
        std::deque<PacketPtr> held;        ///< received, waiting for the other streams to catch up
        double receivedUpTo = 0;           ///< seconds of the output the latest packet received begins at
        /// Subtitles: long silences are normal, so the stream holds no other back and does not
        /// count for the progress.
        bool sparse = false;
        std::vector<std::pair<std::string, std::string>> tags;
        int disposition = 0;
    };

    bool Handle(Message& message);
    bool WriteHeader();
    bool WritePacket(int slot, PacketPtr packet);
    /// Keeps a packet until no other stream can send an earlier one, then writes what may go.
    bool Hold(int slot, PacketPtr packet);
    /// Writes the held packets in time order as far as the streams allow; everything with `all`.
    bool WriteHeld(bool all);
    static double HeldTime(const Slot& slot, const AVPacket& packet);
    void Fail(const std::string& message);
    void UpdateProgress();

    const Settings* m_settings = nullptr;
    AVFormatContext* m_context = nullptr;  // muxer thread after Prepare
    std::vector<Slot> m_slots;             // sized before Run; then muxer thread only
    BoundedQueue<Message> m_queue;
    std::deque<Message> m_early;         // muxer thread only: packets before the header
    size_t m_earlyBytes = 0;             // muxer thread only
    bool m_headerWritten = false;        // muxer thread only
    std::atomic<bool> m_opened{false};   // the hidden file was created by us and is still ours
    std::atomic<bool> m_inPlace{false};  // the finished output has its final name (muxer thread sets it)
    std::string m_temporaryPath;         // set by Prepare, then only read
    std::atomic<bool> m_failed{false};
    std::atomic<double> m_progress{0};
    std::atomic<double> m_stopCut{-1};  // seconds of the output; below 0 while no stop was asked for
    std::mutex m_errorLock;
    std::string m_error;  // guarded by m_errorLock until the threads are joined
};

}  // namespace vemto
