#include "vemto/UprightTurn.h"

#include <cmath>
#include <cstdint>

namespace vemto {

UprightTurn StreamUprightTurn(const AVStream* stream) {
    UprightTurn turn;
    if (!stream) return turn;
    size_t size = 0;
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!matrix || size < 9 * sizeof(int32_t)) return turn;
    // The matrix maps a stored point (x, y), y running down, to (a x + c y, b x + d y), in 16.16
    // fixed point. A negative determinant mirrors: undone by a mirror first, what remains
    // turns the picture clockwise by atan2(b, a).
    double a = matrix[0] / 65536.0, b = matrix[1] / 65536.0;
    const double c = matrix[3] / 65536.0, d = matrix[4] / 65536.0;
    if (a * d - b * c < 0) {
        turn.flipped = true;
        a = -a;
        b = -b;
    }
    if (a == 0 && b == 0) return UprightTurn{};
    const double quarters = std::atan2(b, a) / (M_PI / 2);
    turn.rotation = (static_cast<int>(std::lround(quarters)) % 4 + 4) % 4 * 90;
    return turn;
}

}  // namespace vemto
