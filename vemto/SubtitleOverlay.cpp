/*
 * Blends RGBA subtitle overlays into decoded frames of almost any plain pixel format, and resizes
 * overlays. Format handling is read from libavutil's pixel format descriptors: Sample locates one
 * component's bits, and ColourModel turns 8-bit RGB into the frame's own component values.
 * BlendOnto first works out the opacity and converted colour of every covered pixel once, then
 * walks each colour component's samples, averaging over chroma blocks, and finally merges the
 * frame's own alpha if it has one. ResampledOverlay scales an overlay with separable triangle
 * filters from FilterTaps, premultiplying alpha so transparent pixels lend no colour. CanBlendOnto
 * is the gate that keeps formats within what Sample can address.
 */
#include "vemto/SubtitleOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace vemto {

namespace {

/// Where one component of a pixel is kept, read from the pixel format's descriptor. A sample
/// whose bits reach past the first byte is read as a 16-bit word in the format's byte order,
/// which also covers components packed at bit level (565, 555, 10-bit RGB in 32 bits).
struct Sample {
    int plane = 0;
    int step = 0;
    int offset = 0;
    int shift = 0;
    // The component's largest value; shifted left, it is also the mask of the component's bits.
    unsigned max = 0;
    // The component's bits pass the first byte, so two bytes are read as one word.
    bool wide = false;
    bool bigEndian = false;
};

// Example: a component of depth 10 and shift 0 gives max 1023 and wide true; depth 5 with shift 3
// gives max 31 and, since 3 + 5 = 8, a single byte.
Sample SampleOf(const AVPixFmtDescriptor& desc, int component) {
    const AVComponentDescriptor& c = desc.comp[component];
    Sample sample;
    sample.plane = c.plane;
    sample.step = c.step;
    sample.offset = c.offset;
    sample.shift = c.shift;
    sample.max = (1u << c.depth) - 1;
    sample.wide = c.shift + c.depth > 8;
    sample.bigEndian = (desc.flags & AV_PIX_FMT_FLAG_BE) != 0;
    // A byte-sized field of a big-endian word: the descriptor counts its offset from the
    // word's low byte, which comes second.
    if (!sample.wide && sample.bigEndian) sample.offset += 1;
    return sample;
}

// x and y are in this component's own sample grid, already divided down for subsampled chroma; the
// row offset is widened to ptrdiff_t so a large or negative linesize does not overflow int.
uint8_t* SampleAt(AVFrame& frame, const Sample& sample, int x, int y) {
    return frame.data[sample.plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[sample.plane] +
           static_cast<std::ptrdiff_t>(x) * sample.step + sample.offset;
}

// Example: bytes {0x12, 0x03}, little-endian, shift 0, max 1023: word 0x0312, masked to 786.
unsigned ReadSample(const uint8_t* at, const Sample& sample) {
    unsigned word = at[0];
    if (sample.wide) word = sample.bigEndian ? (at[0] << 8 | at[1]) : (at[1] << 8 | at[0]);
    return (word >> sample.shift) & sample.max;
}

// Only the component's own bits are replaced, so neighbours packed into the same byte or word keep
// their values; callers pass values already limited to 0..max.
void WriteSample(uint8_t* at, const Sample& sample, unsigned value) {
    const unsigned mask = sample.max << sample.shift;
    if (!sample.wide) {
        at[0] = static_cast<uint8_t>((at[0] & ~mask) | (value << sample.shift));
        return;
    }
    unsigned word = sample.bigEndian ? (at[0] << 8 | at[1]) : (at[1] << 8 | at[0]);
    word = (word & ~mask) | (value << sample.shift);
    at[sample.bigEndian ? 0 : 1] = static_cast<uint8_t>(word >> 8);
    at[sample.bigEndian ? 1 : 0] = static_cast<uint8_t>(word);
}

// These formats mean full range even when the frame's colour range field says nothing.
bool IsFullRangeYuvFormat(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return false;
    }
}

/// Turns 8-bit RGB into the frame's own sample values (R, G, B; or Y, Cb, Cr; or gray).
class ColourModel {
public:
    // Picks the luma weights from the frame's colour space and notes whether samples use the full
    // scale or the limited 16..235 and 16..240 one.
    ColourModel(const AVFrame& frame, const AVPixFmtDescriptor& desc) : m_rgb((desc.flags & AV_PIX_FMT_FLAG_RGB) != 0) {
        const auto format = static_cast<AVPixelFormat>(frame.format);
        // Gray covers one-component and gray-with-alpha formats, which have fewer than three
        // components and no RGB flag.
        const bool gray = !m_rgb && desc.nb_components < 3;
        // Gray pictures without a stated range come from still-picture decoders, which use all
        // values; so do the yuvj formats.
        m_full = frame.color_range == AVCOL_RANGE_JPEG || IsFullRangeYuvFormat(format) ||
                 (gray && frame.color_range == AVCOL_RANGE_UNSPECIFIED);
        switch (frame.colorspace) {
        case AVCOL_SPC_BT709: m_kr = 0.2126, m_kb = 0.0722; break;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: m_kr = 0.2627, m_kb = 0.0593; break;
        case AVCOL_SPC_SMPTE240M: m_kr = 0.212, m_kb = 0.087; break;
        case AVCOL_SPC_FCC: m_kr = 0.30, m_kb = 0.11; break;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: m_kr = 0.299, m_kb = 0.114; break;
        default:
            // Unstated: high definition pictures are BT.709, standard definition BT.601.
            if (frame.height > 576) m_kr = 0.2126, m_kb = 0.0722;
            else m_kr = 0.299, m_kb = 0.114;
            break;
        }
        // Components the format lacks keep depth 8; Convert still fills three values, but
        // BlendOnto reads only as many as the format has colour components.
        for (int c = 0; c < 3 && c < desc.nb_components; ++c) m_depth[c] = desc.comp[c].depth;
    }

