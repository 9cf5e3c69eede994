// The preview player's engine: an engine object per avp_init, holding the screen and the file
// playing. A file plays in parts: the demuxer reads it on the demux thread, the picture output
// decodes pictures on a thread of its own and shows each when its time comes, the sound output
// decodes sound in the audio device's callback and keeps it on the picture's clock, and the
// event loop, on the host's thread, refreshes the picture at the times the picture output asks.
// Inside the engine every time is in seconds.
#include "player/PlayerEngine.h"

#include "base/TimeUnits.h"
#include "player/Demuxer.h"
#include "player/PictureOutput.h"
#include "player/PlaybackClock.h"
#include "player/Screen.h"
#include "player/SoundOutput.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace {

IfoParameters& DvdParameters() {
    static IfoParameters parameters = PlayerIfoParameters();
    return parameters;
}

/// One file playing: its clocks, its reader and its two outputs, and the demux thread that
/// opens them, reads, and closes them again.
class Playback {
public:
    /// `failed` runs on the demux thread when the file cannot be played.
    Playback(const std::string& path, Screen& screen, bool soundDevice, std::function<void()> failed)
        : demuxer(path),
          picture(demuxer, clock, screen),
          sound(demuxer, clock),
          m_soundDevice(soundDevice),
          m_failed(std::move(failed)) {}
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    bool Start() {
        m_thread = SDL_CreateThread(&Playback::DemuxThread, "demux", this);
        return m_thread != nullptr;
    }
    /// Ends playing and waits for the demux thread (which waits for the others).
    void Stop() {
        demuxer.Abort();
        SDL_WaitThread(m_thread, nullptr);
        m_thread = nullptr;
    }

    PlaybackClock clock;
    Demuxer demuxer;
    PictureOutput picture;
    SoundOutput sound;

private:
    static int DemuxThread(void* playback) {
        static_cast<Playback*>(playback)->Read();
        return 0;
    }

    void Read() {
        bool failed = !demuxer.Open(DvdParameters());
        if (!failed) {
            // The sound first: a file whose sound cannot be played plays without it.
            const int audioIndex = demuxer.FirstStream(AVMEDIA_TYPE_AUDIO);
            const int videoIndex = demuxer.FirstStream(AVMEDIA_TYPE_VIDEO);
            if (audioIndex >= 0 && m_soundDevice) {
                if (AVCodecContext* decoder = demuxer.OpenDecoder(audioIndex)) sound.Open(audioIndex, decoder);
            }
            if (videoIndex >= 0) {
                if (AVCodecContext* decoder = demuxer.OpenDecoder(videoIndex)) {
                    clock.SetPictureLeads(true);
                    if (!picture.Open(videoIndex, decoder)) clock.SetPictureLeads(false);
                }
            }
            if (!sound.IsOpen() && !picture.IsOpen()) {
                std::fprintf(stderr, "%s: could not open codecs\n", demuxer.Path().c_str());
                failed = true;
            } else {
                failed = !demuxer.Run(sound.IsOpen() ? audioIndex : -1, picture.IsOpen() ? videoIndex : -1, clock);
            }
        }
        sound.Close();
        picture.Close();
        clock.SetPictureLeads(false);
        demuxer.Close();
        if (failed && m_failed) m_failed();
    }

    const bool m_soundDevice;
    const std::function<void()> m_failed;
    SDL_Thread* m_thread = nullptr;
};

