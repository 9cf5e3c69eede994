// The time-left arithmetic: from converted media seconds and the wall seconds it took.
#include "joblist/TimeLeft.h"

#include <gtest/gtest.h>

namespace {

// Stands for an empty result, so empty and known values compare in one EXPECT_DOUBLE_EQ.
constexpr double kUnknown = -1;

double OrUnknown(const std::optional<double>& value) { return value ? *value : kUnknown; }

}  // namespace

// Speed is converted over active seconds and the rest is divided by it: 25 / 5 = 5x, (100 − 25) /
// 5 = 15; converting past the length gives 0, and no result comes while nothing is converted or
// after only half a second.
TEST(TimeLeft, one_job_from_its_speed_and_unknown_until_it_has_one) {
    struct Case {
        const char* name;
        JobProgressSample job;  // length, converted, active seconds
        double expected;
    };
    const Case cases[] = {
        {"a quarter in 5 s, at 5x", {100, 25, 5}, 15},           {"slower than real time", {60, 10, 20}, 100},
        {"converted reads past the length", {100, 101, 10}, 0},  {"nothing converted yet", {100, 0, 8}, kUnknown},
        {"just started: no speed yet", {100, 3, 0.5}, kUnknown},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(OrUnknown(CTimeLeft::ForJob(c.job)), c.expected) << c.name;
}

// Waiting length plus each remainder is divided by the mean speed times the running jobs, but
// never below the slowest job's own time: (50 + 90) / (3 × 2) ≈ 23.3 is raised to 90.
TEST(TimeLeft, queue_counts_waiting_jobs_at_the_mean_speed_of_the_running_ones) {
    struct Case {
        const char* name;
        std::vector<JobProgressSample> running;
        double waitingLength;
        double expected;
    };
    const Case cases[] = {
        {"one converter, one job waiting", {{100, 25, 5}}, 50, (75.0 + 50) / 5},
        {"two converters share the work", {{60, 20, 10}, {60, 20, 10}}, 120, (40.0 + 40 + 120) / (2 * 2)},
        {"never less than the slowest running job", {{100, 50, 10}, {100, 10, 10}}, 0, 90},
        {"a job without a speed yet runs at the others' mean", {{100, 0, 0.2}, {100, 50, 10}}, 0, 150.0 / (5 * 2)},
        {"no running job has a speed", {{100, 0, 0.2}}, 300, kUnknown},
        {"nothing runs", {}, 300, kUnknown},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(OrUnknown(CTimeLeft::ForQueue(c.running, c.waitingLength)), c.expected) << c.name;
}

// 0.2 shows as 0:01 and a negative time as 0:00; hours appear from 3600 s.
TEST(TimeLeft, format_rounds_up_to_whole_seconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"}, {0.2, "0:01"}, {59.2, "1:00"}, {61, "1:01"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {-3, "0:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(CTimeLeft::Format(seconds), text) << seconds;
}
