// Decoding whole program chains of title sets authored at test time.
#include "kestrel/TitleDecoder.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Path of the first title set's IFO file inside one authored set of the corpus.
std::string Ifo(const std::string& set) { return qmtest::DvdCorpus() + "/" + set + "/VIDEO_TS/VTS_01_0.IFO"; }

// Running totals gathered by DecodeAll; times are the decoder's seconds, and -1 means no white
// picture or loud sample was seen.
struct Decoded {
    int pictures = 0;
    long sampleValues = 0;
    double lastTime = 0;
    int width = 0, height = 0;
    double flashAt = -1;  // the first all-white picture
    double toneAt = -1;   // the first loud sample
    bool ended = false;
};

// Pulls from Next until it returns false; one Decoded may carry a picture, samples or both, so
// each part is checked on its own.
Decoded DecodeAll(kestrel::TitleDecoder& decoder) {
    Decoded result;
    kestrel::Decoded data;
    while (decoder.Next(data)) {
        if (data.picture) {
            ++result.pictures;
            result.width = decoder.GetWidth();
            result.height = decoder.GetHeight();
            const uint8_t* luma = data.picture->data();
            // The centre luma byte, row height/2 times width plus width/2: for 720x576 that is 288
            // * 720 + 360 = 207720. A picture counts as white only when both this byte and the
            // top-left one pass 230.
            const uint8_t middle = luma[decoder.GetHeight() / 2 * decoder.GetWidth() + decoder.GetWidth() / 2];
            if (result.flashAt < 0 && middle > 230 && luma[0] > 230) result.flashAt = data.pictureSeconds;
            result.lastTime = data.pictureSeconds;
        }
        if (data.samples) {
            // The search stops once the tone is found. Values interleave two channels, so index/2
            // over the rate gives the offset: index 9600 at 48000 Hz is 0.1 s after
            // samplesSeconds.
            for (int index = 0; index < data.sampleValues && result.toneAt < 0; ++index)
                if (std::abs(data.samples[index]) > 8000)
                    result.toneAt = data.samplesSeconds + double(index) / 2 / decoder.GetSampleRate();
            // Counts values over both channels; callers divide by 2 for samples per channel.
            result.sampleValues += data.sampleValues;
        }
    }
    return result;
}

}  // namespace

TEST(TitleDecoder, chains_decode_whole_with_picture_and_sound_in_step) {
    // The corpus is made by the other DVD tests' set-up; make it here too when run alone.
    const std::string command =
        "'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + qmtest::DvdCorpus() + "' >/dev/null";
    // The paths are wrapped in single quotes for the shell, and a non-zero status stops the test.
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
    // A fresh decoder for each set, so no state carries over from the case before.
    for (const Case& c : cases) {
        kestrel::TitleDecoder decoder;
        std::string error;
        kestrel::DecodeSettings settings;
        settings.sampleRate = c.rate;
        ASSERT_TRUE(decoder.Open(Ifo(c.set), settings, error)) << c.set << ": " << error;
        EXPECT_EQ(decoder.GetSampleRate(), c.expectedRate) << c.set;
        const Decoded got = DecodeAll(decoder);
        EXPECT_TRUE(decoder.GetError().empty()) << c.set << ": " << decoder.GetError();
        EXPECT_NEAR(got.pictures, c.pictures, 1) << c.set;
        EXPECT_EQ(got.width, c.width) << c.set;
        EXPECT_EQ(got.height, c.height) << c.set;
        // NTSC length follows from 180 pictures at 30000/1001 per second: 180 * 1001 / 30000 =
        // 6.006 s.
        EXPECT_NEAR(double(got.sampleValues) / 2 / c.expectedRate, c.seconds, 0.1) << c.set << ": seconds of sound";
        // The white picture and the tone both come at 2 s.
        EXPECT_NEAR(got.flashAt, 2.0, 0.05) << c.set;
        EXPECT_NEAR(got.toneAt, 2.0, 0.05) << c.set;
    }
}

TEST(TitleDecoder, a_missing_vob_file_ends_the_chain_with_an_error_and_bad_names_are_refused) {
    kestrel::TitleDecoder decoder;
    std::string error;
    // Opening succeeds even though a VOB file is missing; the failure only shows once decoding
    // reaches the missing sectors.
    ASSERT_TRUE(decoder.Open(Ifo("vob_gap"), {}, error)) << error;
    const Decoded got = DecodeAll(decoder);
    EXPECT_LT(got.pictures, 300);
    EXPECT_NE(decoder.GetError().find("cannot be read"), std::string::npos) << decoder.GetError();

    kestrel::DecodeSettings fifth;
    fifth.chain = 5;
    // Chain numbers start at 0, and these sets have one chain, so 5 is refused at Open.
    EXPECT_FALSE(decoder.Open(Ifo("pal_43_ac3"), fifth, error));
    EXPECT_NE(error.find("no program chain 5"), std::string::npos) << error;
    EXPECT_FALSE(decoder.Open(qmtest::DvdCorpus() + "/nowhere/VTS_01_0.IFO", {}, error));
}

TEST(TitleDecoder, a_seek_to_a_sector_goes_on_from_there) {
    kestrel::TitleDecoder decoder;
    std::string error;
    kestrel::DecodeSettings second;
    second.chain = 1;
    // Chain 1 is the second, 3 s chain of two_chains.
    ASSERT_TRUE(decoder.Open(Ifo("two_chains"), second, error)) << error;
    const kestrel::Cell cell = decoder.GetInfo().chains[1].cells[0];
    // The sector half way through the cell: with sectors 100 to 300 this gives 200.
    const uint32_t middle = cell.firstSector + (cell.lastSector - cell.firstSector) / 2;
    double landed = -1;
    ASSERT_TRUE(decoder.SeekToSector(middle, landed));
    EXPECT_GT(landed, 0.5);
    EXPECT_LT(landed, 2.5);
    const Decoded got = DecodeAll(decoder);
    EXPECT_GT(got.pictures, 10);
    EXPECT_LT(got.pictures, 75) << "about half of the 3 s chain";
    // Times mark the start of each picture, so the last of a 3 s chain at 25 per second begins at
    // 2.96 s.
    EXPECT_NEAR(got.lastTime, 3.0 - 1 / 25.0, 0.05) << "times run on from where the seek landed";
    // The first chain's first sector lies outside every cell of the open chain, so the seek is
    // refused.
    EXPECT_FALSE(decoder.SeekToSector(decoder.GetInfo().chains[0].cells[0].firstSector, landed)) << "not in this chain";
}
