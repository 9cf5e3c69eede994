#include "tests/support/DisplayMatrix.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace qmtest {

bool SetDisplayMatrix(const std::string& path, int a, int b, int c, int d) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t box = bytes.find("tkhd");
    if (box == std::string::npos || box + 8 >= bytes.size()) return false;
    // After the type: version and flags, the times, track and duration (20 bytes, 32 in version
    // 1), 8 reserved bytes, layer, group, volume and 2 reserved bytes; then nine 32-bit values,
    // a b and d in 16.16 fixed point, the last column in 2.30.
    const size_t matrix = box + 4 + 4 + (bytes[box + 4] == 1 ? 32 : 20) + 8 + 8;
    if (matrix + 36 > bytes.size()) return false;
    const std::array<int64_t, 9> values = {int64_t(a) * 65536, int64_t(b) * 65536, 0, int64_t(c) * 65536,
                                           int64_t(d) * 65536, 0, 0, 0, int64_t(1) << 30};
    for (size_t index = 0; index < values.size(); ++index)
        for (int shift = 0; shift < 4; ++shift)
            bytes[matrix + index * 4 + shift] = static_cast<char>((uint32_t(values[index]) >> (24 - 8 * shift)) & 0xFF);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

}  // namespace qmtest