    /// Sample values for components 0..2, each in its component's own scale.
    std::array<float, 3> Convert(uint8_t red, uint8_t green, uint8_t blue) const {
        // Example: white (255, 255, 255) on a limited-range 10-bit frame gives luma 1 and both
        // differences 0, so Y = (16 + 219) * 4 = 940 and Cb = Cr = 128 * 4 = 512; in 8-bit full
        // range the chroma is 0.5 * 255 = 127.5.
        const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
        std::array<float, 3> out{};
        if (m_rgb) {
            const double rgb[3] = {r, g, b};
            for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(rgb[c] * ((1u << m_depth[c]) - 1));
            return out;
        }
        const double luma = m_kr * r + (1 - m_kr - m_kb) * g + m_kb * b;
        // Both differences fall within -0.5..0.5, so adding 0.5 maps them onto the full scale.
        const double blueDifference = (b - luma) / (2 * (1 - m_kb));
        const double redDifference = (r - luma) / (2 * (1 - m_kr));
        const double values[3] = {luma, blueDifference, redDifference};
        for (int c = 0; c < 3; ++c) {
            const double max = (1u << m_depth[c]) - 1;
            // One 8-bit step at this depth: 1 at 8 bits, 4 at 10 bits, so the limited-range
            // constants scale with depth.
            const double unit = std::ldexp(1.0, m_depth[c] - 8);  // one 8-bit step
            if (m_full) out[c] = static_cast<float>(c == 0 ? values[c] * max : (values[c] + 0.5) * max);
            else out[c] = static_cast<float>(c == 0 ? (16 + 219 * values[c]) * unit : (128 + 224 * values[c]) * unit);
        }
        return out;
    }

private:
    bool m_rgb;
    bool m_full = false;
    double m_kr = 0.299;
    double m_kb = 0.114;
    int m_depth[3] = {8, 8, 8};
};

/// The source pixels each target pixel takes, with their weights: a triangle filter as wide as
/// one target pixel in source pixels (at least one source pixel), so that shrinking averages.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Example: shrinking 4 pixels to 2 gives scale 0.5 and radius 2; target 0 centres at 0.5 and takes
// sources 0..2 with weights 0.75, 0.75 and 0.25, normalised to about 0.43, 0.43 and 0.14.
std::vector<Taps> FilterTaps(int sourceSize, int targetSize) {
    std::vector<Taps> taps(targetSize);
    const double scale = static_cast<double>(targetSize) / sourceSize;
    const double radius = std::max(1.0, 1.0 / scale);
    for (int t = 0; t < targetSize; ++t) {
        // Maps the target pixel's centre into source coordinates, so pixel centres line up rather
        // than pixel edges.
        const double center = (t + 0.5) / scale - 0.5;
        const int first = std::max(0, static_cast<int>(std::ceil(center - radius)));
        const int last = std::min(sourceSize - 1, static_cast<int>(std::floor(center + radius)));
        taps[t].first = first;
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            const double weight = std::max(0.0, 1 - std::fabs(s - center) / radius);
            taps[t].weights.push_back(static_cast<float>(weight));
            sum += weight;
        }
        if (sum <= 0) {
            // Past the source's edge: take the nearest pixel.
            taps[t].first = std::min(std::max(0, static_cast<int>(std::lround(center))), sourceSize - 1);
            taps[t].weights.assign(1, 1.0f);
            continue;
        }
        // Weights always sum to 1, so a flat area keeps its value at any scale.
        for (float& weight : taps[t].weights) weight = static_cast<float>(weight / sum);
    }
    return taps;
}

}  // namespace

