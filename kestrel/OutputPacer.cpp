#include "kestrel/OutputPacer.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

/// Time stamps in the stream are 90 kHz ticks; less than a tick is no difference.
constexpr double kSameTime = 1.0 / 90000;
/// Sound closer than this to where it is expected is taken as it comes (sound frames are
/// 24–32 ms; resampling moves their edges by a little).
constexpr double kSoundSlack = 0.03;

}  // namespace

void OutputPacer::Start(double seconds, double frameRate, int sampleRate) {
    m_origin = seconds;
    m_frameRate = frameRate > 0 ? frameRate : 25;
    m_sampleRate = sampleRate > 0 ? sampleRate : 48000;
    m_nextSlot = 0;
    m_havePicture = false;
    m_samplesOut = 0;
}

int64_t OutputPacer::SlotsBefore(double seconds) {
    // Slots whose time lies before `seconds`, from the next one on.
    const double slots = (seconds - m_origin - kSameTime) * m_frameRate;
    const int64_t end = slots < 0 ? 0 : static_cast<int64_t>(std::floor(slots)) + 1;
    const int64_t count = std::max<int64_t>(0, end - m_nextSlot);
    m_nextSlot += count;
    return count;
}

int64_t OutputPacer::PictureArrives(double seconds) {
    if (!m_havePicture) {
        // The first picture also fills the slots before it.
        m_havePicture = true;
        return 0;
    }
    return SlotsBefore(seconds);
}

int64_t OutputPacer::Finish(double endSeconds) { return m_havePicture ? SlotsBefore(endSeconds) : 0; }

OutputPacer::SoundFit OutputPacer::SoundArrives(double seconds, int64_t count) {
    SoundFit fit;
    if (seconds < 0) {  // not known: it follows what came before
        m_samplesOut += count;
        return fit;
    }
    const double expected = m_origin + double(m_samplesOut) / m_sampleRate;
    const double off = seconds - expected;
    // The first sound after the start is placed exactly; later ones within the slack as they come.
    const double slack = m_samplesOut == 0 ? 0.5 / m_sampleRate : kSoundSlack;
    if (off > slack)
        fit.silence = std::llround(off * m_sampleRate);
    else if (off < -slack)
        fit.drop = std::min(count, static_cast<int64_t>(std::llround(-off * m_sampleRate)));
    m_samplesOut += fit.silence + count - fit.drop;
    return fit;
}

int64_t OutputPacer::SilenceUntil(double seconds) {
    const int64_t until = static_cast<int64_t>(std::floor((seconds - m_origin) * m_sampleRate));
    const int64_t silence = std::max<int64_t>(0, until - m_samplesOut);
    m_samplesOut += silence;
    return silence;
}

double OutputPacer::SoundEndSeconds() const { return m_origin + double(m_samplesOut) / m_sampleRate; }

double OutputPacer::NextSlotSeconds() const { return m_origin + m_nextSlot / m_frameRate; }

double OutputPacer::LastSlotSeconds() const {
    return m_nextSlot > 0 ? m_origin + (m_nextSlot - 1) / m_frameRate : m_origin;
}

}  // namespace kestrel
