/*
 * Lets the user pick the part of a job to convert. CTrimPanel plays the job through its
 * PlaybackController, whose refresh and end callbacks run on the engine's thread and hand each
 * window change to the main thread through CallAfter or a queued wxEVT_REFRESH_FRAME. The set
 * buttons copy the slider's second into the begin and end markers drawn on the background.
 * CTrimDlg wraps the panel with a times line and Reset, Cancel and OK buttons, and routes keys
 * through TrimKeyFor and DoKey. It stops playback before it ends, hides or is destroyed, and OK
 * copies the markers into m_start and m_duration.
 */
#include "player/windows/TrimDlg.h"

#include "joblist/DvdTitles.h"
#include "joblist/MediaItemData.h"
#include "lang/LangText.h"
#include "player/PlayerEngine.h"
#include "player/windows/SDLPanel.h"
#include "skin/AButton.h"
#include "skin/Accessible.h"
#include "skin/PictureFile.h"
#include "skin/SkinMgr.h"
#include "skin/SkinPainter.h"
#include "text/Utils.h"
#include "text/WxText.h"

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

constexpr int kMargin = 10;
constexpr int kBackgroundBorder = 7;
constexpr int kButtonSize = 48;
constexpr int kSliderHeight = 16;
constexpr int kMarkerRise = 5;  ///< the markers start this far above the slider
/// A position read back as a whole second a step sought may come out a hair below it.
constexpr double kSecondTolerance = 0.001;

/// A marker image of the skin, or an empty bitmap when the skin has none that loads.
wxBitmap LoadMarker(const std::string& path, double scale) { return LoadSkinBitmap(path, wxBITMAP_TYPE_PNG, scale); }

}  // namespace

// ---- the panel ----------------------------------------------------------------------------------

