/*
 * Runs the engine's event loop on a joinable thread for the trim dialog and keeps playing, paused
 * and drag-pause flags around the engine's global avp_ calls. Play opens the engine and starts the
 * thread; Stop sets m_stopping before avp_stop, so neither the refresh relay nor the ended
 * callback fires during a requested stop, and joins the thread before avp_deinit.
 */
#include "player/TrimPlayer.h"

#include "player/PlayerEngine.h"

#include <algorithm>

CTrimThread::CTrimThread(std::function<void()> entry) : m_entry(std::move(entry)) {}

CTrimThread::~CTrimThread() { Join(); }

void CTrimThread::Start() {
    // Joining first means Start never assigns over a joinable std::thread, which would terminate
    // the program.
    Join();
    m_thread = std::thread(m_entry);
}

void CTrimThread::Join() {
    if (m_thread.joinable()) m_thread.join();
}

TrimPlayer::TrimPlayer(void (*refresh)(void*), void (*ended)(void*), void* user)
    : m_refresh(refresh), m_ended(ended), m_user(user), m_thread([this] { PlayingThread(); }) {}

TrimPlayer::~TrimPlayer() { Stop(); }

SDL_Surface* TrimPlayer::Play(const std::string& path, int width, int height) {
    if (m_playing.load()) return nullptr;
    SDL_Surface* screen = avp_init(std::max(width, 2), std::max(height, 2));
    if (!screen) return nullptr;
    if (!avp_open(path.c_str())) {
        avp_deinit();
        return nullptr;
    }
    m_paused = false;
    m_dragPause = false;
    m_stopping = false;
    m_playing = true;
    m_thread.Start();
    return screen;
}

void TrimPlayer::PlayingThread() {
    avp_run(&TrimPlayer::EngineRefresh, this);
    // Ended is reported only when the loop finished without Stop asking for it.
    if (!m_stopping.load() && m_ended) m_ended(m_user);
}

void TrimPlayer::EngineRefresh(void* self) {
    auto* player = static_cast<TrimPlayer*>(self);
    if (player->m_playing.load() && !player->m_stopping.load() && player->m_refresh) player->m_refresh(player->m_user);
}

void TrimPlayer::TogglePause() {
    if (!m_playing.load()) return;
    avp_toggle_pause();
    m_paused = !m_paused.load();
}

void TrimPlayer::Stop() {
    if (!m_playing.load()) return;
    m_stopping = true;
    avp_stop();
    m_thread.Join();
    avp_deinit();
    m_playing = false;
    m_paused = false;
    m_dragPause = false;
    m_stopping = false;
}

void TrimPlayer::Seek(double seconds) {
    if (m_playing.load()) avp_set_cur_pos(seconds);
}

void TrimPlayer::BeginDrag() {
    // No drag pause is taken over a user pause or a second time, so EndDrag resumes only what a
    // drag paused.
    if (!m_playing.load() || m_paused.load() || m_dragPause) return;
    avp_toggle_pause();
    m_dragPause = true;
}

void TrimPlayer::EndDrag(double seconds) {
    if (!m_playing.load()) return;
    // A paused engine shows the picture at the new place by itself.
    Seek(seconds);
    if (!m_paused.load() && m_dragPause) {
        avp_toggle_pause();
        m_dragPause = false;
    }
}
