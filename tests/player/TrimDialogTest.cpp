// The trim dialog: its enable rules, marker places and keys, playing and setting the markers,
// every way of closing it, and the job list writing the chosen part and converting exactly it.
#include "app/MainFrame.h"
#include "joblist/MediaItemData.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaListWnd.h"
#include "joblist/MediaProbe.h"
#include "lang/CommandIds.h"
#include "player/PlayerEngine.h"
#include "player/windows/PlayerWnd.h"
#include "player/windows/SDLPanel.h"
#include "player/windows/TrimDlg.h"
#include "profilepanel/AdvPropCtrl.h"
#include "profilepanel/DRMListCtrl.h"
#include "profilepanel/PropfileSet.h"
#include "skin/AButton.h"
#include "skin/SkinMgr.h"
#include "tests/support/Pump.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestPaths.h"
#include "text/Utils.h"
#include "text/WxText.h"
#include "ui/InfoDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <SDL.h>
#include <gtk/gtk.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

using qmtest::Pump;

namespace {

// Each case pairs a situation with the nine enable flags TrimControlsFor must give. The rows show
// three rules: previous and next work only while paused, set begin is off once the slider passes
// the end (6 against 5), and set end is off before the begin (1 against 2). Both flag sets are
// packed into vectors in the same order, so one comparison shows every flag that differs.
TEST(TrimControls, follow_playing_pausing_and_the_markers) {
    struct Case {
        TrimSituation situation;   // playing, paused, slider, begin, end
        TrimControlStates states;  // play, pause, stop, slider, previous, next, set begin, set end, reset
    };
    // clang-format off
    const Case cases[] = {
        {{false, false, 0, 0, 8}, {true,  false, false, false, false, false, false, false, false}},  // idle
        {{true,  false, 3, 0, 8}, {false, true,  true,  true,  false, false, true,  true,  true}},   // playing
        {{true,  true,  3, 0, 8}, {true,  false, true,  true,  true,  true,  true,  true,  true}},   // paused
        {{true,  false, 6, 2, 5}, {false, true,  true,  true,  false, false, false, true,  true}},   // after the end
        {{true,  true,  1, 2, 5}, {true,  false, true,  true,  true,  true,  true,  false, true}},   // before the begin
        {{true,  false, 5, 5, 5}, {false, true,  true,  true,  false, false, true,  true,  true}},   // on both markers
    };
    // clang-format on
    for (const Case& c : cases) {
        // The flags are read in the order of the struct comment above, so got and want line up
        // position by position.
        const TrimControlStates got = TrimControlsFor(c.situation), want = c.states;
        const std::vector<bool> gotFlags = {got.play, got.pause,    got.stop,   got.slider, got.previous,
                                            got.next, got.setBegin, got.setEnd, got.reset};
        const std::vector<bool> wantFlags = {want.play, want.pause,    want.stop,   want.slider, want.previous,
                                             want.next, want.setBegin, want.setEnd, want.reset};
        EXPECT_EQ(gotFlags, wantFlags) << "slider " << c.situation.slider << ", playing " << c.situation.playing
                                       << ", paused " << c.situation.paused;
    }
}

// The expected places fit beginX = sliderX + begin × (sliderWidth − 20) / range and endX = sliderX
// + end × (sliderWidth − 20) / range + endWidth. With these, a begin and end at one place put the
// end marker exactly one marker width to the right.
TEST(TrimControls, markers_sit_at_their_share_of_the_track_and_side_by_side_when_close) {
    struct Case {
        int sliderX, sliderWidth;
        long range, begin, end;
        int endWidth;
        int beginX, endX;
    };
    // Traced: 25 to 75 of 100 on a 380-pixel slider at x 10 gives a 360-pixel track, so 10 + 90 =
    // 100 and 10 + 270 + 10 = 290. A 20-pixel slider has a track of 0, so both land at x and the
    // end moves only by its own width (0 and 10).
    const Case cases[] = {
        {10, 380, 100, 0, 100, 10, 10, 380},  // the whole file: ends of the 360-pixel track
        {10, 380, 100, 25, 75, 10, 100, 290}, {10, 380, 8, 3, 5, 10, 145, 245},  // 3 × 360 / 8 = 135, 5 × 360 / 8 = 225
        {10, 380, 100, 50, 50, 10, 190, 200},  // one place: the end marker right beside the begin
        {10, 380, 100, 50, 51, 10, 190, 203},  // 13 pixels apart: room enough
        {10, 380, 100, 50, 50, 14, 190, 204},  // a wider end marker
        {0, 20, 10, 5, 5, 10, 0, 10},          // a slider with no track
    };
    // The begin and end in each message name the case that failed, since several cases share a
    // slider.
    for (const Case& c : cases) {
        const TrimMarkerPlaces places =
            TrimMarkerPlacesFor(c.sliderX, c.sliderWidth, c.range, c.begin, c.end, c.endWidth);
        EXPECT_EQ(places.beginX, c.beginX) << c.begin << "-" << c.end;
        EXPECT_EQ(places.endX, c.endX) << c.begin << "-" << c.end;
    }
}

// Letters are matched in both cases, and Return and keypad Enter both confirm. Keys with no trim
// meaning, such as P and Tab, give None.
TEST(TrimControls, keys_of_video_editors) {
    const std::pair<int, TrimKey> keys[] = {
        {WXK_SPACE, TrimKey::PlayPause}, {WXK_LEFT, TrimKey::Previous},  {WXK_RIGHT, TrimKey::Next},
        {'I', TrimKey::SetBegin},        {'i', TrimKey::SetBegin},       {'O', TrimKey::SetEnd},
        {'o', TrimKey::SetEnd},          {WXK_RETURN, TrimKey::Confirm}, {WXK_NUMPAD_ENTER, TrimKey::Confirm},
        {WXK_ESCAPE, TrimKey::Cancel},   {'P', TrimKey::None},           {WXK_TAB, TrimKey::None},
    };
    // With false as the second argument, each key keeps its plain meaning; the next line checks
    // that true takes 'I' away.
    for (const auto& [code, key] : keys) EXPECT_EQ(TrimKeyFor(code, false), key) << code;
    EXPECT_EQ(TrimKeyFor('I', true), TrimKey::None) << "Ctrl+I belongs to the menus";
}

// Runs Pump(50) up to twenty times per requested second and stops as soon as done holds. It
// returns done() checked once more after the loop, so a condition met during the last pump still
// counts.
template <typename Predicate>
bool PumpUntil(Predicate done, int seconds = 10) {
    for (int round = 0; round < seconds * 20 && !done(); ++round) Pump(50);
    return done();
}

/// An 8-second clip whose picture brightness is its frame number (25 per second), with a tone,
/// so that a converted part shows by its first and last pictures which part it is.
std::string MakeRampClip(const std::string& path) {
    // Luma N + 20 at 25 pictures a second over 8 s gives 200 pictures with luma 20 to 219. qp 0
    // keeps them exact, and -g 25 puts a key frame every second. The path is single-quoted so the
    // space in the file name reaches ffmpeg as one argument.
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
        "\"color=c=black:s=160x120:r=25:d=8,format=yuv420p,geq=lum='N+20':cb=128:cr=128\" -f lavfi -i "
        "sine=sample_rate=44100:d=8 "
        "-pix_fmt yuv420p -c:v libx264 -preset ultrafast -qp 0 -g 25 -c:a aac '" +
        path + "'";
    // A nonzero exit status gives an empty path, which callers treat as failure.
    return std::system(command.c_str()) == 0 ? path : std::string();
}

/// A 5-second clip whose picture n (10 a second) has the luma 16 + 4n, key frames every 2 s and
/// pictures stored out of order (B-frames), so that the picture on screen tells its time (with
/// room for the scaler's rounding).
std::string MakeNumberedClip(const std::string& path) {
    // At 10 pictures a second, -g 20 means a key frame every 2 s, and bframes=3 with b-adapt=0
    // forces B-frames. The 50 pictures have luma 16 to 212.
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
        "\"color=c=black:s=160x120:r=10:d=5,format=yuv420p,geq=lum='16+4*N':cb=128:cr=128\" "
        "-c:v libx264 -preset ultrafast -x264-params bframes=3:b-adapt=0 -qp 4 -g 20 '" +
        path + "'";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

/// The number of the picture in the middle of the engine's surface, -1 without one.
int NumberedFrameOnScreen(SDL_Surface* surface) {
    // With no surface there is nothing to lock, so -1 is returned before any call to the engine.
    if (!surface) return -1;
    unsigned char* pixels = avp_lock();
    int frame = -1;
    if (pixels) {
        // Reads the middle of the three bytes of the pixel at the centre row and column, using the
        // surface pitch for the row stride.
        const int grey = pixels[surface->h / 2 * surface->pitch + surface->w / 2 * 3 + 1];
        // Undoes the conversion from limited to full range and divides by the step of 4. Picture
        // 10 has luma 56, shown as about 40 × 255 / 219 ≈ 47, and 47 × 219 / 255 / 4 ≈ 10.1 rounds
        // to 10. Rounding to nearest absorbs a unit or two of scaler error.
        frame = static_cast<int>(std::lrint(grey * 219.0 / 255.0 / 4));
    }
    // avp_unlock runs whether or not the lock gave pixels, so every avp_lock here is paired.
    avp_unlock();
    return frame;
}

/// The average brightness of every picture of a file, by the ffmpeg program.
std::vector<double> Brightness(const std::string& path) {
    // signalstats measures each picture, and metadata=print logs its YAVG line. The video goes to
    // the null muxer, and 2>&1 brings ffmpeg's log, which holds those lines, into the pipe.
    const std::string command = "ffmpeg -hide_banner -nostdin -i '" + path +
                                "' -vf signalstats,metadata=print:key=lavfi.signalstats.YAVG -f null - 2>&1";
    std::vector<double> values;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return values;
    char line[512];
    // Each line holding the key adds one value, so the vector has one entry per decoded picture,
    // in order.
    while (fgets(line, sizeof line, pipe)) {
        const char* at = strstr(line, "lavfi.signalstats.YAVG=");
        if (at) values.push_back(std::atof(at + strlen("lavfi.signalstats.YAVG=")));
    }
    pclose(pipe);
    return values;
}

// Runs a CTrimDlg on its own, against a job whose source is the ramp clip.
class TrimDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy SDL audio driver lets the player open sound without a real device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        g_skinMgr.SetSkinPath(qmtest::SourceDir() + "/resources/skin/default");
        fs::create_directories(m_bundle.Home());
        m_job.sourcePath = MakeRampClip(m_bundle.Home() + "/ramp clip.mp4");
        // FAIL in SetUp ends the test before its body runs, so no test works on a missing clip.
        if (m_job.sourcePath.empty()) FAIL() << "cannot make the test media: the ffmpeg program makes the clip";
        // Set to match the 8-second clip, since the dialog takes the job's duration as the
        // slider's range.
        m_job.duration = 8;
    }