CTrimPanel::CTrimPanel(const MediaItemData* job, wxWindow* parent, int id)
    : CSkinPanel(parent, id), m_player(&CTrimPanel::TrimRefreshWindow, &CTrimPanel::PlayingEnded, this) {
    // Without a job, the source path stays empty and the length stays 0, so the end marker starts
    // at 0.
    if (job) {
        m_sourcePath = job->sourcePath;
        // A negative duration counts as no length.
        m_jobSeconds = std::max(0, job->duration);
        IfoParameters title;
        // Only the title's ifo_pgc and ifo_angle are kept; Play puts them into the engine's
        // parameters before it opens the file.
        PointDvdParameters(*job, title);
        m_dvdChainIndex = title.ifo_pgc;
        m_dvdAngle = title.ifo_angle;
    }
    // The end marker starts at the whole length; the dialog's SetTrimTimes call replaces both
    // markers right after construction.
    m_end = m_jobSeconds;
    auto button = [this](int buttonId) {
        return new AButton(this, buttonId, wxDefaultPosition, wxSize(kButtonSize, kButtonSize));
    };
    m_play = button(ID_PLAY);
    m_pause = button(ID_PAUSE);
    m_stop = button(ID_STOP);
    m_previous = button(ID_PREVIOUS);
    m_next = button(ID_NEXT);
    m_setBegin = new wxButton(this, ID_SET_BEGIN, LangString(kText_TrimSetStart));
    m_setEnd = new wxButton(this, ID_SET_END, LangString(kText_TrimSetEnd));
    m_video = new SDLPanel(this, ID_VIDEO, wxDefaultPosition, wxSize(160, 90));
    // A slider needs a range that is not empty; a job without length keeps its markers hidden.
    m_slider = new wxSlider(this, ID_SLIDER, 0, 0, std::max(1L, m_jobSeconds), wxDefaultPosition, wxDefaultSize,
                            wxSL_HORIZONTAL);
    // Tab follows the screen: the slider stands above the buttons.
    m_slider->MoveBeforeInTabOrder(m_play);
    // Cached in an atomic because TrimRefreshWindow reads it on the engine's thread instead of
    // asking the slider there. For a job without length it is 1.
    m_sliderMax = m_slider->GetMax();
    // The slider counts seconds; a reader says them as a time within the file's length.
    DescribeSliderValue(m_slider, [this]() -> wxString {
        // Readers get an empty value for a job without length, matching the hidden markers.
        return m_jobSeconds > 0 ? PositionOfLengthText(m_slider->GetValue(), m_jobSeconds) : wxString();
    });
    m_timeLabel = ToWx(Utils::ToTime(0));

    Bind(wxEVT_BUTTON, &CTrimPanel::OnBnClickedPlay, this, ID_PLAY);
    Bind(wxEVT_BUTTON, &CTrimPanel::OnBnClickedStop, this, ID_STOP);
    Bind(wxEVT_BUTTON, &CTrimPanel::OnBnClickedPause, this, ID_PAUSE);
    Bind(wxEVT_BUTTON, &CTrimPanel::OnBnClickedSetBegin, this, ID_SET_BEGIN);
    Bind(wxEVT_BUTTON, &CTrimPanel::OnBnClickedSetEnd, this, ID_SET_END);
    Bind(wxEVT_BUTTON, &CTrimPanel::OnBnClickedPrev, this, ID_PREVIOUS);
    Bind(wxEVT_BUTTON, &CTrimPanel::OnBnClickedNext, this, ID_NEXT);
    // One update handler serves every control and picks its rule by the event's id.
    for (int control : {ID_PLAY, ID_STOP, ID_PAUSE, ID_SLIDER, ID_SET_BEGIN, ID_SET_END, ID_PREVIOUS, ID_NEXT})
        Bind(wxEVT_UPDATE_UI, &CTrimPanel::OnUpdateControl, this, control);
    // Dragging pauses for the drag; letting go (or moving the slider by a click) seeks.
    m_slider->Bind(wxEVT_SCROLL_THUMBTRACK, &CTrimPanel::OnSlider, this);
    m_slider->Bind(wxEVT_SCROLL_THUMBRELEASE, &CTrimPanel::OnSlider, this);
    m_slider->Bind(wxEVT_SCROLL_CHANGED, &CTrimPanel::OnSlider, this);
    Bind(wxEVT_SIZE, &CTrimPanel::OnSizeEvent, this);
    RefreshLanguage();
    g_skinMgr.AddItem(this);
}

// Stops any playback still bound to this panel, as the engine callbacks were given `this`.
CTrimPanel::~CTrimPanel() { Stop(); }

bool CTrimPanel::LoadSkin(const std::string& skinFolder) {
    const bool loaded = CSkinPanel::LoadSkin(skinFolder);
    m_play->LoadButtonSkin("play");
    m_pause->LoadButtonSkin("playpause");
    m_stop->LoadButtonSkin("playstop");
    m_previous->LoadButtonSkin("playprevious");
    m_next->LoadButtonSkin("playnext");
    const std::string folder = g_skinMgr.GetSkinPath();
    // Both markers follow the content scale. A marker that fails to load leaves an empty bitmap,
    // so its rectangle is empty and it is not drawn.
    m_beginMarker = LoadMarker(folder + "/startnode.png", GetContentScaleFactor());
    m_endMarker = LoadMarker(folder + "/endnode.png", GetContentScaleFactor());
    // The spacings and background mode come from the skin's entries in this panel's ini section.
    m_buttonSpacing = m_skinInfo.GetInt("PlayerButtonsHSpacing", GetIniSection());
    m_sliderSpace = m_skinInfo.GetInt("SliderSpace", GetIniSection());
    m_videoSpace = m_skinInfo.GetInt("VideoSpace", GetIniSection());
    m_bgMode = m_skinInfo.GetInt("BgMode", GetIniSection());
    // Button sizes and spacings may have changed with the skin, so the layout is redone.
    PlaceChildren();
    return loaded;
}

