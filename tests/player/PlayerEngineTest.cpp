// The player engine: its lifecycle (open, play, pause, seek, stop, open again), files it cannot
// open, sound-only files, no sound device, and snapshots.
#include "player/PlayerEngine.h"
#include "tests/support/DisplayMatrix.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <csignal>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::atomic<int> g_refreshes{0};
void CountRefresh(void*) { ++g_refreshes; }

/// Runs the engine's event loop on a thread of its own, as the player window does.
class Playback {
public:
    explicit Playback(const std::string& path, int width = 320, int height = 240) {
        surface = avp_init(width, height);
        opened = surface && avp_open(path.c_str()) == 1;
        if (opened) loop = std::thread([this] { ran = avp_run(CountRefresh, nullptr); });
    }
    ~Playback() { Stop(); }
    void Stop() {
        if (stopped) return;
        stopped = true;
        avp_stop();
        if (loop.joinable()) loop.join();
        avp_deinit();
    }
    /// Waits until `condition` holds, at most `seconds`.
    template <typename Condition>
    static bool WaitFor(Condition condition, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    SDL_Surface* surface = nullptr;
    bool opened = false;
    std::atomic<int> ran{0};
    std::thread loop;
    bool stopped = false;
};

class PlayerEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        s_dir = new qmtest::TempDir;
        auto make = [](const std::string& name, const std::string& arguments) {
            const std::string path = s_dir->Path() + "/" + name;
            const std::string command =
                "ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments + " '" + path + "'";
            return std::system(command.c_str()) == 0 ? path : std::string();
        };
        s_clip =
            make("clip.mp4",
                 "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 -f lavfi -i sine=sample_rate=44100:duration=4 "
                 "-c:v libx264 -preset ultrafast -g 25 -c:a aac");
        s_sound = make("sound.m4a", "-f lavfi -i sine=sample_rate=48000:duration=4 -c:a aac");
        s_colour = make("colour 322.mp4",
                        "-f lavfi -i color=c=0x3366CC:size=322x240:rate=25:duration=2 -c:v libx264 -preset ultrafast "
                        "-pix_fmt yuv420p");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (s_clip.empty() || s_sound.empty() || s_colour.empty()) FAIL() << "cannot make the test media: the ffmpeg program makes the clips";
        g_refreshes = 0;
    }

    static qmtest::TempDir* s_dir;
    static std::string s_clip, s_sound, s_colour;
};

qmtest::TempDir* PlayerEngine::s_dir = nullptr;
std::string PlayerEngine::s_clip, PlayerEngine::s_sound, PlayerEngine::s_colour;

/// Whether the surface's middle pixel is lit (not black).
bool MiddleLit(SDL_Surface* surface) {
    unsigned char* pixels = avp_lock();
    bool lit = false;
    if (pixels) {
        const unsigned char* pixel = pixels + surface->h / 2 * surface->pitch + surface->w / 2 * 3;
        lit = pixel[0] + pixel[1] + pixel[2] > 30;
    }
    avp_unlock();
    return lit;
}

/// Frame n of a numbered clip has the luma 16 + 2n (20 pictures a second, at most 110 of them
/// within video's range of luma), so a grey level read back tells which picture it is, with
/// room for a level's rounding.
constexpr double kNumberedRate = 20;
int FrameOfGrey(int grey) { return static_cast<int>(std::lrint(grey * 219.0 / 255.0 / 2)); }

/// The number of the picture in the middle of the surface.
int FrameOnScreen(SDL_Surface* surface) {
    unsigned char* pixels = avp_lock();
    int frame = -1;
    if (pixels) frame = FrameOfGrey(pixels[surface->h / 2 * surface->pitch + surface->w / 2 * 3 + 1]);
    avp_unlock();
    return frame;
}

/// The number of the picture a snapshot saved (a bottom-up 24-bit BMP), -1 when unreadable.
int FrameInSnapshot(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 54) return -1;
    const int width = bytes[18] | bytes[19] << 8, height = bytes[22] | bytes[23] << 8;
    const size_t rowSize = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t at = 54 + size_t(height / 2) * rowSize + size_t(width / 2) * 3 + 1;
    return at < bytes.size() ? FrameOfGrey(bytes[at]) : -1;
}

}  // namespace

