/*
 * Drives the engine's avp_ calls for a host that gets two callbacks. Play sets up a surface, opens
 * the file and starts a thread running avp_run, which calls refresh on each engine refresh; when
 * the run returns without a Stop, ended is called. Pausing has two sources: m_paused for the
 * user's pause and m_dragPause for the pause a slider drag takes. Stop marks stopping first so no
 * callback fires while the engine winds down.
 */
#include "player/PlaybackController.h"

#include "player/PlayerEngine.h"

#include <algorithm>

PlaybackController::PlaybackController(void (*refresh)(void*), void (*ended)(void*), void* user)
    : m_refresh(refresh), m_ended(ended), m_user(user) {}

PlaybackController::~PlaybackController() { Stop(); }

SDL_Surface* PlaybackController::Play(const std::string& path, int width, int height) {
    if (m_playing.load()) return nullptr;
    // A size below two is raised: 0×1 becomes 2×2.
    SDL_Surface* screen = avp_init(std::max(width, 2), std::max(height, 2));
    if (!screen) return nullptr;
    if (!avp_open(path.c_str())) {
        // Undoing the set-up lets a later Play start over.
        avp_deinit();
        return nullptr;
    }
    m_paused = false;
    m_dragPause = false;
    m_stopping = false;
    m_playing = true;
    m_thread = std::thread([this] { PlayingThread(); });
    return screen;
}

void PlaybackController::PlayingThread() {
    avp_run(&PlaybackController::EngineRefresh, this);
    // m_stopping tells a Stop from the file's own end; ended fires only for the latter.
    if (!m_stopping.load() && m_ended) m_ended(m_user);
}

void PlaybackController::EngineRefresh(void* self) {
    auto* controller = static_cast<PlaybackController*>(self);
    if (controller->m_playing.load() && !controller->m_stopping.load() && controller->m_refresh)
        controller->m_refresh(controller->m_user);
}

void PlaybackController::TogglePause() {
    if (!m_playing.load()) return;
    if (m_dragPause) {
        // The engine is paused already: the pause goes on as the user's, and letting go of the
        // slider leaves it paused.
        m_dragPause = false;
        m_paused = true;
        return;
    }
    avp_toggle_pause();
    m_paused = !m_paused.load();
}

void PlaybackController::Stop() {
    if (!m_playing.load()) return;
    // Set before avp_stop so refresh and ended callbacks are skipped from now on.
    m_stopping = true;
    avp_stop();
    if (m_thread.joinable()) m_thread.join();
    // Only after the thread has joined, when the engine no longer runs.
    avp_deinit();
    m_playing = false;
    m_paused = false;
    m_dragPause = false;
    m_stopping = false;
}

void PlaybackController::Seek(double seconds) {
    if (m_playing.load()) avp_set_cur_pos(seconds);
}

void PlaybackController::BeginDrag() {
    // A drag pauses only a running engine, and only once.
    if (!m_playing.load() || m_paused.load() || m_dragPause) return;
    avp_toggle_pause();
    m_dragPause = true;
}

void PlaybackController::EndDrag(double seconds) {
    if (!m_playing.load()) return;
    // A paused engine shows the picture at the new place by itself.
    Seek(seconds);
    if (m_dragPause) {
        // Only the pause the drag took is undone; a user's pause stays.
        avp_toggle_pause();
        m_dragPause = false;
    }
}