void CTrimPanel::PlaceChildren() {
    const wxSize client = GetClientSize();
    const int W = client.x, H = client.y, S = m_buttonSpacing, L = m_sliderSpace;
    const wxSize play = m_play->GetSize();
    const int bw = play.x, bh = play.y;
    // The buttons sit at the bottom: with a height of 330 and buttons 48 high, y is 330 + 2 - 48 -
    // 10 = 274.
    const int y = H + 2 - bh - kMargin;
    AButton* row[] = {m_play, m_pause, m_stop, m_previous, m_next};
    // Each button is one button width plus the skin's spacing to the right of the last, starting
    // at the margin.
    for (int i = 0; i < 5; ++i) row[i]->Move(kMargin + i * (bw + S), y);

    const wxSize setBegin = m_setBegin->GetBestSize(), setEnd = m_setEnd->GetBestSize();
    // The set buttons are centred vertically on the icon row.
    const int y2 = y + (bh - setBegin.y) / 2;
    m_setEnd->SetSize(W - kMargin - setEnd.x, y2, setEnd.x, setEnd.y);
    // Set begin stands 5 pixels left of set end, and both are aligned to the right margin.
    m_setBegin->SetSize(W - kMargin - setEnd.x - setBegin.x - 5, y2, setBegin.x, setBegin.y);

    // The slider's reference band is 16 pixels high, ending 7 pixels above the spacing; a
    // toolkit that draws sliders taller gets the extra height above that band's bottom.
    const int bandTop = y - S - L - 23;
    // If the toolkit's slider is, say, 24 pixels high, it starts 8 pixels above the band, so its
    // bottom stays on the band's bottom.
    const int height = std::max(kSliderHeight, m_slider->GetBestSize().y);
    m_slider->SetSize(kMargin, bandTop + kSliderHeight - height, std::max(0, W - 2 * kMargin), height);

    // The video width is rounded down to a multiple of 4 and its height follows 16:9. A panel 400
    // wide gives 380 by 213.
    const int w = std::max(0, W - 2 * kMargin) / 4 * 4;
    m_video->SetSize(kMargin + 1, kMargin + 5, w, w * 9 / 16);
    Refresh();
}

wxSize CTrimPanel::GetPanelSize() const {
    // 400 × 330, wider where the button row needs it (long texts of the set buttons); the
    // video keeps its 16:9 shape and the rest its heights.
    const int S = m_buttonSpacing;
    // The row is the five icons with their spacings, a gap of two margins, then both set buttons 5
    // pixels apart, with a margin on each side.
    const int row = kMargin + 5 * m_play->GetSize().x + 4 * S + 2 * kMargin + m_setBegin->GetBestSize().x + 5 +
                    m_setEnd->GetBestSize().x + kMargin;
    const int width = std::max(400, row);
    auto videoHeight = [](int panelWidth) { return (panelWidth - 2 * kMargin) / 4 * 4 * 9 / 16; };
    // The extra width adds only the video's extra height. A width of 480 gives a video height of
    // 258 against 213, so the panel is 375 high.
    return wxSize(width, 330 + videoHeight(width) - videoHeight(400));
}

void CTrimPanel::OnSizeEvent(wxSizeEvent& event) {
    PlaceChildren();
    // The children are placed first, then the base panel's OnSize gets the event.
    OnSize(event);
}

void CTrimPanel::RefreshLanguage() {
    NameForReaders(m_play, LangString(kText_PlayerPlay));
    NameForReaders(m_pause, LangDialog(kDialogText_Pause));
    NameForReaders(m_stop, LangDialog(kDialogText_Stop));
    NameForReaders(m_slider, LangString(kText_PlayerPosition));
    m_previous->SetToolTip(LangString(kText_TrimBackTip));
    m_next->SetToolTip(LangString(kText_TrimForwardTip));
    m_setBegin->SetLabel(LangString(kText_TrimSetStart));
    m_setEnd->SetLabel(LangString(kText_TrimSetEnd));
    m_setBegin->SetToolTip(LangString(kText_TrimSetStartTip));
    m_setEnd->SetToolTip(LangString(kText_TrimSetEndTip));
    // The new labels may be longer, so the layout is redone.
    PlaceChildren();
}

