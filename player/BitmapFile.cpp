/*
 * Writes a decoded frame as an uncompressed 24-bit BMP. libswscale first converts the frame,
 * whatever its pixel format, into a tightly packed BGR24 buffer. Put16 and Put32 then write the
 * header fields little-endian, and the rows follow from the bottom one up.
 */
#include "player/BitmapFile.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Low byte first, as BMP headers store their numbers.
void Put16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

int write_bitmap_file(const char* path, const AVFrame& picture) {
    if (!path) return -1;
    if (std::strlen(path) <= 3) return -2;
    const int width = picture.width, height = picture.height;
    if (width <= 0 || height <= 0) return -3;
    // The picture in blue, green, red order, as the file stores it.
    const int stride = width * 3;
    // Packed with no padding; the padding is added per row when the file is written.
    std::vector<uint8_t> pixels(size_t(stride) * height);
    SwsContext* convert =
        sws_getContext(width, height, static_cast<AVPixelFormat>(picture.format), width, height, AV_PIX_FMT_BGR24,
                       SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    // Conversion fails before any file is opened, so nothing is left on disk.
    if (!convert) return -3;
    uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(convert, picture.data, picture.linesize, 0, height, planes, strides);
    sws_freeContext(convert);

    // Never over an existing file.
    std::FILE* file = std::fopen(path, "wbx");
    if (!file) return -3;
    // Rows are rounded up to a multiple of 4 bytes: width 5 gives stride 15 and rowSize 16, while
    // width 4 gives 12 and 12.
    const uint32_t rowSize = (uint32_t(stride) + 3) & ~3u;
    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    // File size is the rows plus the 54 header bytes: a 5 by 2 picture gives 16 * 2 + 54 = 86.
    Put32(header, rowSize * height + 54);
    Put16(header, 0);
    Put16(header, 0);
    // The pixels start right after the 14-byte file header and the 40-byte information header.
    Put32(header, 54);
    Put32(header, 40);
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));  // positive: rows bottom-up
    Put16(header, 1);
    Put16(header, 24);
    for (int field = 0; field < 6; ++field) Put32(header, 0);  // compression .. important colours
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    // memcpy fills only `stride` bytes, so the padding bytes stay zero in every row.
    std::vector<uint8_t> row(rowSize, 0);
    for (int y = height - 1; y >= 0 && written; --y) {
        std::memcpy(row.data(), pixels.data() + size_t(y) * stride, size_t(stride));
        written = std::fwrite(row.data(), 1, rowSize, file) == rowSize;
    }
    // fclose runs even after a failed write; a failure of either gives -3.
    written = std::fclose(file) == 0 && written;
    return written ? 1 : -3;
}
