#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace vemto {

/// A picture laid over a frame: straight (not premultiplied) RGBA, 8 bits a channel, rows top to
/// bottom, its top left corner at `x`, `y` of the frame. Parts outside the frame are left out.
struct SubtitleOverlay {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

/// Whether `BlendOnto` can draw on pictures of `format`: planar, semi-planar or packed YUV and
/// RGB of 1 to 16 bits a sample, gray, with or without alpha. Not: hardware surfaces, palettes,
/// bit streams (1 bit a pixel), floating point, Bayer mosaics, XYZ.
bool CanBlendOnto(AVPixelFormat format);

/// Blends `overlay` onto `frame` (which must be writable and of a format `CanBlendOnto` takes).
/// Colours follow the frame's matrix and range; chroma samples that cover several pixels take
/// the mean of what those pixels would get; an alpha channel is composited too.
void BlendOnto(AVFrame& frame, const SubtitleOverlay& overlay);

/// `source` resampled to `width` x `height` pixels (filtered on premultiplied colours, so that
/// transparent pixels do not bleed their colour into the edges) and placed at `x`, `y`.
SubtitleOverlay ResampledOverlay(const SubtitleOverlay& source, int x, int y, int width, int height);

}  // namespace vemto
