// The DVD library's small parts: deinterlacing, the choice of a camera angle's cells and the bit
// rates sound frame headers state.
#include "kestrel/Deinterlace.h"
#include "kestrel/SoundFacts.h"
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

namespace {

/// A header's bits, written from the top down, padded with zero bytes for the reader's look-ahead.
struct Bits {
    std::vector<uint8_t> bytes;
    int used = 0;  // bits in the last byte
    Bits& Put(int width, uint32_t value) {
        for (int bit = width - 1; bit >= 0; --bit) {
            if (used % 8 == 0) bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> bit) & 1) << (7 - used % 8));
            ++used;
        }
        return *this;
    }
    std::vector<uint8_t> Padded() const {
        std::vector<uint8_t> padded = bytes;
        padded.resize(padded.size() + 16, 0);
        return padded;
    }
};

std::vector<uint8_t> DtsHeader(int rateCode) {
    // Sync, frame type, deficit, CRC flag, blocks, frame size, channels, sample rate (48 kHz), rate.
    return Bits().Put(32, 0x7FFE8001).Put(1, 1).Put(5, 31).Put(1, 0).Put(7, 15).Put(14, 2012).Put(6, 2).Put(4, 13)
        .Put(5, rateCode).Padded();
}

}  // namespace

TEST(StatedBitRate, each_formats_frame_header_gives_its_rate) {
    using kestrel::AudioFormat;
    struct Case {
        const char* what;
        AudioFormat format;
        std::vector<uint8_t> data;
        int rate;
    };
    const std::vector<uint8_t> ac3 = {0x0B, 0x77, 0x12, 0x34, 0x14, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> afterPartialFrame = {0x55, 0x0B, 0x21};
    afterPartialFrame.insert(afterPartialFrame.end(), ac3.begin(), ac3.end());
    const Case cases[] = {
        {"AC-3 192 kbit/s", AudioFormat::Ac3, ac3, 192000},
        {"AC-3 after the tail of a frame", AudioFormat::Ac3, afterPartialFrame, 192000},
        {"AC-3 with a size code past the table", AudioFormat::Ac3, {0x0B, 0x77, 0, 0, 0x26, 0x40, 0, 0, 0, 0, 0, 0}, 0},
        {"DTS 768 kbit/s", AudioFormat::Dts, DtsHeader(15), 768000},
        {"DTS 1536 kbit/s", AudioFormat::Dts, DtsHeader(24), 1536000},
        {"DTS of open rate", AudioFormat::Dts, DtsHeader(29), 0},
        {"MPEG-1 layer II 192 kbit/s", AudioFormat::Mpeg1, {0xFF, 0xFD, 0xA4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 192000},
        {"MPEG-2 layer II 64 kbit/s", AudioFormat::Mpeg2, {0xFF, 0xF5, 0x84, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 64000},
        {"MPEG-1 layer I 448 kbit/s", AudioFormat::Mpeg1, {0xFF, 0xFF, 0xE4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 448000},
        {"MPEG audio of free rate", AudioFormat::Mpeg1, {0xFF, 0xFD, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"an AC-3 header read as DTS", AudioFormat::Dts, ac3, 0},
        {"no header at all", AudioFormat::Ac3, std::vector<uint8_t>(32, 0), 0},
        {"LPCM, which has no frame header", AudioFormat::Lpcm, ac3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kestrel::StatedBitRate(c.format, c.data.data(), c.data.size()), c.rate) << c.what;
}