// Returns 0 for a job without length, although the slider's range is then 1. Both marker
// rectangles come out empty.
long CTrimPanel::SliderRange() const { return m_jobSeconds > 0 ? m_slider->GetMax() - m_slider->GetMin() : 0; }

TrimMarkerPlaces CTrimPanel::MarkerPlaces() const {
    const wxRect slider = m_slider->GetRect();
    // An end marker that did not load counts as 0 wide in the overlap rule.
    return TrimMarkerPlacesFor(slider.x, slider.width, SliderRange(), m_begin, m_end,
                               m_endMarker.IsOk() ? m_endMarker.GetLogicalSize().x : 0);
}

/// The top of the slider's 16-pixel band, which the markers and the time label sit on.
static int BandTop(const wxSlider* slider) { return slider->GetRect().GetBottom() + 1 - kSliderHeight; }

wxRect CTrimPanel::GetBeginMarkerRect() const {
    // An empty rectangle tells DrawBackGround to skip this marker.
    if (SliderRange() <= 0 || !m_beginMarker.IsOk()) return wxRect();
    return wxRect(wxPoint(MarkerPlaces().beginX, BandTop(m_slider) - kMarkerRise), m_beginMarker.GetLogicalSize());
}

wxRect CTrimPanel::GetEndMarkerRect() const {
    if (SliderRange() <= 0 || !m_endMarker.IsOk()) return wxRect();
    return wxRect(wxPoint(MarkerPlaces().endX, BandTop(m_slider) - kMarkerRise), m_endMarker.GetLogicalSize());
}

void CTrimPanel::DrawBackGround(wxDC* dc) {
    // The markers and the time label are painted only with the nine-slice background. In any other
    // background mode, or without a loaded background, none of them appear.
    if (!dc || m_bgMode != 0 || !GetBackground() || !GetBackground()->IsOk()) return;
    PaintNineSlice(*dc, *GetBackground(), kBackgroundBorder, GetClientSize());
    const wxRect begin = GetBeginMarkerRect(), end = GetEndMarkerRect();
    if (!begin.IsEmpty()) dc->DrawBitmap(m_beginMarker, begin.x, begin.y, true);
    if (!end.IsEmpty()) dc->DrawBitmap(m_endMarker, end.x, end.y, true);

    dc->SetFont(GetFont());
    dc->SetTextForeground(GetTextColour());
    const wxSize text = dc->GetTextExtent(m_timeLabel);
    const wxRect slider = m_slider->GetRect();
    // The label is centred over the slider, and its bottom meets the top of the markers.
    dc->DrawText(m_timeLabel, slider.x + slider.width / 2 - text.x / 2, BandTop(m_slider) - kMarkerRise - text.y);
}

// ---- trim times ---------------------------------------------------------------------------------

void CTrimPanel::SetTrimTimes(long start, long duration) {
    // A start before 0 becomes 0.
    m_begin = std::max(0L, start);
    // A duration below 1 means "to the end of the job". For a 120-second job, start 30 with
    // duration 0 gives 30 to 120, and duration 45 gives 30 to 75.
    m_end = duration < 1 ? m_jobSeconds : m_begin + duration;
    Refresh();
}

void CTrimPanel::GetTrimTimes(long& start, long& duration) const {
    start = m_begin;
    // The duration is simply the distance between the markers, with no clamping here.
    duration = m_end - m_begin;
}

// ---- what is enabled ----------------------------------------------------------------------------

TrimControlStates CTrimPanel::GetControlStates() const {
    TrimSituation situation;
    situation.playing = m_player.IsPlaying();
    situation.paused = m_player.IsPaused();
    // The slider counts whole seconds, so its value compares directly with the markers.
    situation.slider = m_slider->GetValue();
    situation.begin = m_begin;
    situation.end = m_end;
    return TrimControlsFor(situation);
}

