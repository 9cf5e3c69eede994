/*
 * A skinned panel with a preview area, a position slider and play, pause, stop, snapshot and
 * open-folder buttons that drives a TrimPlayer on the first selected job. Button states are
 * recomputed at each update-UI event through GetSituation and PlayerControlsFor. The engine thread
 * reaches this window only through CallAfter and queued events, so slider updates and stopping run
 * on the window's thread. m_current holds the job being previewed from a successful Play until
 * StopPreview, and snapshots take their name from it.
 */
#include "player/windows/PlayerWnd.h"

#include "joblist/DvdTitles.h"
#include "joblist/FileNames.h"
#include "joblist/MediaItemData.h"
#include "joblist/MediaListWnd.h"
#include "lang/LangText.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "player/PlayerEngine.h"
#include "player/SnapshotName.h"
#include "player/windows/SDLPanel.h"
#include "settings/AppPref.h"
#include "settings/SnapFolder.h"
#include "skin/AButton.h"
#include "skin/Accessible.h"
#include "skin/SkinMgr.h"
#include "skin/SkinPainter.h"
#include "text/WxText.h"

#include <wx/slider.h>
#include <wx/utils.h>

namespace {

constexpr int kMargin = 10;
constexpr int kBackgroundBorder = 7;
constexpr int kButtonSize = 48;

}  // namespace

// s_openFolder is static and can be replaced; by default it opens the folder with the system's
// default application.
std::function<void(const std::string&)> CPlayerWnd::s_openFolder = [](const std::string& folder) {
    wxLaunchDefaultApplication(ToWx(folder));
};

// ---- the window ------------------------------------------------------------------------------

