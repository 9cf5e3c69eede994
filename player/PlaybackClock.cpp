#include "player/PlaybackClock.h"

#include "base/TimeUnits.h"

extern "C" {
#include <libavutil/time.h>
}

#include <algorithm>

double WallSeconds() { return SecondsFromMicroseconds(av_gettime_relative()); }

void MediaClock::Set(double value, double at, int serial) {
    m_value = value;
    m_at = at;
    m_serial = serial;  // last: whoever sees the serial sees the value that goes with it
}

double MediaClock::ReadAt(double wall) const {
    const double at = m_at.load();
    const double value = m_value.load();
    if (at == 0) return value;
    return value + std::max(wall - at, 0.0);
}

void MediaClock::Postpone(double seconds) {
    const double at = m_at.load();
    if (at != 0) m_at = at + seconds;
}

double PlaybackClock::Now() const { return m_paused.load() ? m_pausedAt.load() : WallSeconds(); }

void PlaybackClock::Pause() {
    m_pausedAt = WallSeconds();
    m_paused = true;
}

double PlaybackClock::Resume() {
    // Time stood still while paused: the clocks' moments move on by the pause.
    const double pausedFor = WallSeconds() - m_pausedAt.load();
    picture.Postpone(pausedFor);
    sound.Postpone(pausedFor);
    m_paused = false;
    return pausedFor;
}

double PlaybackClock::Master() const { return (PictureLeads() ? picture : sound).ReadAt(Now()); }
