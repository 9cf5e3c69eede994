#pragma once

#include <atomic>

/// Seconds on the steady wall clock that every clock of the engine is read against.
double WallSeconds();

/// A clock of the media, in seconds: right at a moment of the wall clock and running on from
/// there. Set by one thread, read by any.
class MediaClock {
public:
    /// `serial`: of the packets the value comes from (a seek starts a new one).
    void Set(double value, double at, int serial = 0);
    bool IsSet() const { return m_at.load() != 0; }
    /// The serial of the packets the value last set came from.
    int Serial() const { return m_serial.load(); }
    /// The value at the moment it was set (the time of the picture on screen, say).
    double Value() const { return m_value.load(); }
    /// The value at the wall-clock moment `wall`; the value itself while never set.
    double ReadAt(double wall) const;
    /// Moves the clock's moment on by `seconds` (a pause's length), so that it reads on from
    /// where it stood.
    void Postpone(double seconds);

private:
    std::atomic<double> m_value{0};
    std::atomic<double> m_at{0};  ///< wall seconds when `m_value` was right; 0: never set
    std::atomic<int> m_serial{0};
};

/// The clocks of one playback: the picture on screen and the sound heard, and the pause that
/// stops both. The picture's clock is set by the event loop, the sound's by the sound callback;
/// the pause by the host's calls. The position is the picture's clock when the file has
/// pictures (the sound follows it), else the sound's.
class PlaybackClock {
public:
    MediaClock picture;
    MediaClock sound;

    bool IsPaused() const { return m_paused.load(); }
    double PausedAt() const { return m_pausedAt.load(); }
    /// The wall-clock moment the clocks stand at: now, or the pause's start while paused.
    double Now() const;
    void Pause();
    /// Both clocks read on from where they stood; returns how long the pause lasted.
    double Resume();

    /// Whether the picture's clock leads (the file's pictures are being decoded).
    bool PictureLeads() const { return m_pictureLeads.load(); }
    void SetPictureLeads(bool leads) { m_pictureLeads = leads; }
    /// The position now: the leading clock.
    double Master() const;

private:
    std::atomic<bool> m_paused{false};
    std::atomic<double> m_pausedAt{0};
    std::atomic<bool> m_pictureLeads{false};
};