    /// A dialog shown without its modal loop.
    CTrimDlg* Open(long start, long duration) {
        // A null parent and a non-modal Show keep control with the test. The caller owns the
        // dialog and must Destroy it.
        auto* dialog = new CTrimDlg(start, duration, &m_job, nullptr);
        dialog->Show();
        PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, 2);
        return dialog;
    }
    // Sends a char-hook event straight to the dialog, the event a top-level window gets before any
    // child, so the keys act whatever has the focus.
    static void Key(CTrimDlg* dialog, int code) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.SetEventObject(dialog);
        dialog->ProcessWindowEvent(key);
    }
    static bool Enabled(CTrimDlg* dialog, int id) {
        // Update-UI handlers run first, so the state read below reflects the current markers and
        // player.
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxWindow* control = dialog->FindWindow(id);
        // The skin's image buttons keep their own state and stay enabled for the toolkit.
        if (auto* button = dynamic_cast<AButton*>(control)) return button->IsButtonEnabled();
        return control->IsEnabled();
    }

    qmtest::TestBundle m_bundle;
    MediaItemData m_job;
};

}  // namespace

// Each transport button must report the push-button role with a spoken name. The slider, at 3 of
// an 8-second job, must give its value as a time.
TEST_F(TrimDialog, a_screen_reader_hears_named_buttons_and_the_position_as_a_time) {
    CTrimDlg* dialog = Open(0, 0);
    CTrimPanel* panel = dialog->GetPanel();
    auto accessible = [](wxWindow* window) {
        return gtk_widget_get_accessible(static_cast<GtkWidget*>(window->GetHandle()));
    };
    const std::pair<int, const char*> buttons[] = {
        {CTrimPanel::ID_PLAY, "Play"}, {CTrimPanel::ID_PAUSE, "Pause"}, {CTrimPanel::ID_STOP, "Stop"},
        {CTrimPanel::ID_PREVIOUS, "Back one second"}, {CTrimPanel::ID_NEXT, "Forward one second"}};
    for (const auto& [id, name] : buttons) {
        AtkObject* button = accessible(panel->FindWindow(id));
        EXPECT_EQ(atk_object_get_role(button), ATK_ROLE_PUSH_BUTTON) << name;
        EXPECT_STREQ(atk_object_get_name(button), name);
    }
    wxSlider* slider = panel->GetSlider();
    slider->SetValue(3);
    AtkObject* position = accessible(slider);
    EXPECT_STREQ(atk_object_get_name(position), "Position");
    ASSERT_TRUE(ATK_IS_VALUE(position));
    gdouble value = 0;
    gchar* text = nullptr;
    // ATK hands the text to the caller, hence the g_free after the check.
    atk_value_get_value_and_text(ATK_VALUE(position), &value, &text);
    EXPECT_EQ(value, 3);
    EXPECT_STREQ(text, "0:03 of 0:08") << "a time, not a share of the slider";
    g_free(text);
    dialog->Destroy();
}

