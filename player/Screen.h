#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include "vemto/UprightTurn.h"

#include <mutex>

struct SDL_Surface;
struct SwsContext;

/// The 24-bit surface the host copies to the screen, and the picture on it for snapshots. The
/// event loop draws, the host reads the pixels between Lock and Unlock and saves snapshots.
class Screen {
public:
    /// A black surface of `width` × `height` (at least 2 × 2); Surface() is null when it cannot
    /// be made.
    Screen(int width, int height);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    SDL_Surface* Surface() const { return m_surface; }
    /// The pixels, held until Unlock: blue, green, red bytes per pixel.
    unsigned char* Lock();
    void Unlock();

    /// Draws `frame` (event loop): as tall as the surface, as wide as its shape makes it,
    /// centred; `streamAspect` is the stream's sample shape, for frames that carry none. The
    /// frame becomes the snapshot's source, so that a snapshot saves what is seen rather than
    /// the picture decoded next. `turn` stands a picture stored turned upright, as shown and as
    /// saved.
    void Show(const AVFrame& frame, AVRational streamAspect, const vemto::UprightTurn& turn = vemto::UprightTurn());
    /// No snapshot until the next picture shown (a new file).
    void ForgetPicture();
    /// Writes the picture shown as a BMP file: as `write_bitmap_file` does, 0 when no picture
    /// has been shown.
    int Capture(const char* path);

private:
    void Draw(const AVFrame& frame, AVRational streamAspect);
    /// A new picture of 24 bits a pixel: `frame` turned upright, its sample shape following; null
    /// when it cannot be made.
    AVFrame* Upright(const AVFrame& frame, AVRational streamAspect, const vemto::UprightTurn& turn);

    SDL_Surface* m_surface = nullptr;
    std::mutex m_pixelsLock;         ///< the surface's pixels
    SwsContext* m_scaler = nullptr;  // event loop
    SwsContext* m_storedScaler = nullptr;  ///< a turned picture into 24 bits at its own size (event loop)
    std::mutex m_shownLock;
    AVFrame* m_shown = nullptr;  ///< a reference to the picture on screen; guarded by m_shownLock
};
