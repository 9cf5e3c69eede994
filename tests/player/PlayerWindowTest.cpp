// The player window in the main window: what is enabled when, playing the selected job, pause,
// the slider's pause while dragging, numbered snapshots, and the job list stopping the preview.
#include "app/MainFrame.h"
#include "joblist/MediaItemData.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaListWnd.h"
#include "player/PlayerEngine.h"
#include "player/SnapshotName.h"
#include "player/windows/PlayerControls.h"
#include "player/windows/PlayerWnd.h"
#include "player/windows/SDLPanel.h"
#include "tests/support/Pump.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/slider.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

using qmtest::Pump;

namespace {

// Each row maps a situation of the player and job list to the five controls' states: play is
// offered when paused or at the end, converting turns it off, and stop, slider and snap follow
// whether a preview plays.
TEST(PlayerControls, follow_the_player_and_the_job_list) {
    struct Case {
        PlayerSituation situation;   // encoding, playing, paused, selected, at end
        PlayerControlStates states;  // play, pause, stop, slider, snap
    };
    // clang-format off
    const Case cases[] = {
        {{false, false, false, false, false}, {false, false, false, false, false}},  // nothing selected
        {{false, false, false, true,  false}, {true,  false, false, false, false}},  // ready to play
        {{true,  false, false, true,  false}, {false, false, false, false, false}},  // converting
        {{false, true,  false, true,  false}, {false, true,  true,  true,  true}},   // playing
        {{false, true,  true,  true,  false}, {true,  false, true,  true,  true}},   // paused: play resumes
        {{false, true,  false, true,  true},  {true,  true,  true,  true,  true}},   // at the end: play restarts
        {{true,  true,  true,  true,  false}, {false, false, true,  true,  true}},   // paused while converting
    };
    // clang-format on
    for (const Case& c : cases) {
        // PlayerControlsFor depends only on the situation, so the table is checked without any
        // window.
        const PlayerControlStates got = PlayerControlsFor(c.situation);
        const PlayerControlStates& want = c.states;
        EXPECT_EQ(got.play, want.play);
        EXPECT_EQ(got.pause, want.pause);
        EXPECT_EQ(got.stop, want.stop);
        EXPECT_EQ(got.slider, want.slider);
        EXPECT_EQ(got.snap, want.snap);
    }
}

// With Snap0 and Snap2 taken the gap Snap1 is chosen; once Snap1 exists, 0 to 2 are all taken and
// Snap3 follows. Each base name is numbered on its own.
TEST(SnapshotName, takes_the_smallest_free_number_and_never_an_existing_file) {
    qmtest::TempDir dir;
    // WithTrailingSlash adds a slash only when one is missing, so joining the folder and a file
    // name gives exactly one separator.
    const std::string folder = WithTrailingSlash(dir.Path());
    EXPECT_EQ(WithTrailingSlash("/p/Snaps"), "/p/Snaps/");
    EXPECT_EQ(WithTrailingSlash("/p/Snaps/"), "/p/Snaps/");
    EXPECT_EQ(FindSnapName(folder, "clip"), folder + "clip-Snap0.bmp");
    std::ofstream(folder + "clip-Snap0.bmp") << "x";
    std::ofstream(folder + "clip-Snap2.bmp") << "x";
    EXPECT_EQ(FindSnapName(folder, "clip"), folder + "clip-Snap1.bmp");
    std::ofstream(folder + "clip-Snap1.bmp") << "x";
    EXPECT_EQ(FindSnapName(folder, "clip"), folder + "clip-Snap3.bmp");
    EXPECT_EQ(FindSnapName(folder, "other"), folder + "other-Snap0.bmp");
}

// Builds an 8 s clip with sound under the bundle's home folder, then opens and shows a main frame
// and keeps its player window and job list for the tests to drive.
class PlayerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Sound goes to SDL's dummy driver, so playing opens a sound device even on a machine
        // without one.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_clip = m_bundle.Dir().Path() + "/home/clip.mp4";
        fs::create_directories(fs::path(m_clip).parent_path());
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=8 "
            "-f lavfi -i sine=sample_rate=44100:duration=8 -c:v libx264 -preset ultrafast -g 25 -c:a aac '" +
            m_clip + "'";
        // A fatal failure in SetUp skips the test body; m_frame then stays null and TearDown's
        // delete does nothing.
        if (std::system(command.c_str()) != 0) FAIL() << "cannot make the test media: the ffmpeg program makes the clip";
        m_frame = new CMainFrame("Quillmark");
        m_frame->Show();
        m_player = m_frame->GetPlayer();
        m_list = m_frame->GetMediaList();
    }
    void TearDown() override {
        delete m_frame;
        // The hook is static and test 625 sets it to a lambda holding a reference to one of its
        // locals, so it is cleared before that local is gone.
        CPlayerWnd::s_openFolder = nullptr;
    }
    template <typename Predicate>
    static bool PumpUntil(Predicate done, int seconds = 10) {
        // Pumps events in 50 ms steps, 20 to the second, so `seconds` bounds the wait; done() is
        // asked once more so a condition met on the last pump still counts.
        for (int round = 0; round < seconds * 20 && !done(); ++round) Pump(50);
        return done();
    }
    // Sends the button's event straight to the player window, so no mouse or focus is needed.
    void Click(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        m_player->ProcessWindowEvent(click);
    }
    // The slider's value is set before OnSlider is called directly, so the slider and the event
    // agree on the position, as after a real drag.
    void Scroll(wxEventType type, int value) {
        m_player->GetSlider()->SetValue(value);
        wxScrollEvent scroll(type, CPlayerWnd::ID_SLIDER, value, wxHORIZONTAL);
        m_player->OnSlider(scroll);
    }

    qmtest::TestBundle m_bundle;
    std::string m_clip;
    CMainFrame* m_frame = nullptr;
    CPlayerWnd* m_player = nullptr;
    CMediaListWnd* m_list = nullptr;
};

}  // namespace

