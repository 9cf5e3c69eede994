#pragma once

#include <cstdint>

namespace kestrel {

enum class DeinterlaceMode {
    None = 0,
    Blend = 1,        ///< every picture: each line mixed with its neighbours, both fields kept
    TopField = 2,     ///< every picture: the bottom field's lines rebuilt from the top field's
    BlendMarked = 3,  ///< as Blend, for the pictures the stream marks as interlaced only
};

/// The mode a DVD parameter value names; values outside the list mean no deinterlacing.
DeinterlaceMode DeinterlaceModeOf(int value);

/// Deinterlaces a picture of packed 4:2:0 planes (luma `width` x `height`, then the two chroma
/// planes of half the size each) in place.
void Deinterlace(uint8_t* planes, int width, int height, DeinterlaceMode mode, bool markedInterlaced);

}  // namespace kestrel
