// The DVD library's small parts: deinterlacing and the choice of a camera angle's cells.
#include "kestrel/Deinterlace.h"
#include "kestrel/TitleSetInfo.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Deinterlace, each_mode_treats_a_combed_picture_as_named) {
    // 4x4 luma of alternating white and black lines (the two fields far apart), flat chroma.
    const int width = 4, height = 4;
    auto combed = [] {
        std::vector<uint8_t> planes(16 + 2 * 4, 128);
        for (int row = 0; row < 4; ++row)
            for (int x = 0; x < 4; ++x) planes[row * 4 + x] = row % 2 ? 0 : 240;
        return planes;
    };
    struct Case {
        int mode;
        bool marked;
        uint8_t row1, row2;  // lines 1 and 2 afterwards
    };
    const Case cases[] = {
        {0, true, 0, 240},                        // none
        {1, false, 120, 120},                     // blend: (240 + 0 + 0 + 240) / 4 and (0 + 480 + 0) / 4
        {2, false, 240, 240},                     // line 1 from lines 0 and 2, line 2 kept
        {3, false, 0, 240},                       // blend only when marked
        {3, true, 120, 120},  {7, true, 0, 240},  // an unknown value: none
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> planes = combed();
        kestrel::Deinterlace(planes.data(), width, height, kestrel::DeinterlaceModeOf(c.mode), c.marked);
        EXPECT_EQ(planes[1 * 4 + 2], c.row1) << "mode " << c.mode;
        EXPECT_EQ(planes[2 * 4 + 2], c.row2) << "mode " << c.mode;
        EXPECT_EQ(planes[16], 128) << "flat chroma stays flat";
    }
}

TEST(PlayedCells, an_angle_block_plays_the_chosen_angle_only) {
    using Angle = kestrel::Cell::Angle;
    kestrel::ProgramChain chain;
    auto add = [&chain](uint32_t first, Angle angle) { chain.cells.push_back({first, first + 9, 1.0, 1, 1, angle}); };
    add(0, Angle::None);
    add(10, Angle::First);
    add(20, Angle::Middle);
    add(30, Angle::Last);
    add(40, Angle::None);
    struct Case {
        int angle;
        uint32_t middle;  // first sector of the block's cell that plays
    };
    for (const Case& c : {Case{0, 10}, Case{1, 10}, Case{2, 20}, Case{3, 30}, Case{9, 30}}) {
        const kestrel::ProgramChain played = kestrel::PlayedCells(chain, c.angle);
        ASSERT_EQ(played.cells.size(), 3u) << "angle " << c.angle;
        EXPECT_EQ(played.cells[0].firstSector, 0u);
        EXPECT_EQ(played.cells[1].firstSector, c.middle) << "angle " << c.angle;
        EXPECT_EQ(played.cells[2].firstSector, 40u);
        EXPECT_DOUBLE_EQ(played.Seconds(), 3.0);
    }
}