// Checks the layout against its margins, then the markers, the video size and Reset.
TEST_F(TrimDialog, opens_on_the_jobs_part_with_the_markers_over_the_slider) {
    CTrimDlg* dialog = Open(0, 0);
    CTrimPanel* panel = dialog->GetPanel();
    EXPECT_EQ(dialog->GetTitle(), "Trim");
    const wxRect area = panel->GetRect();
    EXPECT_EQ(area.GetPosition(), wxPoint(15, 10));
    EXPECT_GE(area.width, 400);
    // The video width is the panel width less 20, rounded down to a multiple of 4, and its height
    // is 9/16 of that. At width 400: 380 gives 213, so the panel is exactly 330, and each extra 16
    // pixels of width adds 9 pixels of height.
    EXPECT_EQ(area.height, 330 + (area.width - 20) / 4 * 4 * 9 / 16 - 213) << "the video grows with the width";
    const wxRect next = panel->FindWindow(CTrimPanel::ID_NEXT)->GetRect();
    const wxRect setBegin = panel->FindWindow(CTrimPanel::ID_SET_BEGIN)->GetRect();
    const wxRect setEnd = panel->FindWindow(CTrimPanel::ID_SET_END)->GetRect();
    EXPECT_LT(next.GetRight(), setBegin.x) << "the button row has room for the set buttons";
    // A 5-pixel gap between the set buttons and a 10-pixel margin after the last one.
    EXPECT_EQ(setBegin.GetRight() + 1 + 5, setEnd.x);
    EXPECT_EQ(setEnd.GetRight() + 1 + 10, area.width);
    const wxRect ok = dialog->FindWindow(CTrimDlg::ID_OK)->GetRect();
    const wxRect cancel = dialog->FindWindow(CTrimDlg::ID_CANCEL)->GetRect();
    EXPECT_EQ(ok.GetRight() + 1, area.GetRight() + 1) << "OK ends under the panel's right edge";
    EXPECT_EQ(cancel.GetRight() + 1 + 5, ok.x);
    EXPECT_GT(dialog->FindWindow(CTrimDlg::ID_RESET)->GetPosition().y, area.GetBottom() + 20)
        << "below the panel and the line of times";
    EXPECT_EQ(dialog->FindWindow(CTrimDlg::ID_RESET)->GetPosition().x, 15);
    // A 15-pixel margin below OK; with the panel at x 15, the client width is the panel width plus
    // 15 on each side.
    EXPECT_EQ(ok.GetBottom() + 1 + 15, dialog->GetClientSize().y);
    EXPECT_EQ(dialog->GetClientSize().x, area.width + 30);

    // Duration 0: the end marker at the job's end, and confirming gives the whole job.
    long start = -1, duration = -1;
    // Open(0, 0) asks for duration 0, which the dialog reads as the whole job, so the result is 0
    // and 8.
    panel->GetTrimTimes(start, duration);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(duration, 8);
    EXPECT_EQ(panel->GetSlider()->GetMax(), 8);
    EXPECT_EQ(panel->GetTimeLabel(), "00:00:00");

    // Markers by pixel: their share of the slider's track, 5 pixels above the slider's band.
    const wxRect slider = panel->GetSlider()->GetRect();
    const int track = slider.width - 20;
    // The begin marker starts at the slider's left edge, its top 16 + 5 pixels above the slider's
    // bottom edge.
    EXPECT_EQ(panel->GetBeginMarkerRect().GetPosition(), wxPoint(slider.x, slider.GetBottom() + 1 - 16 - 5));
    EXPECT_EQ(panel->GetEndMarkerRect().x, slider.x + track + 10);
    // Start 2 and duration 3 give an end of 5. The markers follow the same formula as
    // TrimMarkerPlacesFor, with an end marker 10 pixels wide.
    panel->SetTrimTimes(2, 3);
    EXPECT_EQ(panel->GetBegin(), 2);
    EXPECT_EQ(panel->GetEnd(), 5);
    EXPECT_EQ(panel->GetBeginMarkerRect().x, slider.x + 2 * track / 8);
    EXPECT_EQ(panel->GetEndMarkerRect().x, slider.x + 5 * track / 8 + 10);
    panel->SetTrimTimes(4, 0);
    EXPECT_EQ(panel->GetEnd(), 8) << "a duration below 1 runs to the job's end";
    // The video keeps 16:9 and a width that is a multiple of 4, above the slider.
    const wxRect video = panel->GetVideoPanel()->GetRect();
    // The video's top-left sits at (11, 15) inside the panel.
    EXPECT_EQ(video.GetPosition(), wxPoint(11, 15));
    EXPECT_EQ(video.width % 4, 0);
    EXPECT_EQ(video.height, video.width * 9 / 16);
    EXPECT_LT(video.GetBottom(), panel->GetBeginMarkerRect().y);

    // Reset is there while playing, and puts the markers back.
    EXPECT_FALSE(Enabled(dialog, CTrimDlg::ID_RESET));
    Key(dialog, WXK_SPACE);
    ASSERT_TRUE(panel->IsPlaying());
    EXPECT_TRUE(Enabled(dialog, CTrimDlg::ID_RESET));
    wxCommandEvent reset(wxEVT_BUTTON, CTrimDlg::ID_RESET);
    dialog->ProcessWindowEvent(reset);
    EXPECT_EQ(panel->GetBegin(), 0);
    EXPECT_EQ(panel->GetEnd(), 8);
    dialog->Destroy();
    // After Destroy the engine must not be left paused, which would keep it held.
    EXPECT_FALSE(avp_is_paused()) << "nothing left playing";
}

