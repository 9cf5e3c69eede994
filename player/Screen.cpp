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
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 2), std::max(height, 2), 24, SDL_PIXELFORMAT_BGR24);
    if (m_surface) std::memset(m_surface->pixels, 0, size_t(m_surface->pitch) * m_surface->h);
}

Screen::~Screen() {
    sws_freeContext(m_scaler);
    av_frame_free(&m_shown);
    if (m_surface) SDL_FreeSurface(m_surface);
}

unsigned char* Screen::Lock() {
    m_pixelsLock.lock();
    return static_cast<unsigned char*>(m_surface->pixels);
}

void Screen::Unlock() { m_pixelsLock.unlock(); }

void Screen::Show(const AVFrame& frame, AVRational streamAspect) {
    {
        std::lock_guard<std::mutex> lock(m_shownLock);
        if (!m_shown) m_shown = av_frame_alloc();
        if (m_shown) {
            av_frame_unref(m_shown);
            av_frame_ref(m_shown, &frame);
        }
    }
    Draw(frame, streamAspect);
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
    if (w < 8) return;  // no room for a picture
    m_scaler = sws_getCachedContext(m_scaler, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), w, h,
                                    AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_scaler) return;
    std::lock_guard<std::mutex> lock(m_pixelsLock);
    uint8_t* pixels = static_cast<uint8_t*>(m_surface->pixels) + y * m_surface->pitch + x * 3;
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int pitches[4] = {m_surface->pitch, 0, 0, 0};
    sws_scale(m_scaler, frame.data, frame.linesize, 0, frame.height, planes, pitches);
}
