#pragma once

#include <atomic>
#include <string>
#include <thread>

struct SDL_Surface;

/// Plays a file through the engine for a window (the player window, the trim panel): starts
/// the engine and runs its event loop on a thread of its own, pauses and resumes, seeks, pauses
/// while the user drags a position slider, and stops with the thread joined, so that another
/// player can start at once. Control calls come from one thread (the window's); the callbacks
/// run on the engine's thread.
class PlaybackController {
public:
    /// `refresh(user)` follows every refresh of the picture while playing. `ended(user)` runs
    /// when the event loop ends by itself (the file could not be read); the owner then calls
    /// Stop() from its own thread.
    PlaybackController(void (*refresh)(void* user), void (*ended)(void* user), void* user);
    ~PlaybackController();
    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    /// Starts playing `path` into a surface of `width` × `height`; the surface, or null when
    /// already playing or when the engine or the file cannot be opened (nothing is left running
    /// then).
    SDL_Surface* Play(const std::string& path, int width, int height);
    /// Pauses or resumes (the user's pause). During a drag's pause, pausing makes it the user's.
    void TogglePause();
    /// Ends playing: the engine stopped, its loop joined, its surface freed. Nothing when idle.
    void Stop();

    /// Seeks to `seconds`. A paused engine shows the picture there (the one whose time holds
    /// the place) and stays paused.
    void Seek(double seconds);
    /// The slider is being dragged: playing pauses for the drag (not a pause of the user's).
    void BeginDrag();
    /// The slider was let go at `seconds`: seeks there, and resumes when only the drag had
    /// paused.
    void EndDrag(double seconds);

    bool IsPlaying() const { return m_playing.load(); }
    /// Paused by the user.
    bool IsPaused() const { return m_paused.load(); }
    /// Paused for a drag only.
    bool IsDragPaused() const { return m_dragPause; }

private:
    static void EngineRefresh(void* self);
    void PlayingThread();

    void (*m_refresh)(void*);
    void (*m_ended)(void*);
    void* m_user;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stopping{false};  ///< Stop is ending the loop: no callbacks from now on
    bool m_dragPause = false;             // control thread
    std::thread m_thread;                 ///< the event loop's
};