void CTrimPanel::OnUpdateControl(wxUpdateUIEvent& event) {
    const TrimControlStates states = GetControlStates();
    switch (event.GetId()) {
    case ID_PLAY: event.Enable(states.play); break;
    case ID_STOP: event.Enable(states.stop); break;
    case ID_PAUSE: event.Enable(states.pause); break;
    case ID_SLIDER: event.Enable(states.slider); break;
    case ID_PREVIOUS: event.Enable(states.previous); break;
    case ID_NEXT: event.Enable(states.next); break;
    case ID_SET_BEGIN: event.Enable(states.setBegin); break;
    case ID_SET_END: event.Enable(states.setEnd); break;
    // Other ids go on to other handlers.
    default: event.Skip(); break;
    }
}

bool CTrimPanel::DoKey(TrimKey key) {
    const TrimControlStates states = GetControlStates();
    // The click handlers ignore their event, so an empty one stands in for a button press.
    wxCommandEvent click;
    switch (key) {
    case TrimKey::PlayPause:
        // Pause wins when playing and not paused. Otherwise play starts, or resumes a paused file.
        if (states.pause)
            OnBnClickedPause(click);
        else if (states.play)
            OnBnClickedPlay(click);
        else
            return false;
        return true;
    case TrimKey::Previous:
        if (!states.previous) return false;
        Step(-1);
        return true;
    case TrimKey::Next:
        if (!states.next) return false;
        Step(1);
        return true;
    case TrimKey::SetBegin:
        if (!states.setBegin) return false;
        OnBnClickedSetBegin(click);
        return true;
    case TrimKey::SetEnd:
        if (!states.setEnd) return false;
        OnBnClickedSetEnd(click);
        return true;
    default: return false;
    }
}

// ---- playing ------------------------------------------------------------------------------------

void CTrimPanel::OnBnClickedPlay(wxCommandEvent&) {
    if (m_player.IsPlaying()) {
        // A click while paused resumes playback; a click while already playing does nothing.
        if (m_player.IsPaused()) m_player.TogglePause();
        return;
    }
    const wxSize size = m_video->GetClientSize();
    // A DVD title's job is trimmed on its own title.
    avp_dvd_parameters().ifo_pgc = m_dvdChainIndex;
    // These are set in the engine's parameters before Play opens the file at the video panel's
    // client size.
    avp_dvd_parameters().ifo_angle = m_dvdAngle;
    SDL_Surface* screen = m_player.Play(m_sourcePath, size.x, size.y);
    // When the engine does not start, the panel stays black and nothing else changes.
    if (!screen) return;
    // The -1 values make the first refresh count as both moved and ticked, so the slider and label
    // update at once.
    m_oldPos = -1;
    m_oldSeconds = -1;
    m_video->SetScreen(screen);
}

void CTrimPanel::TrimRefreshWindow(void* panel) {
    auto* self = static_cast<CTrimPanel*>(panel);
    // Runs on the engine's thread. Refreshes that come after a stop are dropped.
    if (!self || !self->m_video || !self->m_slider || !self->m_player.IsPlaying()) return;
    const double position = avp_get_cur_pos(), length = avp_get_length();
    // A position past the length stops playback, on the main thread.
    if (length > 0 && position > length) {
        self->CallAfter([self] { self->Stop(); });
        return;
    }
    const double at = position + kSecondTolerance;
    // With a position of 4.9995 seconds, `at` is 5.0005, so the label shows 5 rather than 4.
    const int seconds = position > 0 ? static_cast<int>(at) : 0;
    // The position is scaled to the slider. With a maximum of 100, an engine length of 200 and a
    // position of 50, the value is 25.
    const int value = length > 0 && position > 0 ? static_cast<int>(self->m_sliderMax.load() * at / length) : 0;
    // exchange stores the new value and returns the old one in one step, so each change is noticed
    // once.
    const bool moved = value != self->m_oldPos.exchange(value);
    const bool ticked = seconds != self->m_oldSeconds.exchange(seconds);
    // The picture is repainted on every refresh, even when neither the slider nor the label
    // changes.
    wxQueueEvent(self->m_video, new wxCommandEvent(wxEVT_REFRESH_FRAME, 0));
    if (!moved && !ticked) return;
    self->CallAfter([self, moved, value, seconds] {
        // Playback may have stopped between queueing and running, and Stop has already reset the
        // slider and label.
        if (!self->m_player.IsPlaying()) return;
        if (moved) self->m_slider->SetValue(value);
        self->m_timeLabel = ToWx(Utils::ToTimeEx(seconds));
        self->Refresh();
    });
}