TEST_F(PlayerEngine, a_seek_while_paused_shows_the_picture_whose_time_holds_the_place_and_snapshots_save_it) {
    // Key frames every 2 s, pictures stored out of order (B-frames), each picture's grey its
    // number; 5 s at 20 pictures a second, pictures 0 to 99.
    const std::string clip = s_dir->Path() + "/numbered.mp4";
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
        "\"color=c=black:s=160x120:r=20:d=5,format=yuv420p,geq=lum='16+2*N':cb=128:cr=128\" "
        "-c:v libx264 -preset ultrafast -x264-params bframes=3:b-adapt=0 -qp 4 -g 40 '" +
        clip + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Playback playback(clip, 160, 120);
    ASSERT_TRUE(playback.opened);
    ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 0.3; })) << avp_get_cur_pos();
    avp_toggle_pause();
    struct Case {
        double place;
        int frame;  // the picture whose time holds the place
    };
    // Forwards and back, on and between pictures, on both sides of a key frame, the last
    // picture, and the file's end (which the last picture lasts to). At 1.5 s the picture before
    // seems to end a hair after the place, by the rounding of its time stamp.
    const Case cases[] = {{3.0, 60}, {4.0, 80}, {3.0, 60}, {2.97, 59}, {1.99, 39}, {2.0, 40},
                          {1.5, 30}, {4.5, 90}, {4.99, 99}, {5.0, 99}, {0.5, 10}};
    int snapshot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        avp_set_cur_pos(c.place);
        EXPECT_TRUE(Playback::WaitFor([&] { return FrameOnScreen(playback.surface) == c.frame; }, 3))
            << "shows picture " << FrameOnScreen(playback.surface);
        std::this_thread::sleep_for(150ms);
        EXPECT_TRUE(avp_is_paused());
        const int shown = FrameOnScreen(playback.surface);
        EXPECT_EQ(shown, c.frame) << "and stays there";
        const double position = avp_get_cur_pos();
        EXPECT_NEAR(position, c.place, 1e-6) << "the position is the place sought";
        EXPECT_GE(position + 1e-6, shown / kNumberedRate) << "inside the time of the picture shown";
        EXPECT_LE(position, (shown + 1) / kNumberedRate + 1e-6);
        // The snapshot is the picture on screen, not the one decoded after it.
        const std::string bmp = s_dir->Path() + "/numbered " + std::to_string(snapshot++) + ".bmp";
        ASSERT_EQ(avp_capture(bmp.c_str()), 1);
        EXPECT_EQ(FrameInSnapshot(bmp), shown);
    }
    // Playing on from a place goes on from its picture.
    avp_set_cur_pos(2.0);
    ASSERT_TRUE(Playback::WaitFor([&] { return FrameOnScreen(playback.surface) == 40; }, 3));
    avp_toggle_pause();
    ASSERT_TRUE(Playback::WaitFor([&] { return FrameOnScreen(playback.surface) > 50; }, 3));
    avp_toggle_pause();
    std::this_thread::sleep_for(100ms);
    const int paused = FrameOnScreen(playback.surface);
    const std::string bmp = s_dir->Path() + "/numbered playing.bmp";
    ASSERT_EQ(avp_capture(bmp.c_str()), 1);
    EXPECT_EQ(FrameInSnapshot(bmp), paused) << "a snapshot after playing saves the picture on screen";
}

TEST_F(PlayerEngine, plays_pauses_seeks_stops_and_plays_again) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "again" : "first");
        Playback playback(s_clip);
        ASSERT_TRUE(playback.opened);
        ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 0.5; })) << avp_get_cur_pos();
        EXPECT_EQ(avp_get_length(), 4.0);
        EXPECT_TRUE(avp_has_video());
        EXPECT_TRUE(avp_has_audio());
        EXPECT_TRUE(Playback::WaitFor([&] { return MiddleLit(playback.surface); }, 2));
        EXPECT_GT(g_refreshes.load(), 5) << "the host is called after each refresh";

        // Paused, the position stands still; a seek while paused shows the picture there and
        // stays paused.
        avp_toggle_pause();
        EXPECT_TRUE(avp_is_paused());
        const double held = avp_get_cur_pos();
        std::this_thread::sleep_for(300ms);
        EXPECT_NEAR(avp_get_cur_pos(), held, 0.05);
        avp_set_cur_pos(2.5);
        EXPECT_TRUE(Playback::WaitFor([] { return std::fabs(avp_get_cur_pos() - 2.5) < 0.1; }, 3)) << avp_get_cur_pos();
        std::this_thread::sleep_for(200ms);
        EXPECT_NEAR(avp_get_cur_pos(), 2.5, 0.1) << "still paused";
        EXPECT_TRUE(avp_is_paused());
        avp_toggle_pause();
        EXPECT_FALSE(avp_is_paused());
        ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 2.4; }, 5)) << avp_get_cur_pos();
        EXPECT_LT(avp_get_cur_pos(), 3.6);

        // To the end: the engine idles there, the last picture shown.
        ASSERT_TRUE(Playback::WaitFor([] { return avp_at_end() && avp_get_cur_pos() > 3.8; }, 6));
        EXPECT_TRUE(MiddleLit(playback.surface));
        playback.Stop();
        EXPECT_EQ(playback.ran.load(), 1);
        EXPECT_EQ(avp_get_cur_pos(), 0.0) << "nothing open";
    }
}

