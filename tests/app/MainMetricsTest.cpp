// The main window's metrics from a skin: a broken skin still gives a window on the screen.
#include "app/MainMetrics.h"

#include <gtest/gtest.h>

#include <climits>

// Each case gives one set of skin sizes and one screen to SaneMainMetrics, checks the resulting
// window size, and then checks limits that must hold in every case: every spacing lies in
// 0..kMostSpacing, playerWidth is at most half the window width, and playerHeight plus top and
// bottom stays below the height.
TEST(MainMetrics, broken_skin_sizes_give_a_window_that_fits_the_screen) {
    struct Case {
        const char* name;
        int width, height, playerWidth, spacing;
        int screenWidth, screenHeight;
        // Missing or negative sizes fall back to 980x680, sizes too small rise to 640x480, and
        // sizes larger than the screen are cut to it. A 0x0 screen leaves only kLargestWindowSide
        // to cap the width, while the missing height still falls back to 680.
        int expectedWidth, expectedHeight;
    };
    // clang-format off
    const Case cases[] = {
        {"the shipped size",      980, 680, 340, 10,        1280, 900,  980, 680},
        {"missing sizes",         0, 0, 0, 0,               1280, 900,  980, 680},
        {"negative sizes",        -500, -1, -340, -10,      1280, 900,  980, 680},
        {"too small to use",      100, 50, 340, 10,         1280, 900,  640, 480},
        {"larger than the screen", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1280, 900, 1280, 900},
        {"a small screen",        980, 680, 340, 10,        800, 600,   800, 600},
        {"screen not known",      INT_MAX, 0, 340, 10,      0, 0,       kLargestWindowSide, 680},
    };
    // clang-format on
    for (const Case& c : cases) {
        _MainMetrics skin;
        skin.width = c.width;
        skin.height = c.height;
        skin.playerWidth = c.playerWidth;
        // playerHeight takes the width's value, so both player sizes carry the same broken number.
        skin.playerHeight = c.playerWidth;
        // One spacing value goes to all five spacing fields. bottom is left as the struct was
        // built, though the check on room below uses it.
        skin.top = skin.border = skin.status = skin.output = skin.middleY = c.spacing;
        const _MainMetrics m = SaneMainMetrics(skin, c.screenWidth, c.screenHeight);
        EXPECT_EQ(m.width, c.expectedWidth) << c.name;
        EXPECT_EQ(m.height, c.expectedHeight) << c.name;
        for (int spacing : {m.top, m.border, m.status, m.output, m.middleY}) {
            EXPECT_GE(spacing, 0) << c.name;
            EXPECT_LE(spacing, kMostSpacing) << c.name;
        }
        EXPECT_GE(m.playerWidth, 0) << c.name;
        EXPECT_LE(m.playerWidth, m.width / 2) << c.name << ": room is left for the job list";
        // The check is strict: a player height that fills the whole window height fails it.
        EXPECT_LT(m.playerHeight + m.top + m.bottom, m.height) << c.name << ": room is left for the profile panel";
    }
}