TEST_F(PlayerWindow, plays_the_selected_job_pauses_and_seeks_with_the_slider) {
    Click(CPlayerWnd::ID_PLAY);
    EXPECT_FALSE(m_player->IsPlaying()) << "no job selected";

    m_list->AddFiles({m_clip});
    ASSERT_EQ(m_list->GetItemCount(), 1u);
    m_list->GetListCtrl()->SelectItem(m_list->GetListCtrl()->GetJobRows().at(0));
    Click(CPlayerWnd::ID_PLAY);
    ASSERT_TRUE(m_player->IsPlaying());
    // The slider runs from 0 to 100 across the clip's length: 5 is 0.4 s of the 8 s clip.
    ASSERT_TRUE(PumpUntil([this] { return m_player->GetSlider()->GetValue() >= 5; })) << "the slider follows";
    EXPECT_EQ(m_player->GetSlider()->GetMax(), 100);

    // Pause, and play resumes.
    Click(CPlayerWnd::ID_PAUSE);
    EXPECT_TRUE(m_player->IsPaused());
    EXPECT_TRUE(avp_is_paused());
    Click(CPlayerWnd::ID_PLAY);
    EXPECT_FALSE(m_player->IsPaused());
    EXPECT_FALSE(avp_is_paused());

    // Dragging pauses the engine for a moment; letting go seeks there and plays on.
    Scroll(wxEVT_SCROLL_THUMBTRACK, 60);
    EXPECT_TRUE(avp_is_paused());
    // Dragging holds the engine only, apart from the user's pause, which is why letting go plays
    // on.
    EXPECT_FALSE(m_player->IsPaused()) << "not the user's pause";
    Scroll(wxEVT_SCROLL_THUMBRELEASE, 60);
    EXPECT_FALSE(avp_is_paused());
    // Slider value 60 of 100 on the 8 s clip is 4.8 s, between the bounds 4.5 and 6.5 checked
    // here.
    ASSERT_TRUE(PumpUntil([] { return avp_get_cur_pos() > 4.5; }, 5)) << avp_get_cur_pos();
    EXPECT_LT(avp_get_cur_pos(), 6.5);

    // Dragging while the user paused seeks and stays paused.
    Click(CPlayerWnd::ID_PAUSE);
    Scroll(wxEVT_SCROLL_THUMBTRACK, 25);
    Scroll(wxEVT_SCROLL_THUMBRELEASE, 25);
    // A user's pause taken before the drag outlasts the release: the engine stays paused.
    EXPECT_TRUE(avp_is_paused());
    EXPECT_TRUE(m_player->IsPaused());

    Click(CPlayerWnd::ID_STOP);
    EXPECT_FALSE(m_player->IsPlaying());
    // Stopping puts the slider back to 0 and takes the surface from the video panel.
    EXPECT_EQ(m_player->GetSlider()->GetValue(), 0);
    EXPECT_EQ(m_player->GetVideoPanel()->GetScreen(), nullptr);
}