// Besides rejecting hardware, bitstream, palette, float, Bayer and XYZ formats, this requires
// every component to fit in 16 bits within planes 0..3, which is all that ReadSample and
// WriteSample can address.
bool CanBlendOnto(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc || desc->nb_components < 1) return false;
    if (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL |
                       AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BAYER))
        return false;
    if (format == AV_PIX_FMT_XYZ12LE || format == AV_PIX_FMT_XYZ12BE) return false;
    for (int c = 0; c < desc->nb_components; ++c) {
        const AVComponentDescriptor& component = desc->comp[c];
        if (component.depth < 1 || component.shift < 0 || component.shift + component.depth > 16) return false;
        if (component.plane < 0 || component.plane > 3 || component.step < 1) return false;
    }
    return true;
}

void BlendOnto(AVFrame& frame, const SubtitleOverlay& overlay) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (!CanBlendOnto(format)) return;
    // An overlay whose pixel buffer is shorter than width * height * 4 is left undrawn.
    if (overlay.rgba.size() < static_cast<size_t>(overlay.width) * overlay.height * 4) return;
    const AVPixFmtDescriptor& desc = *av_pix_fmt_desc_get(format);

    // Clips the overlay to the frame. Example: x = -10 and width 50 on a 30-wide frame gives left
    // 0 and right 30, so the source row starts at column 10.
    const int left = std::max(overlay.x, 0);
    const int top = std::max(overlay.y, 0);
    const int right = std::min(overlay.x + overlay.width, frame.width);
    const int bottom = std::min(overlay.y + overlay.height, frame.height);
    if (left >= right || top >= bottom) return;
    const int clipWidth = right - left;

    // Each covered pixel's opacity and colour in the frame's terms, worked out once for all
    // components.
    const ColourModel model(frame, desc);
    // Both buffers cover only the clipped area, row by row at clipWidth per row.
    std::vector<float> opacity(static_cast<size_t>(clipWidth) * (bottom - top));
    std::vector<std::array<float, 3>> colour(opacity.size());
    for (int y = top; y < bottom; ++y) {
        const uint8_t* source = &overlay.rgba[(static_cast<size_t>(y - overlay.y) * overlay.width + (left - overlay.x)) * 4];
        for (int x = left; x < right; ++x, source += 4) {
            const size_t at = static_cast<size_t>(y - top) * clipWidth + (x - left);
            opacity[at] = source[3] / 255.0f;
            // Transparent pixels skip the conversion; their colour stays zero and their zero
            // opacity keeps it out of every sum.
            if (source[3]) colour[at] = model.Convert(source[0], source[1], source[2]);
        }
    }

    const bool rgb = (desc.flags & AV_PIX_FMT_FLAG_RGB) != 0;
    const bool hasAlpha = (desc.flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    // The alpha component is excluded here and handled after the colour components.
    const int colourComponents = std::min(3, desc.nb_components - (hasAlpha ? 1 : 0));
    for (int c = 0; c < colourComponents; ++c) {
        const bool chroma = !rgb && (c == 1 || c == 2);
        const int shiftX = chroma ? desc.log2_chroma_w : 0;
        const int shiftY = chroma ? desc.log2_chroma_h : 0;
        const Sample sample = SampleOf(desc, c);
        // A chroma sample stands for a block of pixels: it takes the mean of what each of them
        // would become, counting the block's pixels uncovered by the overlay as unchanged.
        for (int sampleY = top >> shiftY; sampleY <= (bottom - 1) >> shiftY; ++sampleY) {
            const int blockTop = sampleY << shiftY;
            // The block is cut at the frame's edge, so an odd last row or column averages over
            // only the pixels that exist.
            const int blockBottom = std::min((sampleY + 1) << shiftY, frame.height);
            for (int sampleX = left >> shiftX; sampleX <= (right - 1) >> shiftX; ++sampleX) {
                const int blockLeft = sampleX << shiftX;
                const int blockRight = std::min((sampleX + 1) << shiftX, frame.width);
                float cover = 0;
                float added = 0;
                for (int y = std::max(blockTop, top); y < std::min(blockBottom, bottom); ++y) {
                    for (int x = std::max(blockLeft, left); x < std::min(blockRight, right); ++x) {
                        const size_t at = static_cast<size_t>(y - top) * clipWidth + (x - left);
                        cover += opacity[at];
                        added += opacity[at] * colour[at][c];
                    }
                }
                if (cover <= 0) continue;
                // Example: a 4-pixel block with one pixel covered at full opacity by value 200
                // over an old value of 100 gives 100 * 0.75 + 200 / 4 = 125.
                const float pixels = static_cast<float>((blockBottom - blockTop) * (blockRight - blockLeft));
                uint8_t* at = SampleAt(frame, sample, sampleX, sampleY);
                const float old = static_cast<float>(ReadSample(at, sample));
                const float value = old * (1 - cover / pixels) + added / pixels;
                WriteSample(at, sample, static_cast<unsigned>(std::clamp(std::lround(value), 0L, static_cast<long>(sample.max))));
            }
        }
    }

    if (hasAlpha) {
        // The picture's own transparency: the overlay covers what it covers.
        const Sample sample = SampleOf(desc, desc.nb_components - 1);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const float a = opacity[static_cast<size_t>(y - top) * clipWidth + (x - left)];
                if (a <= 0) continue;
                uint8_t* at = SampleAt(frame, sample, x, y);
                const float old = static_cast<float>(ReadSample(at, sample)) / sample.max;
                // The usual "over" rule: an overlay opacity of 0.5 on an old alpha of 0.5 gives
                // 0.75.
                WriteSample(at, sample, static_cast<unsigned>(std::lround((a + old * (1 - a)) * sample.max)));
            }
        }
    }
}

