// The sound's sync arithmetic: the sound heard, not the sound decoded, is what meets the picture.
#include "player/SoundSync.h"

#include <gtest/gtest.h>

namespace {

// 48 kHz stereo 16-bit sound: 192000 bytes a second. The device takes 1024 sample frames (4096
// bytes, 21.3 ms) at each callback; a decoded stretch holds as many.
constexpr int kRate = 48000, kFrameBytes = 4, kDeviceBytes = 4096, kStretch = 4096;
constexpr double kBytesPerSecond = double(kRate) * kFrameBytes;

}  // namespace

TEST(SoundSync, aims_the_sound_heard_at_the_picture_not_the_sound_decoded) {
    enum Want { kShorter, kSame, kLonger };
    struct Case {
        const char* name;
        double startAhead;  ///< where the stretch begins, ahead of the picture's clock (s)
        int bytesBefore;    ///< bytes the callback has written before the stretch
        Want want;
    };
    const double queued = (kDeviceBytes + 2048) / kBytesPerSecond;  // 32 ms
    const Case cases[] = {
        // Heard after the device's buffer and the callback's bytes before it: level.
        {"heard level with the picture", queued, 2048, kSame},
        // Decoded level with the picture is heard a device buffer (21 ms) late: catch up.
        {"decoded level, nothing written before", 0, 0, kShorter},
        {"decoded level, half a buffer written before", 0, 2048, kShorter},
        // Less than a device buffer behind, for good: still corrected.
        {"heard 15 ms behind", queued - 0.015, 2048, kShorter},
        {"heard 30 ms ahead", queued + 0.030, 2048, kLonger},
        {"heard 3 ms off, as good as level", queued - 0.003, 2048, kSame},
        {"a jump of seconds is no drift", queued + 12, 2048, kSame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSync sync(kRate, kFrameBytes, kDeviceBytes);
        const double picture = 100.0;
        // Playing already: the first stretch after the start came level.
        sync.Adjust(kStretch, picture + queued, 2048, picture);
        int size = 0;
        // Differences are averaged: the answer settles once enough stretches were measured.
        for (int stretch = 0; stretch < 30; ++stretch)
            size = sync.Adjust(kStretch, picture + c.startAhead, c.bytesBefore, picture).bytes;
        EXPECT_EQ(size % kFrameBytes, 0) << "whole sample frames";
        const int frames = size / kFrameBytes, stretchFrames = kStretch / kFrameBytes;
        EXPECT_GE(frames, stretchFrames * 9 / 10) << "at most a tenth dropped";
        EXPECT_LE(frames, stretchFrames * 11 / 10) << "at most a tenth repeated";
        switch (c.want) {
        case kShorter: EXPECT_LT(size, kStretch); break;
        case kSame: EXPECT_EQ(size, kStretch); break;
        case kLonger: EXPECT_GT(size, kStretch); break;
        }
    }
}

TEST(SoundSync, puts_the_first_stretch_after_a_start_in_place_at_once) {
    const double queued = (kDeviceBytes + 2048) / kBytesPerSecond;
    const int msBytes = kRate / 1000 * kFrameBytes;  // one millisecond
    struct Case {
        const char* name;
        double heardAhead;  ///< the sound heard, ahead of the picture (s)
        int firstBytes;     ///< what the first stretch is played as
        bool placed;
    };
    const Case cases[] = {
        {"heard 40 ms early: 40 ms of silence first", 0.040, kStretch + 40 * msBytes, true},
        {"heard 10 ms late: its first 10 ms cut", -0.010, kStretch - 10 * msBytes, true},
        {"heard 100 ms late: the whole stretch goes", -0.100, 0, true},
        {"heard 3 ms off: left as it is", 0.003, kStretch, false},
        {"heard 5 s early: at most a second of silence", 5.0, kStretch + kRate * kFrameBytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSync sync(kRate, kFrameBytes, kDeviceBytes);
        const double picture = 100.0;
        const SoundSync::Fit first = sync.Adjust(kStretch, picture + queued + c.heardAhead, 2048, picture);
        EXPECT_EQ(first.bytes, c.firstBytes);
        EXPECT_EQ(first.placed, c.placed);
        // Once placed, the sound follows smoothly: a tenth of a stretch at most.
        const SoundSync::Fit later = sync.Adjust(kStretch, picture + queued, 2048, picture);
        EXPECT_FALSE(later.placed);
        EXPECT_EQ(later.bytes, kStretch);
        // A seek starts afresh.
        sync.Reset();
        EXPECT_EQ(sync.Adjust(kStretch, picture + queued + c.heardAhead, 2048, picture).bytes, c.firstBytes);
    }
}
