// The playback controller of the player window and the trim dialog, on the real engine: open,
// play, pause, drag, nudge and close, again and again, with the refresh callback on the engine's
// thread (run under ThreadSanitizer too).
#include "player/PlaybackController.h"
#include "player/PlayerEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

template <typename Condition>
bool WaitFor(Condition condition, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

/// What a window would do with the callbacks: here, count them and remember the position.
struct Watcher {
    std::atomic<int> refreshes{0};
    std::atomic<int> ended{0};
    std::atomic<double> position{0};
    static void Refresh(void* user) {
        auto* self = static_cast<Watcher*>(user);
        self->position = avp_get_cur_pos();
        ++self->refreshes;
    }
    static void Ended(void* user) { ++static_cast<Watcher*>(user)->ended; }
};

class PlaybackControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_clip = m_dir.Path() + "/clip.mp4";
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=6 "
            "-f lavfi -i sine=sample_rate=44100:duration=6 -c:v libx264 -preset ultrafast -g 25 -c:a aac '" +
            m_clip + "'";
        if (std::system(command.c_str()) != 0) FAIL() << "cannot make the test media: the ffmpeg program makes the clip";
    }
    qmtest::TempDir m_dir;
    std::string m_clip;
};

}  // namespace

TEST_F(PlaybackControllerTest, opens_plays_pauses_drags_and_closes_again_and_again) {
    Watcher watcher;
    for (int round = 0; round < 3; ++round) {
        PlaybackController player(&Watcher::Refresh, &Watcher::Ended, &watcher);
        ASSERT_NE(player.Play(m_clip, 320, 180), nullptr) << round;
        EXPECT_TRUE(player.IsPlaying());
        EXPECT_EQ(player.Play(m_clip, 320, 180), nullptr) << "one file at a time";
        ASSERT_TRUE(WaitFor([&] { return watcher.position.load() > 0.4; })) << round;

        player.TogglePause();
        EXPECT_TRUE(player.IsPaused());
        EXPECT_TRUE(avp_is_paused());

        // Dragging while the user paused: seeks, shows the picture there, stays paused.
        player.BeginDrag();
        EXPECT_FALSE(player.IsDragPaused()) << "already paused by the user";
        player.EndDrag(3);
        EXPECT_TRUE(avp_is_paused());
        EXPECT_TRUE(WaitFor([] { return avp_get_cur_pos() > 2.0; }, 3)) << avp_get_cur_pos();

        // Dragging while playing pauses for the drag only.
        player.TogglePause();
        player.BeginDrag();
        EXPECT_TRUE(player.IsDragPaused());
        EXPECT_TRUE(avp_is_paused());
        EXPECT_FALSE(player.IsPaused());
        player.EndDrag(1);
        EXPECT_FALSE(avp_is_paused());
        EXPECT_FALSE(player.IsDragPaused());
        EXPECT_TRUE(WaitFor([] { return avp_get_cur_pos() < 2.5; }, 3)) << avp_get_cur_pos();

        if (round == 1) continue;  // closed by going away while playing
        player.Stop();
        EXPECT_FALSE(player.IsPlaying());
        const int refreshes = watcher.refreshes.load();
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(watcher.refreshes.load(), refreshes) << "no callback after Stop";
    }
    EXPECT_EQ(watcher.ended.load(), 0) << "stopping is not the loop ending by itself";
}

TEST_F(PlaybackControllerTest, a_file_that_cannot_be_played_ends_the_loop_by_itself_and_frees_the_engine) {
    Watcher watcher;
    PlaybackController player(&Watcher::Refresh, &Watcher::Ended, &watcher);
    // Files open while playing starts: the loop ends by itself and says so.
    ASSERT_NE(player.Play(m_dir.Path() + "/missing.mp4", 320, 180), nullptr);
    ASSERT_TRUE(WaitFor([&] { return watcher.ended.load() == 1; }));
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_NE(player.Play(m_clip, 320, 180), nullptr) << "and the engine is free for the next file";
    EXPECT_TRUE(WaitFor([&] { return watcher.refreshes.load() > 3; }));
}

TEST_F(PlaybackControllerTest, a_pause_during_a_drag_is_the_users_and_outlasts_letting_go) {
    // The trim dialog's space key pauses while the mouse still drags the slider: the engine,
    // paused for the drag, stays paused, and the pause is the user's from then on.
    Watcher watcher;
    PlaybackController player(&Watcher::Refresh, &Watcher::Ended, &watcher);
    ASSERT_NE(player.Play(m_clip, 320, 180), nullptr);
    ASSERT_TRUE(WaitFor([&] { return watcher.position.load() > 0.4; }));
    player.BeginDrag();
    player.TogglePause();
    EXPECT_TRUE(avp_is_paused());
    EXPECT_TRUE(player.IsPaused());
    EXPECT_FALSE(player.IsDragPaused());
    player.EndDrag(3);
    EXPECT_TRUE(avp_is_paused()) << "letting go leaves the user's pause";
    EXPECT_TRUE(WaitFor([] { return avp_get_cur_pos() > 2.0; }, 3)) << "and shows the place";
    player.TogglePause();
    EXPECT_FALSE(avp_is_paused()) << "play resumes";
    EXPECT_FALSE(player.IsPaused());
    player.Stop();
    EXPECT_FALSE(avp_is_paused());
}
