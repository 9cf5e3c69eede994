#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct SDL_Surface;

/// The engine's event loop for the trim panel, on a thread of its own. The thread is joined,
/// never left behind: once Join() has returned, the loop and its callbacks are over.
class CTrimThread {
public:
    explicit CTrimThread(std::function<void()> entry);
    ~CTrimThread();
    CTrimThread(const CTrimThread&) = delete;
    CTrimThread& operator=(const CTrimThread&) = delete;

    void Start();
    void Join();

private:
    std::function<void()> m_entry;
    std::thread m_thread;
};

/// The playing side of the trim dialog: starts the engine on a file, pauses and resumes it,
/// seeks, and stops it with its thread joined, so that another player can start at once.
/// Control calls come from one thread (the window's); the refresh callback runs on the engine's.
class TrimPlayer {
public:
    /// `refresh(user)` follows every refresh of the picture, on the engine's thread, while
    /// playing. `ended(user)` runs on the engine's thread when the loop ends by itself (the file
    /// could not be read); the owner then calls Stop() from its own thread.
    TrimPlayer(void (*refresh)(void* user), void (*ended)(void* user), void* user);
    ~TrimPlayer();
    TrimPlayer(const TrimPlayer&) = delete;
    TrimPlayer& operator=(const TrimPlayer&) = delete;

    /// Starts playing `path` into a surface of `width` × `height`; the surface, or null when the
    /// engine or the file cannot be opened (nothing is left running then).
    SDL_Surface* Play(const std::string& path, int width, int height);
    /// Pauses or resumes (the user's pause).
    void TogglePause();
    /// Ends playing: the engine stopped, its loop joined, its surface freed. Nothing when idle.
    void Stop();

    /// Seeks to `seconds`. A paused engine shows the picture there (the one whose time holds
    /// the place) and stays paused.
    void Seek(double seconds);
    /// The slider is being dragged: playing pauses for the drag (not a pause of the user's).
    void BeginDrag();
    /// The slider was let go at `seconds`: seeks there (a paused engine shows the picture
    /// there and stays paused), and resumes when only the drag had paused.
    void EndDrag(double seconds);

    bool IsPlaying() const { return m_playing.load(); }
    bool IsPaused() const { return m_paused.load(); }
    bool IsDragPaused() const { return m_dragPause; }

private:
    static void EngineRefresh(void* self);
    void PlayingThread();

    void (*m_refresh)(void*);
    void (*m_ended)(void*);
    void* m_user;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stopping{false};
    bool m_dragPause = false;
    CTrimThread m_thread;
};