TEST_F(TrimDialog, plays_and_sets_the_markers_from_the_keyboard_then_confirms) {
    CTrimDlg* dialog = Open(0, 0);
    CTrimPanel* panel = dialog->GetPanel();
    Key(dialog, WXK_SPACE);
    ASSERT_TRUE(panel->IsPlaying());
    // The slider counts whole seconds, so 2 is reached after about two seconds of playing.
    ASSERT_TRUE(PumpUntil([panel] { return panel->GetSlider()->GetValue() >= 2; })) << "the slider follows in seconds";
    EXPECT_FALSE(Enabled(dialog, CTrimPanel::ID_NEXT)) << "steps only while paused";
    Key(dialog, WXK_SPACE);
    ASSERT_TRUE(panel->IsPaused());
    EXPECT_TRUE(avp_is_paused());
    // Lets the pause settle so the slider value read next no longer moves.
    Pump(300);
    const int at = panel->GetSlider()->GetValue();
    EXPECT_EQ(panel->GetTimeLabel(), ToWx(Utils::ToTimeEx(at)));

    // A step moves the slider and the label by a second; I sets the begin there.
    ASSERT_TRUE(Enabled(dialog, CTrimPanel::ID_NEXT));
    Key(dialog, WXK_RIGHT);
    EXPECT_EQ(panel->GetSlider()->GetValue(), at + 1);
    EXPECT_EQ(panel->GetTimeLabel(), ToWx(Utils::ToTimeEx(at + 1)));
    EXPECT_TRUE(avp_is_paused()) << "the step leaves the engine paused";
    Key(dialog, 'I');
    EXPECT_EQ(panel->GetBegin(), at + 1);
    // Back at `at`, the slider is one second before the begin, so the set-end key is disabled and
    // O changes nothing.
    Key(dialog, WXK_LEFT);
    EXPECT_EQ(panel->GetSlider()->GetValue(), at);
    EXPECT_TRUE(Enabled(dialog, CTrimPanel::ID_SET_BEGIN));
    EXPECT_FALSE(Enabled(dialog, CTrimPanel::ID_SET_END)) << "the slider is before the begin";
    Key(dialog, 'O');
    EXPECT_EQ(panel->GetEnd(), 8) << "a disabled key does nothing";

    // Play on, and O sets the end where the file has got to.
    Key(dialog, WXK_SPACE);
    EXPECT_FALSE(panel->IsPaused());
    ASSERT_TRUE(PumpUntil([&] { return panel->GetSlider()->GetValue() >= at + 3; }));
    Key(dialog, 'O');
    const long end = panel->GetEnd();
    EXPECT_GE(end, at + 3);
    // Once the slider has passed the new end, set begin must be off.
    EXPECT_FALSE(Enabled(dialog, CTrimPanel::ID_SET_BEGIN) && panel->GetSlider()->GetValue() > end);

    // Return confirms: start at + 1 and duration end − (at + 1), the span between the two markers.
    Key(dialog, WXK_RETURN);
    EXPECT_EQ(dialog->GetReturnCode(), CTrimDlg::ID_OK);
    EXPECT_FALSE(panel->IsPlaying()) << "the player stops with the dialog";
    EXPECT_EQ(dialog->GetStartTime(), at + 1);
    EXPECT_EQ(dialog->GetDuration(), end - (at + 1));
    dialog->Destroy();
}

