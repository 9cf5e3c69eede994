/*
 * Deinterlaces a packed 4:2:0 picture in place. Deinterlace splits the buffer into a luma plane
 * and two chroma planes, each chroma dimension half the luma one rounded up. Each plane gets
 * either a vertical [1 2 1] blend or a rebuild of its odd lines from its even ones, chosen by the
 * mode. BlendMarked leaves pictures alone unless they are marked interlaced.
 */
#include "kestrel/Deinterlace.h"

#include <cstring>
#include <vector>

namespace kestrel {

namespace {

/// [1 2 1] / 4 down each column: the fields' lines meet halfway, so combing turns to a blur.
void BlendPlane(uint8_t* plane, int width, int height) {
    // Planes under three rows stay as they are; the first and last rows are never changed.
    if (height < 3) return;
    // `above` keeps the previous row's original values, since that row has already been
    // overwritten. Swapping with `current` carries the saved row forward.
    std::vector<uint8_t> above(plane, plane + width), current(width);
    for (int row = 1; row + 1 < height; ++row) {
        uint8_t* line = plane + size_t(row) * width;
        const uint8_t* below = line + width;
        std::memcpy(current.data(), line, width);
        // The +2 rounds to nearest: 10, 20 and 30 give (10 + 40 + 30 + 2) / 4 = 20.
        for (int x = 0; x < width; ++x) line[x] = static_cast<uint8_t>((above[x] + 2 * current[x] + below[x] + 2) / 4);
        above.swap(current);
    }
}

/// Odd lines become the mean of the even lines above and below them.
void TopFieldPlane(uint8_t* plane, int width, int height) {
    for (int row = 1; row < height; row += 2) {
        uint8_t* line = plane + size_t(row) * width;
        const uint8_t* above = line - width;
        // In a plane of even height, the last odd row has no even row below it, so it copies the
        // row above. For height 4, row 3 copies row 2.
        const uint8_t* below = row + 1 < height ? line + width : above;
        for (int x = 0; x < width; ++x) line[x] = static_cast<uint8_t>((above[x] + below[x] + 1) / 2);
    }
}

}  // namespace

DeinterlaceMode DeinterlaceModeOf(int value) {
    // Only 1 to 3 name modes, so 0, negative and larger values all fall to None.
    return value >= 1 && value <= 3 ? static_cast<DeinterlaceMode>(value) : DeinterlaceMode::None;
}

void Deinterlace(uint8_t* planes, int width, int height, DeinterlaceMode mode, bool markedInterlaced) {
    if (mode == DeinterlaceMode::None || (mode == DeinterlaceMode::BlendMarked && !markedInterlaced)) return;
    // An odd luma width rounds up: 721 gives 361 chroma samples.
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    uint8_t* plane[3] = {planes, planes + size_t(width) * height,
                         planes + size_t(width) * height + size_t(chromaWidth) * chromaHeight};
    for (int index = 0; index < 3; ++index) {
        const int w = index == 0 ? width : chromaWidth, h = index == 0 ? height : chromaHeight;
        if (mode == DeinterlaceMode::TopField)
            TopFieldPlane(plane[index], w, h);
        else
            BlendPlane(plane[index], w, h);
    }
}

}  // namespace kestrel
