#pragma once

#include "player/PlaybackController.h"
#include "player/windows/TrimControls.h"
#include "skin/SkinPanel.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <atomic>
#include <functional>
#include <string>

class AButton;
class MediaItemData;
class SDLPanel;
class wxButton;
class wxScrollEvent;
class wxSlider;
class wxStaticText;
class wxUpdateUIEvent;

/// The trim dialog's player: the job's file in a video panel of its own, play, pause, stop,
/// one-second steps, a slider in seconds with the begin and end markers above it, and the
/// buttons that set the markers where the slider is.
class CTrimPanel : public CSkinPanel {
public:
    enum {
        ID_VIDEO = 1090,
        ID_SLIDER = 1092,
        ID_STOP = 1093,
        ID_PAUSE = 1094,
        ID_SET_BEGIN = 1096,
        ID_SET_END = 1097,
        ID_PREVIOUS = 1098,
        ID_NEXT = 1099,
        ID_PLAY = 1100,
    };

    CTrimPanel(const MediaItemData* job, wxWindow* parent, int id);
    ~CTrimPanel() override;

    bool LoadSkin(const std::string& skinFolder) override;
    void PlaceChildren() override;
    void RefreshLanguage() override;
    std::string GetIniSection() const override { return "PreviewPanel"; }
    void DrawBackGround(wxDC* dc) override;

    /// The panel's size: 400 × 330, or wider (and as much taller as the video grows) when the
    /// button row needs more room.
    wxSize GetPanelSize() const;
    /// Begin at `start`; end at `start + duration`, or at the job's end when `duration` < 1.
    void SetTrimTimes(long start, long duration);
    void GetTrimTimes(long& start, long& duration) const;

    /// The engine's callback after every refresh, on the engine's thread.
    static void TrimRefreshWindow(void* panel);
    /// Stops playing, as the stop button does; nothing when nothing plays.
    void Stop();
    /// Carries out what a key of the dialog asks for; false when the key means nothing here
    /// or its control is disabled.
    bool DoKey(TrimKey key);

    TrimControlStates GetControlStates() const;
    bool IsPlaying() const { return m_player.IsPlaying(); }
    bool IsPaused() const { return m_player.IsPaused(); }
    long GetBegin() const { return m_begin; }
    long GetEnd() const { return m_end; }
    const wxString& GetTimeLabel() const { return m_timeLabel; }
    wxSlider* GetSlider() const { return m_slider; }
    SDLPanel* GetVideoPanel() const { return m_video; }
    /// Where the markers are drawn; empty rectangles while the slider's range is empty.
    wxRect GetBeginMarkerRect() const;
    wxRect GetEndMarkerRect() const;

    void OnBnClickedPlay(wxCommandEvent& event);
    void OnBnClickedStop(wxCommandEvent& event);
    void OnBnClickedPause(wxCommandEvent& event);
    void OnBnClickedSetBegin(wxCommandEvent& event);
    void OnBnClickedSetEnd(wxCommandEvent& event);
    void OnBnClickedPrev(wxCommandEvent& event);
    void OnBnClickedNext(wxCommandEvent& event);
    void OnSlider(wxScrollEvent& event);

private:
    static void PlayingEnded(void* panel);
    void OnUpdateControl(wxUpdateUIEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void Step(int seconds);
    TrimMarkerPlaces MarkerPlaces() const;
    long SliderRange() const;

    std::string m_sourcePath;
    int m_dvdChainIndex = 0, m_dvdAngle = 1;  ///< the job's DVD title (from 0) and angle
    long m_jobSeconds = 0;
    long m_begin = 0;
    long m_end = 0;
    wxString m_timeLabel;
    AButton* m_play = nullptr;
    AButton* m_pause = nullptr;
    AButton* m_stop = nullptr;
    AButton* m_previous = nullptr;
    AButton* m_next = nullptr;
    wxButton* m_setBegin = nullptr;
    wxButton* m_setEnd = nullptr;
    SDLPanel* m_video = nullptr;
    wxSlider* m_slider = nullptr;
    wxBitmap m_beginMarker;
    wxBitmap m_endMarker;
    int m_buttonSpacing = 0, m_sliderSpace = 0, m_videoSpace = 0;
    int m_bgMode = 0;
    int m_releasedAt = -1;              ///< the slider value a thumb release sought to
    std::atomic<int> m_sliderMax{0};    ///< the slider's maximum, for the engine's thread
    std::atomic<int> m_oldPos{-1};      ///< the slider value the callback last set
    std::atomic<int> m_oldSeconds{-1};  ///< the seconds the callback last showed
    PlaybackController m_player;
};

/// The trim dialog: a trim panel, the start, end and length of the part as times, and reset,
/// OK and cancel. It ends by any path (OK, cancel,
/// Escape, the close box, its owner closing) with its player stopped and joined.
class CTrimDlg : public wxDialog {
public:
    enum { ID_RESET = 1091, ID_OK = wxID_OK, ID_CANCEL = wxID_CANCEL };

    /// `start` and `duration` in whole seconds; `duration` 0 means to the job's end.
    CTrimDlg(long start, long duration, const MediaItemData* job, wxWindow* parent);
    ~CTrimDlg() override;

    /// Shows the dialog modally (or through s_runModal) and returns the id that ended it.
    int Run();
    /// Ends the dialog with `id`, the player stopped first; modal or not.
    void Finish(int id);
    void EndModal(int code) override;
    bool Destroy() override;

    long GetStartTime() const { return m_start; }
    long GetDuration() const { return m_duration; }
    CTrimPanel* GetPanel() const { return m_panel; }
    /// The line under the panel with the start, end and length of the part chosen.
    wxString GetTimesText() const;

    void OnBnClickedOK(wxCommandEvent& event);
    void OnBnClickedReset(wxCommandEvent& event);

    /// Replaces the modal loop (tests drive the dialog through it); its result is Run()'s.
    static std::function<int(CTrimDlg& dialog)> s_runModal;

private:
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnUpdateReset(wxUpdateUIEvent& event);
    void OnUpdateOK(wxUpdateUIEvent& event);
    void OnUpdateTimes(wxUpdateUIEvent& event);
    void ShowTimes();

    long m_start;
    long m_duration;
    CTrimPanel* m_panel = nullptr;
    wxButton* m_reset = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
    wxStaticText* m_times = nullptr;
};