// Each way opens a job part of 3 s from second 3, plays until the engine is past 0.3 s, then
// closes. A new dialog must then be able to play at once.
TEST_F(TrimDialog, every_way_of_closing_stops_the_player_so_another_can_start_at_once) {
    struct Way {
        const char* name;
        std::function<void(CTrimDlg*)> close;
        int code;
    };
    const Way ways[] = {
        {"cancel",
         [](CTrimDlg* d) {
             wxCommandEvent click(wxEVT_BUTTON, CTrimDlg::ID_CANCEL);
             d->ProcessWindowEvent(click);
         },
         CTrimDlg::ID_CANCEL},
        {"escape", [](CTrimDlg* d) { Key(d, WXK_ESCAPE); }, CTrimDlg::ID_CANCEL},
        {"close box", [](CTrimDlg* d) { d->Close(); }, CTrimDlg::ID_CANCEL},
        {"ok",
         [](CTrimDlg* d) {
             wxCommandEvent click(wxEVT_BUTTON, CTrimDlg::ID_OK);
             d->ProcessWindowEvent(click);
         },
         CTrimDlg::ID_OK},
        {"destroyed while playing", [](CTrimDlg* d) { d->Destroy(); }, 0},
    };
    for (const Way& way : ways) {
        CTrimDlg* dialog = Open(3, 2);
        CTrimPanel* panel = dialog->GetPanel();
        Key(dialog, WXK_SPACE);
        ASSERT_TRUE(PumpUntil([] { return avp_get_cur_pos() > 0.3; })) << way.name;
        way.close(dialog);
        if (way.code) {
            EXPECT_EQ(dialog->GetReturnCode(), way.code) << way.name;
            EXPECT_FALSE(panel->IsPlaying()) << way.name;
            // Every way, OK included, gives back the part it opened with, since no marker moved.
            EXPECT_EQ(dialog->GetStartTime(), 3) << way.name;
            EXPECT_EQ(dialog->GetDuration(), 2) << way.name;
            dialog->Destroy();
        }
        // The engine is free again at once.
        CTrimDlg* next = Open(0, 0);
        Key(next, WXK_SPACE);
        EXPECT_TRUE(next->GetPanel()->IsPlaying()) << way.name;
        EXPECT_TRUE(PumpUntil([] { return avp_get_cur_pos() > 0.2; })) << way.name;
        next->Destroy();
    }
}

TEST_F(TrimDialog, shows_the_parts_start_end_and_length_as_times) {
    CTrimDlg* dialog = Open(2, 3);
    CTrimPanel* panel = dialog->GetPanel();
    // Refreshes the update-UI handlers before reading, because the line follows the markers
    // through them.
    auto times = [dialog] {
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog->GetTimesText();
    };
    // The line is "Start:", "End:" and "Length:" with h:mm:ss times, four spaces apart; start 2
    // and duration 3 give 00:00:05 and 00:00:03.
    EXPECT_EQ(times(), "Start: 00:00:02    End: 00:00:05    Length: 00:00:03");
    panel->SetTrimTimes(0, 0);
    EXPECT_EQ(times(), "Start: 00:00:00    End: 00:00:08    Length: 00:00:08") << "the whole job";
    // Set from the slider while playing.
    Key(dialog, WXK_SPACE);
    ASSERT_TRUE(panel->IsPlaying());
    panel->GetSlider()->SetValue(6);
    Key(dialog, 'I');
    EXPECT_EQ(times(), "Start: 00:00:06    End: 00:00:08    Length: 00:00:02");
    // The line sits between the panel and the buttons, inside the dialog.
    wxWindow* line = nullptr;
    // The times line is found as the static text whose label equals GetTimesText.
    for (wxWindow* child : dialog->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel() == dialog->GetTimesText())
            line = text;
    ASSERT_NE(line, nullptr);
    EXPECT_GT(line->GetRect().y, panel->GetRect().GetBottom());
    EXPECT_LT(line->GetRect().GetBottom(), dialog->FindWindow(CTrimDlg::ID_OK)->GetRect().y);
    EXPECT_GE(line->GetSize().x, line->GetBestSize().x) << "room for the whole line";
    dialog->Destroy();
}

