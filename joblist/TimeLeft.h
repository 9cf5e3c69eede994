#pragma once

#include <optional>
#include <string>
#include <vector>

/// How far one running job has got: its length and converted seconds of media, and the wall
/// seconds it has been converting (paused time left out).
struct JobProgressSample {
    double length = 0;
    double converted = 0;
    double activeSeconds = 0;
};

/// Estimates of the time left, from the speed each converter has shown so far (converted
/// media seconds per wall second). Unknown (empty) until a converter has shown a speed.
class CTimeLeft {
public:
    /// The wall seconds a converter needs before its speed is believed.
    static constexpr double MIN_ACTIVE_SECONDS = 1.0;

    /// Media seconds per wall second, or empty while unknown.
    static std::optional<double> Speed(const JobProgressSample& job);
    /// (length − converted) / speed, or empty while unknown.
    static std::optional<double> ForJob(const JobProgressSample& job);
    /// The whole queue: what the running jobs have left and the waiting jobs' whole length,
    /// converted by as many converters as run now, each at the mean speed of those whose speed
    /// is known; never less than the longest single running job's time left. Empty while no
    /// running job has a speed.
    static std::optional<double> ForQueue(const std::vector<JobProgressSample>& running, double waitingLength);
    /// "M:SS", or "H:MM:SS" from an hour on; seconds rounded up.
    static std::string Format(double seconds);
};
