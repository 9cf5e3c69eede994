/*
 * Keeps a 24-bit blue-green-red surface and draws decoded frames into it, scaled to the surface's
 * height and centred. Show first turns the frame upright through Upright when asked, keeps a
 * reference to the result for Capture under m_shownLock, and then hands it to Draw. Draw scales
 * into the pixels under m_pixelsLock, the same lock Lock and Unlock hold while the host reads.
 * ForgetPicture drops that reference, so Capture returns 0 until the next Show.
 */
#include "player/Screen.h"

#include "player/BitmapFile.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>

Screen::Screen(int width, int height) {
    // The size is raised to at least 2 × 2, and the pixels are cleared to black over pitch × h
    // bytes, which includes any padding at the end of each row.
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 2), std::max(height, 2), 24, SDL_PIXELFORMAT_BGR24);
    if (m_surface) std::memset(m_surface->pixels, 0, size_t(m_surface->pitch) * m_surface->h);
}

Screen::~Screen() {
    sws_freeContext(m_scaler);
    sws_freeContext(m_storedScaler);
    av_frame_free(&m_shown);
    if (m_surface) SDL_FreeSurface(m_surface);
}

unsigned char* Screen::Lock() {
    m_pixelsLock.lock();
    return static_cast<unsigned char*>(m_surface->pixels);
}

void Screen::Unlock() { m_pixelsLock.unlock(); }

void Screen::Show(const AVFrame& frame, AVRational streamAspect, const vemto::UprightTurn& turn) {
    // When no turn is asked for, or the turned copy cannot be made (a zero size, a failed
    // allocation), the frame is shown as stored.
    AVFrame* upright = turn.Turns() ? Upright(frame, streamAspect, turn) : nullptr;
    const AVFrame& picture = upright ? *upright : frame;
    // The turned copy carries its own sample shape, already inverted when it is sideways, so that
    // shape replaces the stream's.
    if (upright) streamAspect = upright->sample_aspect_ratio;
    {
        std::lock_guard<std::mutex> lock(m_shownLock);
        if (!m_shown) m_shown = av_frame_alloc();
        if (m_shown) {
            av_frame_unref(m_shown);
            // The upright copy is freed below, but this reference keeps its buffer alive for
            // Capture.
            av_frame_ref(m_shown, &picture);
        }
    }
    Draw(picture, streamAspect);
    av_frame_free(&upright);
}

AVFrame* Screen::Upright(const AVFrame& frame, AVRational streamAspect, const vemto::UprightTurn& turn) {
    const int width = frame.width, height = frame.height;
    if (width <= 0 || height <= 0) return nullptr;
    // The picture as stored, in 24 bits a pixel; then every pixel to its upright place. A new
    // picture each time: the snapshot may still hold the one before.
    m_storedScaler = sws_getCachedContext(m_storedScaler, width, height, static_cast<AVPixelFormat>(frame.format),
                                          width, height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
    AVFrame* stored = av_frame_alloc();
    AVFrame* upright = av_frame_alloc();
    bool made = m_storedScaler && stored && upright;
    if (made) {
        stored->format = upright->format = AV_PIX_FMT_BGR24;
        stored->width = width;
        stored->height = height;
        upright->width = turn.Sideways() ? height : width;
        upright->height = turn.Sideways() ? width : height;
        made = av_frame_get_buffer(stored, 0) >= 0 && av_frame_get_buffer(upright, 0) >= 0;
    }
    if (made) {
        sws_scale(m_storedScaler, frame.data, frame.linesize, 0, height, stored->data, stored->linesize);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = stored->data[0] + size_t(y) * stored->linesize[0];
            for (int x = 0; x < width; ++x) {
                // Mirrored first, then turned clockwise.
                const int mx = turn.flipped ? width - 1 - x : x;
                int ux = mx, uy = y;
                // Example with width 4 and height 2: pixel (0,0) moves to (1,0), the top-right
                // corner of the 2-wide, 4-tall upright picture.
                if (turn.rotation == 90) ux = height - 1 - y, uy = mx;
                if (turn.rotation == 180) ux = width - 1 - mx, uy = height - 1 - y;
                if (turn.rotation == 270) ux = y, uy = width - 1 - mx;
                std::memcpy(upright->data[0] + size_t(uy) * upright->linesize[0] + size_t(ux) * 3, row + size_t(x) * 3,
                            3);
            }
        }
        AVRational sample = frame.sample_aspect_ratio.num ? frame.sample_aspect_ratio : streamAspect;
        // Turning sideways swaps each pixel's width and height, so a sample shape of 4:3 becomes
        // 3:4.
        if (turn.Sideways() && sample.num > 0 && sample.den > 0) sample = av_inv_q(sample);
        upright->sample_aspect_ratio = sample;
    }
    av_frame_free(&stored);
    if (!made) av_frame_free(&upright);
    return upright;
}

void Screen::ForgetPicture() {
    std::lock_guard<std::mutex> lock(m_shownLock);
    av_frame_free(&m_shown);
}

int Screen::Capture(const char* path) {
    std::lock_guard<std::mutex> lock(m_shownLock);
    if (!m_shown || !m_shown->data[0]) return 0;
    return write_bitmap_file(path, *m_shown);
}

void Screen::Draw(const AVFrame& frame, AVRational streamAspect) {
    // The width is a multiple of 8: the scaler writes 24-bit rows in groups of 8 pixels, and a
    // narrower last group would spill past the picture's rectangle (past the surface's end on
    // its last row when the picture fills the width).
    const int width = m_surface->w, height = m_surface->h;
    const AVRational sample = frame.sample_aspect_ratio.num ? frame.sample_aspect_ratio : streamAspect;
    // Example on a 640 × 480 surface with a 1920 × 1080 frame that has no sample shape: the aspect
    // is about 1.778, and w = 853 & ~7 = 848, which is too wide. So w becomes 640 and h = 360, and
    // y = (480 − 360) / 2 = 60.
    double aspect = sample.num ? av_q2d(sample) * frame.width / frame.height : 0;
    if (aspect <= 0) aspect = double(frame.width) / frame.height;
    int h = height;
    int w = static_cast<int>(std::lrint(h * aspect)) & ~7;
    if (w > width) {
        w = width & ~7;
        h = static_cast<int>(std::lrint(w / aspect)) & ~1;
    }
    const int x = (width - w) / 2, y = (height - h) / 2;
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Only a surface narrower than 8 pixels reaches this point.
    if (w < 8) return;  // no room for a picture
    m_scaler = sws_getCachedContext(m_scaler, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), w, h,
                                    AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_scaler) return;
    std::lock_guard<std::mutex> lock(m_pixelsLock);
    // The write starts at the picture's top-left corner, and the surface's pitch is passed as the
    // row stride, so the scaler writes only inside the centred rectangle.
    uint8_t* pixels = static_cast<uint8_t*>(m_surface->pixels) + y * m_surface->pitch + x * 3;
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int pitches[4] = {m_surface->pitch, 0, 0, 0};
    sws_scale(m_scaler, frame.data, frame.linesize, 0, frame.height, planes, pitches);
}