// On the numbered clip, each step while paused must show picture second × 10 and keep showing it.
// If the slider reads 1, a step right must show picture 20, decoded on from the key frame at 0 s
// past the B-frames.
TEST_F(TrimDialog, steps_while_paused_show_the_picture_at_the_labels_second) {
    // Key frames every 2 s and B-frames: a step must decode on from a key frame to its second.
    m_job.sourcePath = MakeNumberedClip(m_bundle.Home() + "/numbered clip.mp4");
    ASSERT_FALSE(m_job.sourcePath.empty());
    m_job.duration = 5;
    CTrimDlg* dialog = Open(0, 0);
    CTrimPanel* panel = dialog->GetPanel();
    Key(dialog, WXK_SPACE);
    ASSERT_TRUE(panel->IsPlaying());
    ASSERT_TRUE(PumpUntil([] { return avp_get_cur_pos() > 1.2; }));
    Key(dialog, WXK_SPACE);
    ASSERT_TRUE(panel->IsPaused());
    Pump(200);
    SDL_Surface* surface = panel->GetVideoPanel()->GetScreen();
    ASSERT_NE(surface, nullptr);
    int second = panel->GetSlider()->GetValue();
    for (int key : {WXK_RIGHT, WXK_RIGHT, WXK_LEFT}) {
        second += key == WXK_RIGHT ? 1 : -1;
        Key(dialog, key);
        SCOPED_TRACE(second);
        // Waits up to 3 s for the picture, then pumps again to check that no later decoded picture
        // replaces it.
        EXPECT_TRUE(PumpUntil([&] { return NumberedFrameOnScreen(surface) == second * 10; }, 3))
            << "shows picture " << NumberedFrameOnScreen(surface);
        Pump(200);
        EXPECT_EQ(NumberedFrameOnScreen(surface), second * 10) << "and stays there";
        EXPECT_EQ(panel->GetTimeLabel(), ToWx(Utils::ToTimeEx(second)));
        EXPECT_EQ(panel->GetSlider()->GetValue(), second);
        // The engine position must sit within a millisecond of the whole second the label shows.
        EXPECT_NEAR(avp_get_cur_pos(), second, 0.001);
        EXPECT_TRUE(avp_is_paused());
    }
    dialog->Destroy();
}

// ---- in the main window -----------------------------------------------------------------------

class TrimJob : public ::testing::Test {
protected:
    // A main frame with the ramp clip as its only job, selected. The UI is updated so the list's
    // enable states reflect that selection before any test acts.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::create_directories(m_bundle.Home());
        m_clip = MakeRampClip(m_bundle.Home() + "/ramp clip.mp4");
        if (m_clip.empty()) FAIL() << "cannot make the test media: the ffmpeg program makes the clip";
        m_frame = new CMainFrame("Quillmark");
        m_frame->Show();
        m_list = m_frame->GetMediaList();
        m_list->AddFiles({m_clip});
        ASSERT_EQ(m_list->GetItemCount(), 1u);
        m_row = m_list->GetListCtrl()->GetJobRows().at(0);
        m_list->GetListCtrl()->SelectItem(m_row);
        m_list->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    }
    // Clears the static hooks so later tests get the real modal loop and message box. The frame
    // pointer may already be null after the close test, and deleting null does nothing.
    void TearDown() override {
        CTrimDlg::s_runModal = nullptr;
        CMediaListWnd::s_showMessage = nullptr;
        delete m_frame;
    }
    void ClickTrim() {
        // Sends a button event with id 1112 to the list window, as a click would.
        wxCommandEvent click(wxEVT_BUTTON, 1112);
        m_list->ProcessWindowEvent(click);
    }
    MediaItemData* Job() const { return m_list->GetJobs().at(0); }
    std::string Shown(const std::string& option) const {
        CDRMListCtrl* grid = m_frame->GetProfilePanel()->GetOptionGrid()->GetGrid();
        // Reads column 1 of the option's row in the profile panel's grid.
        return grid->GetItemText(grid->FindOptionRow(option), 1);
    }

    qmtest::TestBundle m_bundle;
    std::string m_clip;
    CMainFrame* m_frame = nullptr;
    CMediaListWnd* m_list = nullptr;
    CColumnTreeItem m_row;
};