/// The engine of one avp_init: SDL started, the screen, the file playing and the event loop.
class Engine {
public:
    /// Starts SDL and makes the screen; Surface() is null when either fails.
    Engine(int width, int height) {
        // SDL would turn SIGINT and SIGTERM into a quit event of the engine's loop, so that
        // ending the program by a signal would only stop the preview; the host keeps its own
        // signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) < 0) {
            std::fprintf(stderr, "Could not initialize SDL - %s\n", SDL_GetError());
            return;
        }
        m_sdl = true;
        // Without a sound device the player still shows pictures.
        m_soundDevice = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!m_soundDevice) std::fprintf(stderr, "SDL_OpenAudio: %s\n", SDL_GetError());
        const Uint32 first = SDL_RegisterEvents(2);
        if (first != Uint32(-1)) {
            m_refreshEvent = first;
            m_quitEvent = first + 1;
        }
        m_screen = std::make_unique<Screen>(width, height);
    }

    ~Engine() {
        Close();
        m_screen.reset();
        if (m_soundDevice) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Stops the timers (after which none fires) and empties the event queue.
        if (m_sdl) SDL_Quit();
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    SDL_Surface* Surface() const { return m_screen ? m_screen->Surface() : nullptr; }
    Screen& GetScreen() { return *m_screen; }

    int Open(const char* path) {
        if (!m_refreshEvent) return 0;
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        Close();
        m_screen->ForgetPicture();
        const int generation = m_generation.load();
        auto playback =
            std::make_unique<Playback>(path, *m_screen, m_soundDevice, [this, generation] { PostQuit(generation); });
        ScheduleRefresh(0.040);
        if (!playback->Start()) return 0;
        m_playback = std::move(playback);
        return 1;
    }

    int Run(void (*callback)(void*), void* user) {
        {
            std::lock_guard<std::mutex> lock(m_loopLock);
            m_loopRunning = true;
        }
        m_loopThread = SDL_ThreadID();
        while (!m_exitLoop.load()) {
            SDL_Event event;
            if (!SDL_WaitEventTimeout(&event, 100)) continue;
            if (event.type == SDL_QUIT) break;
            if (event.type == m_quitEvent && event.user.code == m_generation.load()) break;
            if (event.type != m_refreshEvent) continue;
            {
                std::lock_guard<std::recursive_mutex> lock(m_lock);
                if (!m_playback || event.user.code != m_generation.load()) continue;
                Refresh(*m_playback);
            }
            if (callback) callback(user);
        }
        m_loopThread = 0;
        {
            std::lock_guard<std::mutex> lock(m_loopLock);
            m_loopRunning = false;
        }
        m_loopEnded.notify_all();
        return 1;
    }

    void Stop() {
        m_exitLoop = true;
        Close();
        // Wait for the event loop to leave (it looks at the flag at least every 100 ms), unless
        // this is its own thread, so that what comes next may shut SDL down.
        if (m_loopThread.load() != SDL_ThreadID()) {
            std::unique_lock<std::mutex> lock(m_loopLock);
            m_loopEnded.wait_for(lock, std::chrono::seconds(2), [this] { return !m_loopRunning; });
        }
    }

    void TogglePause() {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_playback) return;
        if (!m_playback->clock.IsPaused()) {
            m_playback->clock.Pause();
            return;
        }
        const double pausedFor = m_playback->clock.Resume();
        // Pictures not started yet start their timing when they do.
        if (m_playback->picture.IsOpen()) m_playback->picture.Postpone(pausedFor);
    }

    double Position() {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_playback) return 0;
        const double position = m_playback->clock.Master();
        if (position < 0 && m_playback->demuxer.IsDvd()) return m_playback->demuxer.DvdPosition();
        // Before the first picture or sound the clock reads 0, which is before a late first stamp.
        return std::max(0.0, position - m_playback->demuxer.StartSeconds());
    }

    void Seek(double seconds) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_playback) return;
        if (m_playback->clock.IsPaused()) m_playback->picture.ShowNextWhilePaused();
        m_playback->demuxer.Seek(seconds);
    }

    /// Whole seconds.
    double Length() {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_playback ? std::floor(m_playback->demuxer.Duration()) : 0;
    }

    template <typename Question>
    bool Ask(Question question) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_playback && question(*m_playback);
    }

    bool Clocks(double* picture, double* sound) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_playback) return false;
        const PlaybackClock& clock = m_playback->clock;
        if (picture) *picture = m_playback->picture.IsOpen() && clock.picture.IsSet() ? clock.picture.Value() : -1;
        if (sound) *sound = m_playback->sound.IsOpen() && clock.sound.IsSet() ? clock.sound.ReadAt(clock.Now()) : -1;
        return true;
    }