void CTrimPanel::PlayingEnded(void* panel) {
    auto* self = static_cast<CTrimPanel*>(panel);
    // The end may be reported on the engine's thread, so the stop runs later on the main thread.
    self->CallAfter([self] { self->Stop(); });
}

void CTrimPanel::OnBnClickedStop(wxCommandEvent&) { Stop(); }

void CTrimPanel::Stop() {
    // Does nothing when idle. This lets the destructor, Finish, Destroy, EndModal and queued calls
    // each call it without harm.
    if (!m_player.IsPlaying()) return;
    m_video->SetScreen(nullptr);
    m_video->Refresh();
    // The panel is repainted black at once, before m_player.Stop, so no later paint reads the
    // engine's surface.
    m_video->Update();
    m_player.Stop();
    m_slider->SetValue(0);
    m_timeLabel = ToWx(Utils::ToTime(0));
    Refresh();
}

void CTrimPanel::OnBnClickedPause(wxCommandEvent&) {
    if (m_player.IsPlaying()) m_player.TogglePause();
}

void CTrimPanel::OnSlider(wxScrollEvent& event) {
    // Repaints on every slider event, playing or not.
    Refresh();
    if (!m_player.IsPlaying()) return;
    if (event.GetEventType() == wxEVT_SCROLL_THUMBTRACK) {
        m_player.BeginDrag();
        return;
    }
    // Letting go of the thumb is followed by a change event for the same move: one seek.
    if (event.GetEventType() == wxEVT_SCROLL_THUMBRELEASE) {
        // Release at 42 seeks to 42. The change event that follows at 42 only clears m_releasedAt,
        // while a click's change event at another value seeks.
        m_releasedAt = m_slider->GetValue();
    } else if (m_releasedAt == m_slider->GetValue()) {
        m_releasedAt = -1;
        return;
    }
    m_player.EndDrag(m_slider->GetValue());
}

void CTrimPanel::OnBnClickedSetBegin(wxCommandEvent&) {
    // There is no check against the end marker here. The enable rules offer the button only when
    // the slider is at or before it.
    m_begin = m_slider->GetValue();
    Refresh();
}

void CTrimPanel::OnBnClickedSetEnd(wxCommandEvent&) {
    m_end = m_slider->GetValue();
    Refresh();
}

void CTrimPanel::OnBnClickedPrev(wxCommandEvent&) { Step(-1); }
void CTrimPanel::OnBnClickedNext(wxCommandEvent&) { Step(1); }

void CTrimPanel::Step(int seconds) {
    // The step stays within the slider. At 0, a step of -1 stays at 0.
    const int value = std::clamp(m_slider->GetValue() + seconds, m_slider->GetMin(), m_slider->GetMax());
    m_slider->SetValue(value);
    // Paused, the engine shows the picture at that second: label and picture agree.
    m_player.Seek(value);
    // The label is set now instead of waiting for a refresh, which may not come while paused.
    m_timeLabel = ToWx(Utils::ToTimeEx(value));
    Refresh();
}

// ---- the dialog ---------------------------------------------------------------------------------

std::function<int(CTrimDlg&)> CTrimDlg::s_runModal;