// The preview is playing first; while the trim dialog runs, the preview must be stopped. The
// dialog opens on the whole job (0 and 8), is set to 2 + 3 and confirmed.
TEST_F(TrimJob, the_chosen_part_is_written_marked_and_converted_exactly) {
    EXPECT_TRUE(m_list->CanTrim());
    // The preview makes way for the dialog's player.
    wxCommandEvent play(wxEVT_BUTTON, CPlayerWnd::ID_PLAY);
    m_frame->GetPlayer()->ProcessWindowEvent(play);
    ASSERT_TRUE(m_frame->GetPlayer()->IsPlaying());
    bool opened = false;
    // Replaces the modal loop, so the lambda acts as the user and returns the dialog's return
    // code.
    CTrimDlg::s_runModal = [&](CTrimDlg& dialog) {
        opened = true;
        EXPECT_FALSE(m_frame->GetPlayer()->IsPlaying());
        long start = -1, duration = -1;
        dialog.GetPanel()->GetTrimTimes(start, duration);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(duration, 8);
        dialog.GetPanel()->SetTrimTimes(2, 3);
        wxCommandEvent ok(wxEVT_BUTTON, CTrimDlg::ID_OK);
        dialog.ProcessWindowEvent(ok);
        return dialog.GetReturnCode();
    };
    ClickTrim();
    ASSERT_TRUE(opened);
    // The part is stored in the job's profile as ss "00:00:02" and t "3", and the job's imageFlag
    // becomes 4.
    EXPECT_EQ(Job()->profile->GetVal("ss"), "00:00:02");
    EXPECT_EQ(Job()->profile->GetVal("t"), "3");
    EXPECT_EQ(Job()->imageFlag, 4);
    EXPECT_EQ(Shown("ss"), "00:00:02") << "the grid shows the new values at once";
    EXPECT_EQ(Shown("t"), "3");

    // Converted: three seconds from the second second, by the pictures' brightness (frame n is
    // n + 20), within a frame at both ends.
    m_list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    m_list->ProcessWindowEvent(encode);
    ASSERT_TRUE(PumpUntil([this] { return !m_list->IsEncoding(true); }, 120));
    ASSERT_EQ(Job()->status, JOB_DONE);
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(Job()->targetPath, info), 1);
    // Adds up the target's duration in seconds from its parts.
    const double seconds = info.hours * 3600 + info.minutes * 60 + info.seconds + info.microseconds / 1e6;
    EXPECT_NEAR(seconds, 3.0, 0.05);
    const std::vector<double> brightness = Brightness(Job()->targetPath);
    // Three seconds at 25 a second is 75 pictures. The first is picture 50 (2 s × 25), luma 70;
    // the last is picture 124 (5 s × 25 − 1), luma 144.
    ASSERT_GE(brightness.size(), 70u);
    EXPECT_NEAR(static_cast<double>(brightness.size()), 75, 1);
    EXPECT_NEAR(brightness.front(), 50 + 20, 1.5) << "starts with the picture at 2 s";
    EXPECT_NEAR(brightness.back(), 124 + 20, 1.5) << "ends with the picture before 5 s";
}

// The busy copy is moved ahead of the trimmed job, and one conversion at a time keeps the trimmed
// job waiting behind it.
TEST_F(TrimJob, a_waiting_job_is_trimmed_during_a_run_and_does_not_start_while_its_dialog_is_open) {
    // Another copy of the clip converts first, one job at a time.
    const std::string busyClip = m_bundle.Home() + "/busy.mp4";
    fs::copy_file(m_clip, busyClip);
    m_list->AddFiles({busyClip});
    m_list->GetListCtrl()->UnselectAll();
    m_list->GetListCtrl()->SelectItem(m_list->GetListCtrl()->GetJobRows().at(1));
    m_list->MoveSelected(-1);
    MediaItemData* busy = m_list->GetJobs().at(0);
    MediaItemData* trimmed = m_list->GetJobs().at(1);
    ASSERT_EQ(busy->sourcePath, busyClip);
    m_list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    m_list->SetMaxProgressNum(1);
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    m_list->ProcessWindowEvent(encode);
    ASSERT_TRUE(PumpUntil([&] { return busy->status == JOB_CONVERTING; }, 30));
    ASSERT_EQ(trimmed->status, JOB_WAITING);

    m_list->GetListCtrl()->UnselectAll();
    m_list->GetListCtrl()->SelectItem(m_list->GetListCtrl()->GetJobRows().at(1));
    EXPECT_TRUE(m_list->CanTrim());
    CTrimDlg::s_runModal = [&](CTrimDlg& dialog) {
        // The run goes on meanwhile: the other job finishes, this one waits for the dialog.
        EXPECT_TRUE(PumpUntil([&] { return busy->status == JOB_DONE; }, 60));
        Pump(600);
        EXPECT_EQ(trimmed->status, JOB_WAITING);
        dialog.GetPanel()->SetTrimTimes(2, 3);
        wxCommandEvent ok(wxEVT_BUTTON, CTrimDlg::ID_OK);
        dialog.ProcessWindowEvent(ok);
        return dialog.GetReturnCode();
    };
    ClickTrim();
    // The Duration column shows the trimmed length, with its leading space.
    EXPECT_EQ(m_list->GetListCtrl()->GetItemText(m_list->GetListCtrl()->GetJobRows().at(1), 1), " 00:00:03")
        << "the Duration column shows the part that is converted";
    ASSERT_TRUE(PumpUntil([this] { return !m_list->IsEncoding(true); }, 120));
    ASSERT_EQ(trimmed->status, JOB_DONE);
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(trimmed->targetPath, info), 1);
    EXPECT_NEAR(info.hours * 3600 + info.minutes * 60 + info.seconds + info.microseconds / 1e6, 3.0, 0.05);
}