CPlayerWnd::CPlayerWnd(wxWindow* parent, wxWindowID id, CMediaListWnd* jobList)
    : CSkinPanel(parent, id),
      m_jobList(jobList),
      m_player(&CPlayerWnd::RefreshWindow, &CPlayerWnd::PlayingEnded, this) {
    auto button = [this](int buttonId) {
        return new AButton(this, buttonId, wxDefaultPosition, wxSize(kButtonSize, kButtonSize));
    };
    m_play = button(ID_PLAY);
    m_pause = button(ID_PAUSE);
    m_stop = button(ID_STOP);
    m_snap = button(ID_SNAP);
    m_openSnap = button(ID_OPEN_SNAP);
    m_video = new SDLPanel(this, ID_VIDEO, wxDefaultPosition, wxSize(160, 120));
    m_slider = new wxSlider(this, ID_SLIDER, 0, 0, 10, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
    // The slider counts hundredths of the file; a reader says the time instead.
    DescribeSliderValue(m_slider, [this]() -> wxString {
        // Example: a 600-second file at slider value 25 is read as 150 of 600 seconds.
        const double length = m_player.IsPlaying() ? avp_get_length() : 0;
        if (length <= 0) return wxString();
        return PositionOfLengthText(static_cast<long>(length * m_slider->GetValue() / 100), static_cast<long>(length));
    });
    // Tab follows the screen: the slider stands above the buttons.
    m_slider->MoveBeforeInTabOrder(m_play);
    // Loaded once here; a snapshot of a file without sound plays it.
    m_shutter.Load(g_pref.GetAppBuddleDir() + "/shutter.aiff");

    Bind(wxEVT_BUTTON, &CPlayerWnd::OnBnClickedPlay, this, ID_PLAY);
    Bind(wxEVT_BUTTON, &CPlayerWnd::OnBnClickedPause, this, ID_PAUSE);
    Bind(wxEVT_BUTTON, &CPlayerWnd::OnBnClickedStop, this, ID_STOP);
    Bind(wxEVT_BUTTON, &CPlayerWnd::OnBnClickedSnap, this, ID_SNAP);
    Bind(wxEVT_BUTTON, &CPlayerWnd::OnBnClickOpenSnap, this, ID_OPEN_SNAP);
    Bind(wxEVT_UPDATE_UI, &CPlayerWnd::OnUpdatePlay, this, ID_PLAY);
    Bind(wxEVT_UPDATE_UI, &CPlayerWnd::OnUpdatePause, this, ID_PAUSE);
    Bind(wxEVT_UPDATE_UI, &CPlayerWnd::OnUpdateStop, this, ID_STOP);
    Bind(wxEVT_UPDATE_UI, &CPlayerWnd::OnUpdateSlider, this, ID_SLIDER);
    Bind(wxEVT_UPDATE_UI, &CPlayerWnd::OnUpdateSnap, this, ID_SNAP);
    // Dragging pauses for a moment; letting go (or moving by keys or a click) seeks.
    m_slider->Bind(wxEVT_SCROLL_THUMBTRACK, &CPlayerWnd::OnSlider, this);
    m_slider->Bind(wxEVT_SCROLL_THUMBRELEASE, &CPlayerWnd::OnSlider, this);
    m_slider->Bind(wxEVT_SCROLL_CHANGED, &CPlayerWnd::OnSlider, this);
    Bind(wxEVT_SIZE, &CPlayerWnd::OnSizeEvent, this);
    RefreshLanguage();
    g_skinMgr.AddItem(this);
}

CPlayerWnd::~CPlayerWnd() { StopPreview(); }

bool CPlayerWnd::LoadSkin(const std::string& skinFolder) {
    const bool loaded = CSkinPanel::LoadSkin(skinFolder);
    m_play->LoadButtonSkin("play");
    m_pause->LoadButtonSkin("playpause");
    m_stop->LoadButtonSkin("playstop");
    m_snap->LoadButtonSkin("snap");
    m_openSnap->LoadButtonSkin("folder");
    // These skin values are used by PlaceChildren, which runs again here because button sizes may
    // change with the skin.
    m_buttonSpacing = m_skinInfo.GetInt("PlayerButtonsHSpacing", GetIniSection());
    m_videoSpace = m_skinInfo.GetInt("VideoSpace", GetIniSection());
    m_sliderSpace = m_skinInfo.GetInt("SliderSpace", GetIniSection());
    m_bgMode = m_skinInfo.GetInt("BgMode", GetIniSection());
    PlaceChildren();
    return loaded;
}

void CPlayerWnd::PlaceChildren() {
    const wxSize client = GetClientSize();
    const wxSize play = m_play->GetSize();
    const int bw = play.x, bh = play.y, s = m_buttonSpacing;
    // The button row sits at the bottom, 8 pixels lower than the margin alone would put it; every
    // button is placed by the play button's size.
    const int rowY = client.y - bh - kMargin + 8;
    m_play->Move(kMargin, rowY);
    m_pause->Move(kMargin + bw + s, rowY);
    m_stop->Move(kMargin + 2 * (bw + s), rowY);
    m_openSnap->Move(client.x - bw - kMargin, rowY);
    m_snap->Move(client.x - 2 * bw - kMargin, rowY);
    // The slider's room: 16 pixels and 5 around them, or as tall as the toolkit draws a slider.
    const int sliderHeight = std::max(16, m_slider->GetBestSize().y);
    const int sliderRoom = sliderHeight + 5;
    // Example: client height 400, buttons 48, spacing 4, SliderSpace 0 and a slider 20 high put
    // the row at 400-48-10+8 = 350 and the slider at 350-4-0-25 = 321.
    m_slider->SetSize(kMargin, rowY - s - m_sliderSpace - sliderRoom, std::max(0, client.x - 2 * kMargin),
                      sliderHeight);
    // The video takes what is left between the top margin and the slider's room, never a negative
    // size.
    m_video->SetSize(
        kMargin, kMargin + 5, std::max(0, client.x - 2 * kMargin),
        std::max(0, client.y - 2 * kMargin - m_pause->GetSize().y - m_videoSpace - m_sliderSpace - s - sliderRoom));
    Refresh();
}

void CPlayerWnd::OnSizeEvent(wxSizeEvent& event) {
    PlaceChildren();
    OnSize(event);
}

void CPlayerWnd::RefreshLanguage() {
    NameForReaders(m_play, LangString(kText_PlayerPlay));
    NameForReaders(m_pause, LangDialog(kDialogText_Pause));
    NameForReaders(m_stop, LangDialog(kDialogText_Stop));
    NameForReaders(m_slider, LangString(kText_PlayerPosition));
    NameForReaders(m_video, LangString(kText_Preview));
    m_snap->SetToolTip(ToWx(g_language.GetString(kText_SnapshotTip)));
    m_openSnap->SetToolTip(ToWx(g_language.GetString(kText_OpenSnapshotFolderTip)));
    Refresh();
}

void CPlayerWnd::DrawBackGround(wxDC* dc) {
    // Only background mode 0 with a background image paints here, as a nine-slice with 7-pixel
    // borders.
    if (m_bgMode != 0 || !GetBackground()) return;
    PaintNineSlice(*dc, *GetBackground(), kBackgroundBorder, GetClientSize());
}

// ---- what is enabled ---------------------------------------------------------------------------

PlayerSituation CPlayerWnd::GetSituation() const {
    PlayerSituation situation;
    // The job Play would show (the first selected) is converting, paused or closing its file.
    const JobList selected = m_jobList ? m_jobList->GetSelectedJobs() : JobList();
    // Only the first selected job counts, as it is the one Play would preview.
    situation.encoding = !selected.empty() && selected[0] && CJobQueue::IsBusy(*selected[0]);
    situation.playing = m_player.IsPlaying();
    situation.paused = m_player.IsPaused();
    // A file the probe could not read is not opened here either: what broke the probe's own
    // process would take the window with it.
    situation.jobSelected = m_jobList && m_jobList->GetSelectedCount() > 0 &&
                            !(!selected.empty() && selected[0] && selected[0]->status == JOB_UNUSABLE);
    situation.atEnd = m_player.IsPlaying() && avp_at_end();
    return situation;
}

void CPlayerWnd::OnUpdatePlay(wxUpdateUIEvent& event) { event.Enable(PlayerControlsFor(GetSituation()).play); }
void CPlayerWnd::OnUpdatePause(wxUpdateUIEvent& event) { event.Enable(PlayerControlsFor(GetSituation()).pause); }
void CPlayerWnd::OnUpdateStop(wxUpdateUIEvent& event) { event.Enable(PlayerControlsFor(GetSituation()).stop); }
void CPlayerWnd::OnUpdateSlider(wxUpdateUIEvent& event) { event.Enable(PlayerControlsFor(GetSituation()).slider); }
void CPlayerWnd::OnUpdateSnap(wxUpdateUIEvent& event) { event.Enable(PlayerControlsFor(GetSituation()).snap); }

// ---- playing -----------------------------------------------------------------------------------

void CPlayerWnd::OnBnClickedPlay(wxCommandEvent&) {
    // Play never restarts a running engine; it resumes a user pause and rewinds at the end.
    if (m_player.IsPlaying()) {
        if (m_player.IsPaused()) m_player.TogglePause();
        if (avp_at_end()) m_player.Seek(0);  // at the end, play starts again
        return;
    }
    if (!m_jobList) return;
    // Any job may be previewed but one whose converter runs or is paused, or that cannot be read.
    const JobList jobs = m_jobList->GetSelectedJobs();
    if (jobs.empty() || !jobs[0] || CJobQueue::IsBusy(*jobs[0]) || jobs[0]->status == JOB_UNUSABLE) return;
    const MediaItemData& job = *jobs[0];
    auto current = std::make_unique<CurrentJob>();
    current->sourcePath = job.sourcePath;
    // Snapshots are named after the profile's output name, or the title taken from the source path
    // when the job has no profile.
    current->outputName = job.profile ? job.profile->GetOutputName() : JobTitleOf(job.sourcePath);
    // hasSound decides whether a snapshot plays the shutter sound.
    current->hasSound = job.fileInfo.audio_streams.GetCount() > 0;
    PointDvdParameters(job, avp_dvd_parameters());
    const wxSize size = m_video->GetClientSize();
    SDL_Surface* screen = m_player.Play(current->sourcePath, size.x, size.y);
    // A failed Play leaves m_current unset and the panel without a screen.
    if (!screen) return;
    m_current = std::move(current);
    m_video->SetScreen(screen);
    m_slider->SetRange(0, 100);
    m_slider->SetValue(0);
    // -1 matches no percentage, so the first refresh always sets the slider.
    m_lastPercent = -1;
}

void CPlayerWnd::PlayingEnded(void* playerWindow) {
    auto* window = static_cast<CPlayerWnd*>(playerWindow);
    // The engine thread cannot stop its own loop, since Stop joins it; the stop is posted to the
    // window's thread.
    window->CallAfter([window] { window->StopPreview(); });
}

void CPlayerWnd::RefreshWindow(void* playerWindow) {
    auto* window = static_cast<CPlayerWnd*>(playerWindow);
    const double position = avp_get_cur_pos(), length = avp_get_length();
    // Past the file's length the preview stops itself, again by posting to the window's thread.
    if (length > 0 && position > length) {
        window->CallAfter([window] { window->StopPreview(); });
    } else if (length > 0) {
        const int percent = static_cast<int>(position * 100 / length);
        // The slider is posted only when the whole percent changes; the exchange stores the new
        // percent and returns the old. Example: 30.5 s of 120 s is 25.
        if (percent != window->m_lastPercent.exchange(percent))
            window->CallAfter([window, percent] {
                // Checked again when it runs: playing may have stopped meanwhile, and a thumb
                // being dragged must not be moved.
                if (window->m_player.IsPlaying() && !window->m_player.IsDragPaused())
                    window->m_slider->SetValue(percent);
            });
    }
    // Every refresh asks the video panel to redraw through its event queue.
    window->PostRefresh();
}

void CPlayerWnd::PostRefresh() {
    if (m_video) wxQueueEvent(m_video, new wxCommandEvent(wxEVT_REFRESH_FRAME, 0));
}

void CPlayerWnd::OnBnClickedStop(wxCommandEvent&) { StopPreview(); }

void CPlayerWnd::StopPreview() {
    if (!m_player.IsPlaying()) return;
    // The panel drops the screen and redraws before Stop frees the engine's surface.
    m_current.reset();
    m_video->SetScreen(nullptr);
    m_video->Refresh();
    m_video->Update();
    m_shutter.Close();
    m_player.Stop();
    m_slider->SetValue(0);
}

void CPlayerWnd::OnBnClickedPause(wxCommandEvent&) { m_player.TogglePause(); }

void CPlayerWnd::OnSlider(wxScrollEvent& event) {
    if (!m_player.IsPlaying()) return;
    // Example: releasing at value 40 on a 300-second file seeks to 120 s.
    if (event.GetEventType() == wxEVT_SCROLL_THUMBTRACK)
        m_player.BeginDrag();
    else
        m_player.EndDrag(avp_get_length() * m_slider->GetValue() / 100.0);
}

// ---- snapshots ---------------------------------------------------------------------------------

std::string CPlayerWnd::GetSnapPath() const { return LoadSnapPath(); }

std::string CPlayerWnd::FindSnapName(const std::string& folder) const {
    return ::FindSnapName(folder, m_current ? m_current->outputName : std::string("Snapshot"));
}

void CPlayerWnd::OnBnClickedSnap(wxCommandEvent&) {
    if (!m_current) return;
    // The shutter is heard only for files without sound of their own.
    if (!m_current->hasSound) m_shutter.Play();
    const std::string name = FindSnapName(WithTrailingSlash(GetSnapPath()));
    // The capture is asked for at the first free name in the snapshot folder.
    avp_capture(name.c_str());
}

void CPlayerWnd::OnBnClickOpenSnap(wxCommandEvent&) {
    const std::string folder = GetSnapPath();
    if (!folder.empty() && s_openFolder) s_openFolder(folder);
}
