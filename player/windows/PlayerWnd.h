#pragma once

#include "player/PlaybackController.h"
#include "player/ShutterSound.h"
#include "player/windows/PlayerControls.h"
#include "skin/SkinPanel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class AButton;
class CMediaListWnd;
class SDLPanel;
class wxSlider;
class wxScrollEvent;
class wxUpdateUIEvent;

/// The preview player under the profile panel: plays the job selected in the job list, with
/// play, pause, stop, a position slider, snapshots and the snapshot folder.
class CPlayerWnd : public CSkinPanel {
public:
    enum {
        ID_PLAY = 1006,
        ID_PAUSE = 1009,
        ID_STOP = 1012,
        ID_OPEN_SNAP = 1105,
        ID_SNAP = 1106,
        ID_VIDEO = 1039,
        ID_SLIDER = 1040,
    };

    CPlayerWnd(wxWindow* parent, wxWindowID id, CMediaListWnd* jobList);
    ~CPlayerWnd() override;

    bool LoadSkin(const std::string& skinFolder) override;
    void PlaceChildren() override;
    void RefreshLanguage() override;
    std::string GetIniSection() const override { return "PreviewPanel"; }
    void DrawBackGround(wxDC* dc) override;

    /// Stops playback as the stop button does (nothing when nothing plays).
    void StopPreview();
    /// Queues a repaint of the video panel; safe from any thread.
    void PostRefresh();
    /// The engine's callback after every refresh, on the engine's thread.
    static void RefreshWindow(void* playerWindow);

    std::string GetSnapPath() const;
    std::string FindSnapName(const std::string& folder) const;

    bool IsPlaying() const { return m_player.IsPlaying(); }
    /// Whether the preview shows the file at `sourcePath`.
    bool IsPreviewing(const std::string& sourcePath) const {
        return m_player.IsPlaying() && m_current && m_current->sourcePath == sourcePath;
    }
    bool IsPaused() const { return m_player.IsPaused(); }
    PlayerSituation GetSituation() const;
    SDLPanel* GetVideoPanel() const { return m_video; }
    wxSlider* GetSlider() const { return m_slider; }

    void OnBnClickedPlay(wxCommandEvent& event);
    void OnBnClickedPause(wxCommandEvent& event);
    void OnBnClickedStop(wxCommandEvent& event);
    void OnBnClickedSnap(wxCommandEvent& event);
    void OnBnClickOpenSnap(wxCommandEvent& event);
    void OnSlider(wxScrollEvent& event);

    /// Opens a folder in the file browser; replaced by tests.
    static std::function<void(const std::string& folder)> s_openFolder;

private:
    void OnUpdatePlay(wxUpdateUIEvent& event);
    void OnUpdatePause(wxUpdateUIEvent& event);
    void OnUpdateStop(wxUpdateUIEvent& event);
    void OnUpdateSlider(wxUpdateUIEvent& event);
    void OnUpdateSnap(wxUpdateUIEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    /// The engine's event loop ended by itself (the file could not be read), on its thread.
    static void PlayingEnded(void* playerWindow);

    /// What is playing: copied from the job when it starts, so that the job list may change.
    struct CurrentJob {
        std::string sourcePath;
        std::string outputName;
        bool hasSound = false;
    };

    CMediaListWnd* m_jobList;
    AButton* m_play = nullptr;
    AButton* m_pause = nullptr;
    AButton* m_stop = nullptr;
    AButton* m_snap = nullptr;
    AButton* m_openSnap = nullptr;
    SDLPanel* m_video = nullptr;
    wxSlider* m_slider = nullptr;
    ShutterSound m_shutter;
    PlaybackController m_player;  ///< controlled from the main thread
    std::unique_ptr<CurrentJob> m_current;
    std::atomic<int> m_lastPercent{-1};  ///< the slider's last value (engine thread)
    int m_buttonSpacing = 0, m_videoSpace = 0, m_sliderSpace = 0;
    int m_bgMode = 0;
};