private:
    /// Ends the file playing, if any.
    void Close() {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_playback) return;
        m_playback->Stop();
        m_playback.reset();
        ++m_generation;  // events still on their way belong to nobody now
        std::fflush(stdout);
    }

    void Refresh(Playback& playback) {
        if (playback.clock.IsPaused()) {
            playback.picture.ShowPausedPicture();
            ScheduleRefresh(0.010);
        } else if (playback.picture.IsOpen()) {
            playback.picture.Refresh([this](double seconds) { ScheduleRefresh(seconds); });
        } else if (playback.sound.IsOpen()) {
            ScheduleRefresh(0.040);
        } else {
            ScheduleRefresh(0.100);
        }
    }

    // A timer carries the event it pushes and the generation of the playback that set it, both
    // in its one parameter: a refresh set by a playback since closed must not reach the next.
    static_assert(sizeof(uintptr_t) >= 8, "a timer's parameter holds two 32-bit numbers");

    static Uint32 TimerFired(Uint32, void* parameter) {
        const auto packed = reinterpret_cast<uintptr_t>(parameter);
        SDL_Event event{};
        event.type = static_cast<Uint32>(packed >> 32);
        event.user.code = static_cast<int32_t>(static_cast<uint32_t>(packed));
        SDL_PushEvent(&event);
        return 0;  // once
    }

    void ScheduleRefresh(double seconds) {
        const uintptr_t packed = uintptr_t(m_refreshEvent) << 32 | static_cast<uint32_t>(m_generation.load());
        SDL_AddTimer(static_cast<Uint32>(std::max<int64_t>(MillisecondsFromSeconds(seconds + 0.0005), 1)), &Engine::TimerFired,
                     reinterpret_cast<void*>(packed));
    }

    void PostQuit(int generation) {
        SDL_Event event{};
        event.type = m_quitEvent;
        event.user.code = generation;
        SDL_PushEvent(&event);
    }

    bool m_sdl = false;          ///< SDL started (ended by the destructor)
    bool m_soundDevice = false;  ///< SDL's audio started
    Uint32 m_refreshEvent = 0, m_quitEvent = 0;
    std::unique_ptr<Screen> m_screen;
    std::recursive_mutex m_lock;           ///< the playback's existence: open, refresh, position, stop
    std::unique_ptr<Playback> m_playback;  // guarded by m_lock
    std::atomic<int> m_generation{0};      ///< which playback an event belongs to
    std::atomic<bool> m_exitLoop{false};
    std::mutex m_loopLock;
    std::condition_variable m_loopEnded;
    bool m_loopRunning = false;  // guarded by m_loopLock
    std::atomic<SDL_threadID> m_loopThread{0};
};

/// The engine between avp_init and avp_deinit; the host calls avp_deinit once nothing else
/// uses the engine.
std::atomic<Engine*> g_engine{nullptr};

}  // namespace

SDL_Surface* avp_init(int width, int height) {
    delete g_engine.exchange(nullptr);
    auto engine = std::make_unique<Engine>(width, height);
    if (!engine->Surface()) return nullptr;
    g_engine = engine.release();
    return g_engine.load()->Surface();
}

int avp_open(const char* path) {
    Engine* engine = g_engine.load();
    return path && engine ? engine->Open(path) : 0;
}

int avp_run(void (*callback)(void*), void* user) {
    Engine* engine = g_engine.load();
    return engine ? engine->Run(callback, user) : 1;
}

int avp_toggle_pause() {
    if (Engine* engine = g_engine.load()) engine->TogglePause();
    return 1;
}

double avp_get_cur_pos() {
    Engine* engine = g_engine.load();
    return engine ? engine->Position() : 0;
}

void avp_set_cur_pos(double seconds) {
    if (Engine* engine = g_engine.load()) engine->Seek(seconds);
}

double avp_get_length() {
    Engine* engine = g_engine.load();
    return engine ? engine->Length() : 0;
}

int avp_capture(const char* path) {
    Engine* engine = g_engine.load();
    return engine ? engine->GetScreen().Capture(path) : 0;
}

unsigned char* avp_lock() {
    Engine* engine = g_engine.load();
    return engine ? engine->GetScreen().Lock() : nullptr;
}

void avp_unlock() {
    if (Engine* engine = g_engine.load()) engine->GetScreen().Unlock();
}

int avp_stop() {
    if (Engine* engine = g_engine.load()) engine->Stop();
    return 1;
}

int avp_deinit() {
    delete g_engine.exchange(nullptr);
    return 1;
}

IfoParameters& avp_dvd_parameters() { return DvdParameters(); }

bool avp_is_paused() {
    Engine* engine = g_engine.load();
    return engine && engine->Ask([](const Playback& playback) { return playback.clock.IsPaused(); });
}

bool avp_has_video() {
    Engine* engine = g_engine.load();
    return engine && engine->Ask([](const Playback& playback) { return playback.picture.IsOpen(); });
}

bool avp_has_audio() {
    Engine* engine = g_engine.load();
    return engine && engine->Ask([](const Playback& playback) { return playback.sound.IsOpen(); });
}

bool avp_at_end() {
    Engine* engine = g_engine.load();
    return engine && engine->Ask([](const Playback& playback) { return playback.demuxer.AtEnd(); });
}

bool avp_get_clocks(double* picture, double* sound) {
    Engine* engine = g_engine.load();
    return engine && engine->Clocks(picture, sound);
}
