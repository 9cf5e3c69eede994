// Overlays blended onto pictures of every pixel format the blender says it takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "vemto/AvPointers.h"
#include "vemto/SubtitleOverlay.h"

namespace {

vemto::SubtitleOverlay WhiteBlock(int x, int y, int width, int height) {
    vemto::SubtitleOverlay overlay;
    overlay.x = x;
    overlay.y = y;
    overlay.width = width;
    overlay.height = height;
    overlay.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    return overlay;
}

/// The largest channel of the pixel at `x`, `y`, read back as RGB; -1 where it cannot be read.
int Brightness(const AVFrame& frame, int x, int y) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (!sws_isSupportedInput(format)) return -1;
    SwsContext* scaler = sws_getContext(frame.width, frame.height, format, frame.width, frame.height, AV_PIX_FMT_RGB24,
                                        SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler) return -1;
    std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
    uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {frame.width * 3, 0, 0, 0};
    sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scaler);
    const uint8_t* pixel = &rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
    return std::max({pixel[0], pixel[1], pixel[2]});
}

// Odd sizes leave chroma blocks cut at the right and bottom edges; two blocks hang over
// corners of the picture. Drawing must stay inside the picture's buffers (the sanitizer build
// checks that) and land where the overlay is.
TEST(SubtitleOverlay, every_drawable_format_takes_overlays_inside_and_across_its_edges) {
    av_log_set_level(AV_LOG_ERROR);
    std::set<std::string> drawable;
    for (const AVPixFmtDescriptor* desc = av_pix_fmt_desc_next(nullptr); desc; desc = av_pix_fmt_desc_next(desc)) {
        const AVPixelFormat format = av_pix_fmt_desc_get_id(desc);
        if (!vemto::CanBlendOnto(format)) continue;
        drawable.insert(desc->name);
        SCOPED_TRACE(desc->name);
        vemto::FramePtr frame = vemto::NewFrame();
        frame->format = format;
        frame->width = 37;
        frame->height = 21;
        ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
        ptrdiff_t linesizes[4];
        for (int i = 0; i < 4; ++i) linesizes[i] = frame->linesize[i];
        if (av_image_fill_black(frame->data, linesizes, format, AVCOL_RANGE_MPEG, frame->width, frame->height) < 0)
            for (int i = 0; i < 4 && frame->buf[i]; ++i) std::memset(frame->buf[i]->data, 0, frame->buf[i]->size);

        for (const vemto::SubtitleOverlay& overlay : {WhiteBlock(-4, -3, 10, 8), WhiteBlock(30, 16, 10, 8),
                                                      WhiteBlock(14, 7, 10, 8)})
            vemto::BlendOnto(*frame, overlay);

        const int inside = Brightness(*frame, 18, 10);
        if (inside < 0) continue;  // no way to read it back
        EXPECT_GT(inside, 200);
        EXPECT_GT(Brightness(*frame, 0, 0), 200);
        EXPECT_GT(Brightness(*frame, 36, 20), 200);
        EXPECT_LT(Brightness(*frame, 27, 3), 48);
    }
    for (const char* name : {"yuv420p", "yuvj420p", "yuv422p", "yuv444p", "nv12", "nv21", "yuv420p10le", "p010le",
                             "yuyv422", "gray", "rgb24", "bgr24", "rgba", "bgra", "argb", "rgb565le", "gbrp"})
        EXPECT_EQ(drawable.count(name), 1u) << name;
    for (AVPixelFormat format : {AV_PIX_FMT_PAL8, AV_PIX_FMT_MONOBLACK, AV_PIX_FMT_VAAPI, AV_PIX_FMT_GRAYF32LE})
        EXPECT_FALSE(vemto::CanBlendOnto(format)) << av_get_pix_fmt_name(format);
}

}  // namespace