// Cancel changes nothing, even after the markers moved to 1 + 1, and imageFlag stays -1.
TEST_F(TrimJob, cancel_and_unchanged_leave_the_job_whole_and_a_missing_source_opens_nothing) {
    int opened = 0;
    int answer = CTrimDlg::ID_CANCEL;
    CTrimDlg::s_runModal = [&](CTrimDlg& dialog) {
        ++opened;
        if (answer == CTrimDlg::ID_CANCEL) {
            dialog.GetPanel()->SetTrimTimes(1, 1);
            // Finish with the cancel code stands in for any cancelling close.
            dialog.Finish(CTrimDlg::ID_CANCEL);
        } else {
            wxCommandEvent ok(wxEVT_BUTTON, CTrimDlg::ID_OK);
            dialog.ProcessWindowEvent(ok);
        }
        return dialog.GetReturnCode();
    };
    const std::string ss = Job()->profile->GetVal("ss"), t = Job()->profile->GetVal("t");
    ClickTrim();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Job()->profile->GetVal("ss"), ss);
    EXPECT_EQ(Job()->profile->GetVal("t"), t);
    EXPECT_EQ(Job()->imageFlag, -1);

    // Confirmed unchanged: the whole file, kept as "to the end" (no fraction of a second lost).
    answer = CTrimDlg::ID_OK;
    ClickTrim();
    EXPECT_EQ(opened, 2);
    // Confirmed unchanged, the part is stored as start 0 and t "0" for the whole file, not as t
    // "8", and imageFlag stays -1.
    EXPECT_EQ(Job()->profile->GetVal("ss"), "00:00:00");
    EXPECT_EQ(Job()->profile->GetVal("t"), "0");
    EXPECT_EQ(Job()->imageFlag, -1);

    // The source has gone: a message, no dialog.
    wxString message;
    CMediaListWnd::s_showMessage = [&](const wxString& text) { message = text; };
    // With the source renamed away, Trim shows a message naming the missing path, and the dialog
    // hook does not run, so opened stays 2.
    fs::rename(m_clip, m_clip + ".gone");
    ClickTrim();
    EXPECT_EQ(opened, 2);
    EXPECT_NE(message.Find("The source file is missing:"), wxNOT_FOUND) << message;
    EXPECT_NE(message.Find(ToWx(m_clip)), wxNOT_FOUND);

    // Trim and Properties take exactly one job; Properties shows its file's description.
    auto enabled = [this](int command) {
        // An update-UI event for the menu command is run through the frame, and GetEnabled reads
        // what its handler decided.
        wxUpdateUIEvent update(MenuCommand(command));
        m_frame->ProcessWindowEvent(update);
        return update.GetEnabled();
    };
    // With one job selected, Properties is available even though its file is missing.
    EXPECT_TRUE(enabled(ID_PROPERTIES));
    wxCommandEvent properties(wxEVT_MENU, MenuCommand(ID_PROPERTIES));
    m_frame->ProcessWindowEvent(properties);
    EXPECT_TRUE(m_frame->GetInfoDlg()->IsShown());
    fs::rename(m_clip + ".gone", m_clip);
    m_list->AddFiles({m_clip});
    // Adding the clip again gives a second row. With both selected, Trim and Properties are both
    // off.
    for (const CColumnTreeItem& row : m_list->GetListCtrl()->GetJobRows()) m_list->GetListCtrl()->SelectItem(row);
    ASSERT_EQ(m_list->GetSelectedCount(), 2u);
    EXPECT_FALSE(m_list->CanTrim());
    EXPECT_FALSE(enabled(ID_TRIM));
    EXPECT_FALSE(enabled(ID_PROPERTIES));
}

// The dialog is shown and playing when the main window is closed. Closing must stop its player,
// hide it and end it as a cancel, and the frame is destroyed afterwards.
TEST_F(TrimJob, closing_the_main_window_ends_the_open_dialog_with_its_player_stopped) {
    bool destroyed = false;
    m_frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == m_frame) destroyed = true;
        // Skip lets the frame's own destroy handling still run.
        event.Skip();
    });
    CTrimPanel* panel = nullptr;
    CTrimDlg::s_runModal = [&](CTrimDlg& dialog) {
        dialog.Show();
        panel = dialog.GetPanel();
        wxCommandEvent play(wxEVT_BUTTON, CTrimPanel::ID_PLAY);
        panel->ProcessWindowEvent(play);
        EXPECT_TRUE(PumpUntil([] { return avp_get_cur_pos() > 0.3; }));
        m_frame->Close();
        EXPECT_FALSE(panel->IsPlaying());
        EXPECT_FALSE(dialog.IsShown());
        return dialog.GetReturnCode();
    };
    ClickTrim();
    EXPECT_EQ(Job()->imageFlag, -1) << "ended as a cancel";
    ASSERT_TRUE(PumpUntil([&] { return destroyed; }, 10)) << "and the main window then closes";
    // The frame is gone, so TearDown must not delete it again.
    m_frame = nullptr;
}
