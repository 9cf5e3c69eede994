#include "player/SoundSync.h"

#include <algorithm>
#include <cmath>

namespace {

/// Differences of this much or more are a jump (a seek, a stall), not a drift: not corrected.
constexpr double kNoSyncThreshold = 10.0;
/// Differences are averaged over about this many stretches, and correcting starts only after
/// as many have been measured.
constexpr int kAverageCount = 20;
/// Sound heard this close to the picture is left alone: it is within what the eye and ear take
/// as together, and correcting it would only drop and repeat samples for nothing.
constexpr double kTolerance = 0.005;
/// A stretch is shortened or lengthened by at most this share, so that the pitch stays.
constexpr int kCorrectionPercent = 10;
/// The most silence put before the first stretch: a longer wait is no start but a stall.
constexpr double kMostSilenceFirst = 1.0;

/// The weight an older difference keeps at each new one: after kAverageCount differences, 1 %.
const double kAverageWeight = std::exp(std::log(0.01) / kAverageCount);

}  // namespace

SoundSync::SoundSync(int rate, int frameBytes, int deviceBytes)
    : m_rate(std::max(rate, 1)), m_frameBytes(std::max(frameBytes, 1)), m_deviceBytes(std::max(deviceBytes, 0)) {}

void SoundSync::Reset() {
    m_cumulated = 0;
    m_measured = 0;
    m_placed = false;
}

double SoundSync::Heard(double mediaTime, int bytesBefore) const {
    return mediaTime - double(m_deviceBytes + bytesBefore) / (double(m_rate) * m_frameBytes);
}

SoundSync::Fit SoundSync::Adjust(int size, double start, int bytesBefore, double picture) {
    const double difference = Heard(start, bytesBefore) - picture;
    if (std::isnan(difference) || std::fabs(difference) >= kNoSyncThreshold) {
        Reset();
        return {size, false};
    }
    const int wanted = size + static_cast<int>(std::lrint(difference * m_rate)) * m_frameBytes;
    if (!m_placed) {
        if (std::fabs(difference) < kTolerance) {
            m_placed = true;
            return {size, false};
        }
        // Heard late by more than the stretch: all of it goes, and the next one is placed.
        if (wanted <= 0) return {0, true};
        m_placed = true;
        const int most = size + static_cast<int>(kMostSilenceFirst * m_rate) * m_frameBytes;
        return {std::min(wanted, most), true};
    }
    m_cumulated = difference + kAverageWeight * m_cumulated;
    if (m_measured < kAverageCount) {
        ++m_measured;
        return {size, false};
    }
    const double average = m_cumulated * (1.0 - kAverageWeight);
    if (std::fabs(average) < kTolerance) return {size, false};
    const int least = size / m_frameBytes * (100 - kCorrectionPercent) / 100 * m_frameBytes;
    const int most = size / m_frameBytes * (100 + kCorrectionPercent) / 100 * m_frameBytes;
    return {std::clamp(wanted, least, most), false};
}