TEST_F(PlayerEngine, playing_leaves_the_programs_signals_alone) {
    // SIGTERM and SIGINT must go on ending the program while a preview plays.
    struct sigaction before[2] {}, during[2] {};
    const int signals[2] = {SIGTERM, SIGINT};
    for (int i = 0; i < 2; ++i) sigaction(signals[i], nullptr, &before[i]);
    Playback playback(s_clip);
    ASSERT_TRUE(playback.opened);
    ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 0.2; }));
    for (int i = 0; i < 2; ++i) {
        sigaction(signals[i], nullptr, &during[i]);
        EXPECT_EQ(during[i].sa_handler, before[i].sa_handler) << "signal " << signals[i];
    }
}

TEST_F(PlayerEngine, pictures_narrower_than_the_surface_sit_centred_between_equal_black_bars) {
    // 322 × 240 in 380 × 213: a picture about 286 pixels wide. The scaler writes rows in groups
    // of 8 pixels, so a width that is not a multiple of 8 would spill into the right bar.
    Playback playback(s_colour, 380, 213);
    ASSERT_TRUE(playback.opened);
    ASSERT_TRUE(Playback::WaitFor([&] { return MiddleLit(playback.surface); }, 5));
    unsigned char* pixels = avp_lock();
    ASSERT_NE(pixels, nullptr);
    int first = -1, last = -1;
    for (int row : {0, playback.surface->h / 2, playback.surface->h - 1}) {
        const unsigned char* line = pixels + row * playback.surface->pitch;
        int rowFirst = -1, rowLast = -1;
        for (int x = 0; x < playback.surface->w; ++x) {
            if (line[3 * x] + line[3 * x + 1] + line[3 * x + 2] <= 30) continue;
            if (rowFirst < 0) rowFirst = x;
            rowLast = x;
        }
        if (first < 0) first = rowFirst, last = rowLast;
        EXPECT_EQ(rowFirst, first) << "row " << row;
        EXPECT_EQ(rowLast, last) << "row " << row;
    }
    avp_unlock();
    const int left = first, right = playback.surface->w - 1 - last;
    EXPECT_EQ(left, right) << "picture from " << first << " to " << last;
    EXPECT_GE(last - first + 1, 280);
}

TEST_F(PlayerEngine, a_picture_stored_turned_is_shown_and_saved_upright) {
    // Stored 320 × 240 with its left half white, and a display matrix that turns it a quarter
    // (as phones write it): upright it stands 240 × 320, narrower than the surface, the white
    // half at its top when turned clockwise and at its bottom when turned the other way.
    struct Case {
        int b, c;  // the display matrix (0, b, c, 0)
        bool whiteOnTop;
    };
    for (const Case c : {Case{1, -1, true}, Case{-1, 1, false}}) {
        SCOPED_TRACE(c.whiteOnTop ? "clockwise" : "counter-clockwise");
        const std::string clip = s_dir->Path() + "/turned " + std::to_string(c.b) + ".mp4";
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
            "\"color=c=black:s=320x240:r=25:d=2,drawbox=x=0:y=0:w=160:h=240:color=white:t=fill\" "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
            clip + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(qmtest::SetDisplayMatrix(clip, 0, c.b, c.c, 0));
        Playback playback(clip, 320, 240);
        ASSERT_TRUE(playback.opened);
        auto lit = [&](int x, int y) {
            unsigned char* pixels = avp_lock();
            const unsigned char* pixel = pixels ? pixels + y * playback.surface->pitch + x * 3 : nullptr;
            const bool on = pixel && pixel[0] + pixel[1] + pixel[2] > 300;
            avp_unlock();
            return on;
        };
        ASSERT_TRUE(Playback::WaitFor([&] { return lit(160, c.whiteOnTop ? 60 : 180); }, 5));
        EXPECT_FALSE(lit(160, c.whiteOnTop ? 180 : 60));
        EXPECT_FALSE(lit(20, 60)) << "a bar beside the upright picture";
        EXPECT_FALSE(lit(300, 180));
        const std::string bmp = clip + ".bmp";
        ASSERT_EQ(avp_capture(bmp.c_str()), 1);
        std::ifstream file(bmp, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes[18] | bytes[19] << 8, 240) << "the snapshot is upright too";
        EXPECT_EQ(bytes[22] | bytes[23] << 8, 320);
    }
}

