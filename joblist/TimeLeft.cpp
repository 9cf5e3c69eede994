/*
 * Estimates time left from JobProgressSample values without keeping any state. Speed gives a rate
 * only after MIN_ACTIVE_SECONDS of converting with some media converted. ForJob and ForQueue build
 * on it, and Format writes their results.
 */
#include "joblist/TimeLeft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::optional<double> CTimeLeft::Speed(const JobProgressSample& job) {
    if (job.activeSeconds < MIN_ACTIVE_SECONDS || job.converted <= 0) return std::nullopt;
    return job.converted / job.activeSeconds;
}

std::optional<double> CTimeLeft::ForJob(const JobProgressSample& job) {
    const std::optional<double> speed = Speed(job);
    if (!speed) return std::nullopt;
    // Clamped at 0, so a job that ran past its stated length reports 0 instead of a negative time.
    return std::max(0.0, job.length - job.converted) / *speed;
}

std::optional<double> CTimeLeft::ForQueue(const std::vector<JobProgressSample>& running, double waitingLength) {
    double speedSum = 0, remaining = std::max(0.0, waitingLength), longest = 0;
    int known = 0;
    for (const JobProgressSample& job : running) {
        remaining += std::max(0.0, job.length - job.converted);
        if (const std::optional<double> speed = Speed(job)) {
            speedSum += *speed;
            ++known;
            // ForJob has a value here because it applies the same test as the Speed just passed.
            longest = std::max(longest, *ForJob(job));
        }
    }
    if (known == 0) return std::nullopt;
    const double meanSpeed = speedSum / known;
    // Two running jobs at speeds 2 and 4 (mean 3) with 600 s left give 600 / (3 × 2) = 100 s,
    // unless one job alone needs longer.
    return std::max(longest, remaining / (meanSpeed * static_cast<double>(running.size())));
}

std::string CTimeLeft::Format(double seconds) {
    // Rounded up, so 59.2 gives "1:00" and 3600 gives "1:00:00"; zero, negative or NaN give
    // "0:00".
    const long whole = seconds > 0 ? static_cast<long>(std::ceil(seconds)) : 0;
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}
