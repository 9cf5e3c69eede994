#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

// How a stored picture is shown: phones store the picture as the sensor saw it and tell players,
// by a display matrix on the stream, to turn (and sometimes mirror) it. The converter, the
// player and the probe read it the same way. This file needs the FFmpeg libraries only.

namespace vemto {

/// Mirrored left to right first when `flipped`, then turned clockwise by `rotation` degrees (0,
/// 90, 180 or 270): the picture then stands upright.
struct UprightTurn {
    int rotation = 0;
    bool flipped = false;

    bool Turns() const { return rotation != 0 || flipped; }
    /// Upright, the picture's sides change places.
    bool Sideways() const { return rotation == 90 || rotation == 270; }
};

/// What the stream's display matrix asks for; nothing when it has none (a matrix that turns by
/// another angle is taken to the nearest quarter turn).
UprightTurn StreamUprightTurn(const AVStream* stream);

}  // namespace vemto