TEST_F(PlayerEngine, positions_count_from_a_late_first_stamp_and_seeks_land_between_key_frames) {
    // MPEG-TS stamps start at 1.4 s; key frames only every 2 s.
    const std::string ts = s_dir->Path() + "/late start.ts";
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=6 "
        "-f lavfi -i sine=sample_rate=48000:duration=6 -c:v libx264 -preset ultrafast -g 50 -c:a mp2 '" +
        ts + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Playback playback(ts);
    ASSERT_TRUE(playback.opened);
    ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 0.3; })) << avp_get_cur_pos();
    EXPECT_LT(avp_get_cur_pos(), 1.2) << "from the file's start, not from its first stamp";
    avp_toggle_pause();
    for (double place : {3.0, 1.5, 4.7}) {
        avp_set_cur_pos(place);
        EXPECT_TRUE(Playback::WaitFor([place] { return std::fabs(avp_get_cur_pos() - place) < 0.05; }, 3))
            << place << ": " << avp_get_cur_pos();
    }
    avp_toggle_pause();
    ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 5.0; }, 3));
    double picture = 0, sound = 0;
    ASSERT_TRUE(avp_get_clocks(&picture, &sound));
    // 0.7 s apart had the sound started at the key frame (4.0 s), seconds apart before; the
    // sound device takes a moment to settle, longer in a sanitizer build.
    EXPECT_NEAR(picture, sound, 0.5) << "sound plays from the place too";
}

TEST_F(PlayerEngine, a_file_that_cannot_be_opened_ends_the_event_loop_by_itself) {
    const std::string notMedia = s_dir->WriteFile("not media.mp4", "not media at all");
    for (const std::string& path : {s_dir->Path() + "/missing.mp4", notMedia}) {
        SCOPED_TRACE(path);
        Playback playback(path);
        ASSERT_TRUE(playback.opened) << "opening goes on in the background";
        ASSERT_TRUE(Playback::WaitFor([&] { return playback.ran.load() == 1; }, 5)) << "the loop returned";
        EXPECT_EQ(avp_get_length(), 0.0);
    }
}

TEST_F(PlayerEngine, sound_only_files_and_missing_sound_devices_still_play) {
    {
        Playback playback(s_sound);
        ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 0.5; })) << "the sound's clock runs";
        EXPECT_FALSE(avp_has_video());
        EXPECT_TRUE(avp_has_audio());
    }
    setenv("SDL_AUDIODRIVER", "no such driver", 1);
    {
        Playback playback(s_clip);
        ASSERT_TRUE(playback.opened);
        ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 0.5; })) << "pictures without sound";
        EXPECT_FALSE(avp_has_audio());
        EXPECT_TRUE(avp_has_video());
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(PlayerEngine, snapshots_write_true_colours_with_padded_rows) {
    Playback playback(s_colour);
    ASSERT_TRUE(playback.opened);
    const std::string bmp = s_dir->Path() + "/snap.bmp";
    // Before any picture there is nothing to write (this may already be too late on a fast
    // machine, so only a 0 or a 1 is right).
    const int early = avp_capture(bmp.c_str());
    EXPECT_TRUE(early == 0 || early == 1);
    ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 0.3; }));
    EXPECT_EQ(avp_capture(nullptr), -1);
    EXPECT_EQ(avp_capture("a.b"), -2);
    EXPECT_EQ(avp_capture((s_dir->Path() + "/no such folder/snap.bmp").c_str()), -3);
    ASSERT_EQ(avp_capture(bmp.c_str()), 1);

    std::ifstream file(bmp, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 54u);
    auto u32 = [&](size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    const uint32_t rowSize = 968;  // 322 pixels of 3 bytes, padded to a multiple of 4
    EXPECT_EQ(u32(2), rowSize * 240 + 54);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), 322u);
    EXPECT_EQ(u32(22), 240u);
    ASSERT_EQ(bytes.size(), rowSize * 240 + 54);
    // Every pixel the colour of the clip, stored blue, green, red; the padding is zero.
    long worst = 0;
    for (int y = 0; y < 240; ++y) {
        const unsigned char* row = bytes.data() + 54 + size_t(y) * rowSize;
        for (int x = 0; x < 322; ++x) {
            worst = std::max({worst, std::labs(row[3 * x] - 0xCC), std::labs(row[3 * x + 1] - 0x66),
                              std::labs(row[3 * x + 2] - 0x33)});
        }
        EXPECT_EQ(row[966], 0);
        EXPECT_EQ(row[967], 0);
    }
    EXPECT_LE(worst, 4);
}