TEST_F(PlayerWindow, snapshots_are_numbered_and_a_jobs_converter_stops_its_preview) {
    m_list->AddFiles({m_clip});
    m_list->GetListCtrl()->SelectItem(m_list->GetListCtrl()->GetJobRows().at(0));
    Click(CPlayerWnd::ID_PLAY);
    ASSERT_TRUE(PumpUntil([] { return avp_get_cur_pos() > 0.5; }));

    // The snapshot folder is there already while the clip plays.
    const std::string folder = m_player->GetSnapPath();
    EXPECT_TRUE(fs::is_directory(folder));
    // Each click takes the smallest free number after the clip's base name, so three clicks give
    // Snap0, Snap1 and Snap2.
    for (int index = 0; index < 3; ++index) Click(CPlayerWnd::ID_SNAP);
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(fs::exists(folder + "/clip-Snap" + std::to_string(index) + ".bmp")) << index;

    std::string opened;
    // The hook stands in for opening the folder on the desktop and records the path it was given.
    CPlayerWnd::s_openFolder = [&](const std::string& path) { opened = path; };
    Click(CPlayerWnd::ID_OPEN_SNAP);
    EXPECT_EQ(opened, folder);

    // Another job, added during the run, waits its turn: it may be previewed meanwhile, and
    // its preview stops when its converter starts.
    const std::string other = m_bundle.Dir().Path() + "/home/other.mp4";
    fs::copy_file(m_clip, other);
    // No start pause and one converter at a time: the first job converts at once and the job added
    // later has to wait.
    m_list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    m_list->SetMaxProgressNum(1);
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    m_list->ProcessWindowEvent(encode);
    const MediaItemData* first = m_list->GetJobs().at(0);
    ASSERT_TRUE(PumpUntil([&] { return first->status == JOB_CONVERTING; }));
    EXPECT_FALSE(m_player->IsPlaying()) << "the converting job's preview stopped";
    EXPECT_FALSE(PlayerControlsFor(m_player->GetSituation()).play) << "no preview of a converting job";
    m_list->AddFiles({other});
    const MediaItemData* waiting = m_list->GetJobs().at(1);
    ASSERT_EQ(waiting->status, JOB_WAITING);
    m_list->GetListCtrl()->UnselectAll();
    m_list->GetListCtrl()->SelectItem(m_list->GetListCtrl()->GetJobRows().at(1));
    EXPECT_TRUE(PlayerControlsFor(m_player->GetSituation()).play);
    Click(CPlayerWnd::ID_PLAY);
    EXPECT_TRUE(m_player->IsPlaying()) << "a waiting job plays while another converts";
    // Up to 60 s, since the waiting job starts converting only once the first job is done.
    ASSERT_TRUE(PumpUntil([&] { return waiting->status == JOB_CONVERTING; }, 60));
    EXPECT_FALSE(m_player->IsPlaying()) << "its converter took over";
    m_list->StopForQuit();  // stops without asking
    // Waits for the converters to end so none runs on while TearDown deletes the frame.
    PumpUntil([this] { return !m_list->HasLiveConverters(); }, 30);
}

TEST_F(PlayerWindow, a_dvd_title_added_while_another_plays_is_read_whole) {
    const std::string corpus = qmtest::DvdCorpus();
    ASSERT_EQ(
        std::system(("'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null").c_str()), 0);
    m_list->AddFiles({corpus + "/pal_43_ac3/VIDEO_TS/VTS_01_0.IFO"});
    m_list->GetListCtrl()->SelectItem(m_list->GetListCtrl()->GetJobRows().at(0));
    Click(CPlayerWnd::ID_PLAY);
    ASSERT_TRUE(PumpUntil([] { return avp_get_cur_pos() > 0.3; }));
    // The DVD reader holds one title at a time: the preview makes way for the probe.
    m_list->AddFiles({corpus + "/ntsc_169_mp2/VIDEO_TS/VTS_01_0.IFO"});
    EXPECT_FALSE(m_player->IsPlaying());
    ASSERT_EQ(m_list->GetItemCount(), 2u);
    const MediaItemData* added = m_list->GetJobs().at(1);
    // The added title's length and picture height come from probing it whole, which the playing
    // title would have held up.
    EXPECT_EQ(added->fileInfo.seconds, 6);
    ASSERT_EQ(added->fileInfo.video_streams.GetCount(), 1u);
    EXPECT_EQ(added->fileInfo.video_streams[0].height, 480);
}
