#pragma once

#include <chrono>

namespace vemto {

/// How a stopped conversion ends. The converter and the application that starts it agree on
/// these, so that the application never kills a converter that is still closing its file in time.
///
/// On SIGTERM or SIGINT the converter stops reading at once and drops what its stages hold; the
/// encoders give back what they already hold for at most kStopFlushLimit, the rest is dropped,
/// and the file is closed and given its name: a stop normally ends well within two seconds,
/// whatever the encoder's speed.
constexpr std::chrono::milliseconds kStopFlushLimit{1000};
/// What the output keeps beyond the point converted when the stop came, at most (seconds of the
/// output): enough for the pictures an encoder holds back for reordering.
constexpr double kStopKeepBeyond = 0.5;
/// A stopped converter that has not closed its output by then abandons it (only a disk that
/// hangs, or a second signal, gets there).
constexpr std::chrono::milliseconds kStopFinishLimit{8000};
/// How long the application waits for a stopped converter before it sends SIGKILL, which loses
/// the part converted so far. Longer than the converter's own limit, so that SIGKILL only ever
/// meets a converter that is stuck.
constexpr std::chrono::milliseconds kStopKillGrace{12000};

static_assert(kStopKillGrace > kStopFinishLimit, "the application must outwait the converter's own limit");
static_assert(kStopFinishLimit > kStopFlushLimit, "closing the file needs time after the encoders' flush");

}  // namespace vemto