TEST_F(PlayerEngine, dvd_titles_play_through_the_title_reader) {
    const std::string corpus = qmtest::DvdCorpus();
    ASSERT_EQ(
        std::system(("'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null").c_str()), 0);
    Playback playback(corpus + "/two_cells/VIDEO_TS/VTS_01_0.IFO");
    ASSERT_TRUE(playback.opened);
    ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 0.5; })) << avp_get_cur_pos();
    EXPECT_EQ(avp_get_length(), 7.0);
    EXPECT_TRUE(avp_has_video());
    EXPECT_TRUE(avp_has_audio());
    EXPECT_TRUE(Playback::WaitFor([&] { return MiddleLit(playback.surface); }, 2));
    avp_set_cur_pos(5.0);
    ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 4.5; }, 5)) << avp_get_cur_pos();
    EXPECT_LT(avp_get_cur_pos(), 6.2);
}

TEST_F(PlayerEngine, a_dvd_title_whose_cells_differ_in_size_plays_on_past_the_change) {
    const std::string corpus = qmtest::DvdCorpus();
    ASSERT_EQ(
        std::system(("'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null").c_str()), 0);
    // 352 pixels wide for 2 s, then 720.
    Playback playback(corpus + "/size_up/VIDEO_TS/VTS_01_0.IFO");
    ASSERT_TRUE(playback.opened);
    ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 2.5; }, 8)) << avp_get_cur_pos();
    EXPECT_TRUE(Playback::WaitFor([&] { return MiddleLit(playback.surface); }, 2));
}

TEST_F(PlayerEngine, a_snapshot_matches_the_ffmpeg_programs_conversion_of_the_picture) {
    // Colour bars that stand still, coded losslessly, so every picture is the same one.
    const std::string bars = s_dir->Path() + "/bars.mp4";
    const std::string reference = s_dir->Path() + "/bars.bgr";
    ASSERT_EQ(
        std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i smptehdbars=size=320x180:rate=25 "
                     "-t 2 -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p '" +
                     bars +
                     "' && ffmpeg -hide_banner "
                     "-loglevel error -nostdin -y -i '" +
                     bars + "' -frames:v 1 -f rawvideo -pix_fmt bgr24 '" + reference + "'")
                        .c_str()),
        0);
    Playback playback(bars);
    ASSERT_TRUE(Playback::WaitFor([] { return avp_get_cur_pos() > 0.3; }));
    const std::string bmp = s_dir->Path() + "/bars.bmp";
    ASSERT_EQ(avp_capture(bmp.c_str()), 1);
    std::ifstream file(bmp, std::ios::binary), raw(reference, std::ios::binary);
    const std::vector<unsigned char> ours((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<unsigned char> theirs((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    ASSERT_EQ(theirs.size(), 320u * 180 * 3);
    ASSERT_EQ(ours.size(), 54u + 320 * 180 * 3);
    double total = 0;
    for (int y = 0; y < 180; ++y)  // the file's rows run bottom-up
        for (int x = 0; x < 320 * 3; ++x)
            total += std::abs(int(ours[54 + size_t(179 - y) * 960 + x]) - int(theirs[size_t(y) * 960 + x]));
    RecordProperty("mean_difference", std::to_string(total / theirs.size()));
    EXPECT_LE(total / theirs.size(), 2.0) << "mean difference per channel";
}
