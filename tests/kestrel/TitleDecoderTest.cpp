// Decoding whole program chains of title sets authored at test time.
#include "kestrel/TitleDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Ifo(const std::string& set) { return QM_DVD_CORPUS "/" + set + "/VIDEO_TS/VTS_01_0.IFO"; }

struct Decoded {
    int pictures = 0;
    long sampleValues = 0;
    double lastTime = 0;
    int width = 0, height = 0;
    double flashAt = -1;  // the first all-white picture
    double toneAt = -1;   // the first loud sample
    bool ended = false;
};

Decoded DecodeAll(kestrel::TitleDecoder& decoder) {
    Decoded result;
    const uint8_t* planes[3];
    bool picture = false;
    const int16_t* samples = nullptr;
    int values = 0;
    long valuesBefore = 0;
    while (decoder.Next(planes, picture, samples, values)) {
        if (picture) {
            ++result.pictures;
            result.width = decoder.GetWidth();
            result.height = decoder.GetHeight();
            const uint8_t middle = planes[0][decoder.GetHeight() / 2 * decoder.GetWidth() + decoder.GetWidth() / 2];
            if (result.flashAt < 0 && middle > 230 && planes[0][0] > 230) result.flashAt = decoder.GetTime();
        }
        if (samples) {
            for (int index = 0; index < values && result.toneAt < 0; ++index)
                if (std::abs(samples[index]) > 8000)
                    result.toneAt = double(valuesBefore + index) / 2 / decoder.GetSampleRate();
            valuesBefore += values;
            result.sampleValues += values;
        }
        result.lastTime = decoder.GetTime();
    }
    return result;
}

}  // namespace

TEST(TitleDecoder, chains_decode_whole_with_picture_and_sound_in_step) {
    // The corpus is made by the other DVD tests' set-up; make it here too when run alone.
    const std::string command = "'" QM_SOURCE_DIR "/tools/make_dvd_corpus.sh' '" QM_DVD_CORPUS "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    struct Case {
        const char* set;
        int rate;  // 0: the title's own
        int pictures, width, height, expectedRate;
        double seconds;
    };
    const Case cases[] = {
        {"pal_43_ac3", 0, 150, 720, 576, 48000, 6.0},
        {"ntsc_169_mp2", 44100, 180, 720, 480, 44100, 6.006},
        {"two_vobs", 0, 300, 720, 576, 48000, 12.0},
    };
    for (const Case& c : cases) {
        kestrel::TitleDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.Open(Ifo(c.set), {0, 0, c.rate}, error)) << c.set << ": " << error;
        EXPECT_EQ(decoder.GetSampleRate(), c.expectedRate) << c.set;
        const Decoded got = DecodeAll(decoder);
        EXPECT_TRUE(decoder.GetError().empty()) << c.set << ": " << decoder.GetError();
        EXPECT_NEAR(got.pictures, c.pictures, 1) << c.set;
        EXPECT_EQ(got.width, c.width) << c.set;
        EXPECT_EQ(got.height, c.height) << c.set;
        EXPECT_NEAR(double(got.sampleValues) / 2 / c.expectedRate, c.seconds, 0.1) << c.set << ": seconds of sound";
        // The white picture and the tone both come at 2 s.
        EXPECT_NEAR(got.flashAt, 2.0, 0.05) << c.set;
        EXPECT_NEAR(got.toneAt, 2.0, 0.05) << c.set;
    }
}

TEST(TitleDecoder, a_missing_vob_file_ends_the_chain_with_an_error_and_bad_names_are_refused) {
    kestrel::TitleDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(Ifo("vob_gap"), {}, error)) << error;
    const Decoded got = DecodeAll(decoder);
    EXPECT_LT(got.pictures, 300);
    EXPECT_NE(decoder.GetError().find("cannot be read"), std::string::npos) << decoder.GetError();

    EXPECT_FALSE(decoder.Open(Ifo("pal_43_ac3"), {5, 0, 0}, error));
    EXPECT_NE(error.find("no program chain 5"), std::string::npos) << error;
    EXPECT_FALSE(decoder.Open(QM_DVD_CORPUS "/nowhere/VTS_01_0.IFO", {}, error));
}

TEST(TitleDecoder, a_seek_to_a_sector_goes_on_from_there) {
    kestrel::TitleDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(Ifo("two_chains"), {1, 0, 0}, error)) << error;
    const kestrel::Cell cell = decoder.GetInfo().chains[1].cells[0];
    const uint32_t middle = cell.firstSector + (cell.lastSector - cell.firstSector) / 2;
    ASSERT_TRUE(decoder.SeekToSector(middle));
    const Decoded got = DecodeAll(decoder);
    EXPECT_GT(got.pictures, 10);
    EXPECT_LT(got.pictures, 75) << "about half of the 3 s chain";
    EXPECT_FALSE(decoder.SeekToSector(decoder.GetInfo().chains[0].cells[0].firstSector)) << "not in this chain";
}