// On a non-positive size or a short source buffer, the result keeps its position but has no
// pixels, which BlendOnto then skips.
SubtitleOverlay ResampledOverlay(const SubtitleOverlay& source, int x, int y, int width, int height) {
    SubtitleOverlay target;
    target.x = x;
    target.y = y;
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return target;
    if (source.rgba.size() < static_cast<size_t>(source.width) * source.height * 4) return target;
    target.width = width;
    target.height = height;
    if (width == source.width && height == source.height) {
        target.rgba = source.rgba;
        return target;
    }

    // Colours are premultiplied by opacity (0..1) while alpha stays on 0..255, so transparent
    // pixels' colours cannot bleed into the edges of what shows.
    std::vector<float> premultiplied(static_cast<size_t>(source.width) * source.height * 4);
    for (size_t i = 0; i < premultiplied.size(); i += 4) {
        const float a = source.rgba[i + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) premultiplied[i + c] = source.rgba[i + c] * a;
        premultiplied[i + 3] = source.rgba[i + 3];
    }
    const std::vector<Taps> across = FilterTaps(source.width, width);
    const std::vector<Taps> down = FilterTaps(source.height, height);

    // Horizontal pass first: the intermediate has the target width and the source height.
    std::vector<float> rows(static_cast<size_t>(width) * source.height * 4, 0.0f);
    for (int sy = 0; sy < source.height; ++sy) {
        for (int tx = 0; tx < width; ++tx) {
            float* out = &rows[(static_cast<size_t>(sy) * width + tx) * 4];
            const Taps& taps = across[tx];
            for (size_t k = 0; k < taps.weights.size(); ++k) {
                const float* in = &premultiplied[(static_cast<size_t>(sy) * source.width + taps.first + k) * 4];
                for (int c = 0; c < 4; ++c) out[c] += taps.weights[k] * in[c];
            }
        }
    }
    target.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (int ty = 0; ty < height; ++ty) {
        const Taps& taps = down[ty];
        for (int tx = 0; tx < width; ++tx) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < taps.weights.size(); ++k) {
                const float* in = &rows[((taps.first + k) * width + tx) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += taps.weights[k] * in[c];
            }
            uint8_t* out = &target.rgba[(static_cast<size_t>(ty) * width + tx) * 4];
            const float a = std::clamp(sum[3], 0.0f, 255.0f);
            out[3] = static_cast<uint8_t>(std::lround(a));
            // A fully transparent result keeps zero colour; anything else is divided by its alpha
            // again to undo the premultiplication.
            if (out[3] == 0) continue;
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c] * 255.0f / a), 0L, 255L));
        }
    }
    return target;
}

}  // namespace vemto
