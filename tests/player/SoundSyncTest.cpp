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
        int size = 0;
        // Differences are averaged: the answer settles once enough stretches were measured.
        for (int stretch = 0; stretch < 30; ++stretch)
            size = sync.Adjust(kStretch, picture + c.startAhead, c.bytesBefore, picture);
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