// m_start and m_duration keep the caller's values unless OK overwrites them.
CTrimDlg::CTrimDlg(long start, long duration, const MediaItemData* job, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(500, 500),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_start(start),
      m_duration(duration) {
    SetTitle(LangString(kText_TrimTitle));
    m_panel = new CTrimPanel(job, this, CTrimPanel::ID_VIDEO);
    // The markers start at the caller's part.
    m_panel->SetTrimTimes(start, duration);
    m_reset = new wxButton(this, ID_RESET, LangString(kText_TrimReset));
    // Cancel stands left of OK, and Tab goes the same way.
    m_cancel = new wxButton(this, ID_CANCEL, LangString(kText_Cancel));
    m_ok = new wxButton(this, ID_OK, LangString(kText_Ok));
    m_times = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    // The times are filled in before the layout, which measures their line.
    ShowTimes();

    // The skin must be loaded before GetPanelSize, because the button sizes and spacing come from
    // it.
    m_panel->LoadSkin(g_skinMgr.GetSkinPath());
    m_panel->SetSize(m_panel->GetPanelSize());
    // Centring uses the parent's display, or the primary one when there is no parent.
    const wxRect screen = (parent ? wxDisplay(parent) : wxDisplay()).GetGeometry();
    Move(screen.x + (screen.width - 600) / 2, screen.y + (screen.height - 480) / 2);

    const wxSize panel = m_panel->GetSize();
    const wxSize ok = m_ok->GetBestSize(), cancel = m_cancel->GetBestSize();
    // The part's times on a line of their own between the panel and the buttons; where large
    // fonts make the line wider than the panel, the dialog widens and the panel stays centred.
    // Every time in it has the same width, so the line measured now holds all later ones.
    const int rowWidth = std::max(panel.x, m_times->GetTextExtent(m_times->GetLabel()).x + 8);
    // The times line starts 8 pixels below the panel, which itself starts at y 10.
    const int timesY = panel.y + 10 + 8, timesHeight = m_times->GetBestSize().y;
    m_times->SetSize(15, timesY, rowWidth, timesHeight);
    const int y = timesY + timesHeight + 12;
    // The panel is centred in the row. A row of 460 with a panel of 400 puts it at 15 + 30 = 45.
    m_panel->Move(15 + (rowWidth - panel.x) / 2, 10);
    // This puts OK's right edge at rowWidth + 15, in line with the row's right edge.
    const int cancelX = rowWidth + 10 - ok.x - cancel.x;
    m_cancel->SetSize(cancelX, y, cancel.x, cancel.y);
    m_ok->SetSize(cancelX + cancel.x + 5, y, ok.x, ok.y);
    m_reset->SetSize(15, y, m_reset->GetBestSize().x, m_reset->GetBestSize().y);
    // The client area holds the panel and the button row with the panel's margins, whatever
    // the window manager's frame takes.
    SetClientSize(rowWidth + 30, y + std::max({ok.y, cancel.y, m_reset->GetBestSize().y}) + 15);

    m_ok->SetDefault();
    // Beside OnCharHook, these ids let the dialog's own handling tie Enter and Escape to OK and
    // Cancel.
    SetAffirmativeId(ID_OK);
    SetEscapeId(ID_CANCEL);
    Bind(wxEVT_BUTTON, &CTrimDlg::OnBnClickedOK, this, ID_OK);
    Bind(wxEVT_BUTTON, &CTrimDlg::OnBnClickedReset, this, ID_RESET);
    Bind(wxEVT_BUTTON, &CTrimDlg::OnCancel, this, ID_CANCEL);
    Bind(wxEVT_UPDATE_UI, &CTrimDlg::OnUpdateOK, this, ID_OK);
    Bind(wxEVT_UPDATE_UI, &CTrimDlg::OnUpdateReset, this, ID_RESET);
    m_times->Bind(wxEVT_UPDATE_UI, &CTrimDlg::OnUpdateTimes, this);
    // The close box ends like Cancel, which stops the player first.
    Bind(wxEVT_CLOSE_WINDOW, &CTrimDlg::OnClose, this);
    // The hook sees keys before the focused child does.
    Bind(wxEVT_CHAR_HOOK, &CTrimDlg::OnCharHook, this);
}

CTrimDlg::~CTrimDlg() {
    // Stopping here as well covers a dialog deleted without Finish.
    if (m_panel) m_panel->Stop();
}

// When s_runModal is set, it runs instead of ShowModal.
int CTrimDlg::Run() { return s_runModal ? s_runModal(*this) : ShowModal(); }

void CTrimDlg::Finish(int id) {
    if (m_panel) m_panel->Stop();
    if (IsModal()) {
        // The base EndModal is called directly, since the panel has just been stopped.
        wxDialog::EndModal(id);
    } else {
        // When not modal, the code is only recorded and the dialog hides.
        SetReturnCode(id);
        Hide();
    }
}

bool CTrimDlg::Destroy() {
    // A dialog is deleted later, once idle: its player stops now.
    if (m_panel) m_panel->Stop();
    return wxDialog::Destroy();
}

void CTrimDlg::EndModal(int code) {
    if (m_panel) m_panel->Stop();
    wxDialog::EndModal(code);
}

void CTrimDlg::OnBnClickedOK(wxCommandEvent&) {
    // The markers are read before Finish stops the panel.
    m_panel->GetTrimTimes(m_start, m_duration);
    Finish(ID_OK);
}

// Start 0 with duration 0 gives the whole job: begin 0, end at the job's length.
void CTrimDlg::OnBnClickedReset(wxCommandEvent&) { m_panel->SetTrimTimes(0, 0); }

void CTrimDlg::OnCancel(wxCommandEvent&) { Finish(ID_CANCEL); }

void CTrimDlg::OnClose(wxCloseEvent&) { Finish(ID_CANCEL); }

// OK is always enabled.
void CTrimDlg::OnUpdateOK(wxUpdateUIEvent& event) { event.Enable(true); }

void CTrimDlg::OnUpdateReset(wxUpdateUIEvent& event) { event.Enable(m_panel->GetControlStates().reset); }

void CTrimDlg::OnUpdateTimes(wxUpdateUIEvent&) { ShowTimes(); }

void CTrimDlg::ShowTimes() {
    if (!m_times || !m_panel) return;
    const wxString text =
        ToWx(TrimTimesText(g_language.GetString(kText_TrimTimes), m_panel->GetBegin(), m_panel->GetEnd()));
    // Update-UI events call this often, so the label changes only when its text does.
    if (m_times->GetLabel() != text) m_times->SetLabel(text);
}

wxString CTrimDlg::GetTimesText() const { return m_times ? m_times->GetLabel() : wxString(); }

void CTrimDlg::OnCharHook(wxKeyEvent& event) {
    const bool modified = (event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_META | wxMOD_RAW_CONTROL)) != 0;
    const TrimKey key = TrimKeyFor(event.GetKeyCode(), modified);
    // Space and Enter press the button that has the focus, as in every dialog: Enter on Cancel
    // must not keep the part.
    const wxWindow* focus = FindFocus();
    // Only buttons, standard or skinned, keep Space and Enter for themselves. On the slider, Space
    // still plays or pauses and Enter confirms.
    if ((key == TrimKey::PlayPause || key == TrimKey::Confirm) && focus &&
        (dynamic_cast<const wxButton*>(focus) || dynamic_cast<const AButton*>(focus))) {
        event.Skip();
        return;
    }
    wxCommandEvent click;
    switch (key) {
    case TrimKey::None: event.Skip(); return;
    // Enter elsewhere confirms, as OK does.
    case TrimKey::Confirm: OnBnClickedOK(click); return;
    case TrimKey::Cancel: Finish(ID_CANCEL); return;
    default:
        // Keys the panel does not act on, or whose control is disabled, go on to normal
        // processing.
        if (!m_panel->DoKey(key)) event.Skip();
        return;
    }
}
