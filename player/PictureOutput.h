#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "vemto/UprightTurn.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class Demuxer;
class PlaybackClock;
class Screen;
struct SDL_Thread;

/// The pictures of one playback: decoded on a thread of their own into a one-picture slot, and
/// shown on the screen by the event loop when their time comes, which sets the picture's clock.
class PictureOutput {
public:
    PictureOutput(Demuxer& demuxer, PlaybackClock& clock, Screen& screen);
    ~PictureOutput();
    PictureOutput(const PictureOutput&) = delete;
    PictureOutput& operator=(const PictureOutput&) = delete;

    /// Starts decoding the stream at `index` with `decoder` (taken over; freed when this
    /// fails); false when the thread cannot start. Demux thread.
    bool Open(int index, AVCodecContext* decoder);
    /// Stops decoding and frees the decoder. Demux thread.
    void Close();
    bool IsOpen() const { return m_open.load(); }

    /// Event loop, playing: shows the picture that is due, if any, and calls `next` with the
    /// seconds until the next refresh (before drawing, so that drawing takes no time from it).
    void Refresh(const std::function<void(double seconds)>& next);
    /// Event loop, paused: after a seek, shows the picture at the new place and stands the
    /// picture's clock there.
    void ShowPausedPicture();
    /// A seek while paused is coming: its first picture is to be decoded and shown.
    void ShowNextWhilePaused() { m_showWhilePaused = true; }
    /// Playing resumes after a pause of `seconds`: the pictures' timing moves on by it.
    void Postpone(double seconds) { m_frameTimer += seconds; }

private:
    /// One decoded picture waiting for its time.
    struct Queued {
        AVFrame* frame = nullptr;
        double pts = 0;
        double duration = 0;  ///< seconds until the next picture (to the file's end for the last one)
        int serial = 0;       ///< of the packets it was decoded from
    };

    static int DecodingThread(void* output);
    void Decode();
    /// Waits for the slot and puts the frame there; false when playback ends.
    bool Queue(AVFrame* frame, double pts, double duration, int serial);
    /// The slot is free again (the slot's lock held).
    void FreeSlot();

    Demuxer& m_demuxer;
    PlaybackClock& m_clock;
    Screen& m_screen;
    std::atomic<bool> m_open{false};
    AVStream* m_stream = nullptr;         // set before the thread starts
    vemto::UprightTurn m_turn;            ///< how the stream's pictures stand upright; set with m_stream
    AVCodecContext* m_decoder = nullptr;  // the decoding thread
    SDL_Thread* m_thread = nullptr;       // demux thread
    std::atomic<bool> m_showWhilePaused{false};

    std::mutex m_slotLock;
    std::condition_variable m_slotFreed;
    Queued m_slot;            // guarded by m_slotLock
    bool m_slotFull = false;  // guarded by m_slotLock

    double m_decodedClock = 0;  ///< the end of the last picture decoded (decoding thread)
    double m_frameTimer = 0;    ///< when the picture shown is due (event loop; a pause moves it on)
    double m_lastPts = 0;       // event loop
    double m_lastDelay = 0.04;  // event loop
};
