#pragma once

#include <string>

namespace qmtest {

/// Writes a display matrix into the first track of an MP4 or QuickTime file (its "tkhd" box), as
/// a phone writes it for a picture stored as the sensor saw it: the stored point (x, y), y
/// running down, is shown at (a x + c y, b x + d y), each of a b c d being -1, 0 or 1. (0, 1, -1,
/// 0) turns the picture clockwise by a quarter, (-1, 0, 0, 1) mirrors it. False when the file
/// has no such box or cannot be written.
bool SetDisplayMatrix(const std::string& path, int a, int b, int c, int d);

}  // namespace qmtest
