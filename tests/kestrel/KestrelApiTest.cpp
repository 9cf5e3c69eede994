// The DVD library through its C interface, on title sets authored at test time: what the IFO
// file gives, and pictures and sound on one even timeline whatever rate is asked for.
#include "kestrel/Kestrel.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TitleSetMutation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Folder(const std::string& set) { return qmtest::DvdCorpus() + "/" + set + "/VIDEO_TS"; }

std::vector<std::string> Vobs(const std::string& folder) {
    std::vector<std::string> files;
    for (int number = 1; fs::exists(folder + "/VTS_01_" + std::to_string(number) + ".VOB"); ++number)
        files.push_back(folder + "/VTS_01_" + std::to_string(number) + ".VOB");
    return files;
}

struct Options {
    int pgc = 0, track = 0, downsampling = 4, outFrameRate = 2, deinterlace = 0, angle = 1;
    double volume = 0;
};

struct Outcome {
    int width = 0, height = 0;
    int pictures = 0;
    long sampleValues = 0;
    int flashPicture = -1;  // index of the first all-white picture
    long toneSample = -1;   // index (per channel) of the first loud sample
    int loudest = 0;
    std::string error;
};

bool Start(const std::string& folder, const Options& options, Outcome& run) {
    std::vector<std::string> files = Vobs(folder);
    std::vector<char*> paths;
    for (std::string& file : files) paths.push_back(file.data());
    if (!DVDDeCSSParseIFO((folder + "/VTS_01_0.IFO").c_str(), 1)) return false;
    int numerator = 0, denominator = 0;
    char name[1] = "";
    return DVDMPEG2InitDec(int(paths.size()), paths.data(), options.track, 0, -1, 0, 1, 1, options.downsampling,
                           options.outFrameRate, 1, 0, options.volume, options.pgc, options.angle, 1, 0, 128, 0, 0,
                           options.deinterlace, 1, 1, 10, 0, name, &numerator, &denominator, &run.width,
                           &run.height) != 0;
}

/// Takes everything the library delivers; `limit` pictures at most when set.
void Drain(Outcome& run, int limit = -1) {
    unsigned char* planes[3];
    int width = 0, height = 0, count = 0;
    short* samples = nullptr;
    while ((limit < 0 || run.pictures < limit) && DVDMPEG2GetFrameData(&planes, &width, &height, &samples, &count)) {
        if (planes[0]) {
            const unsigned char middle = planes[0][height / 2 * width + width / 2];
            if (run.flashPicture < 0 && middle > 230 && planes[0][0] > 230) run.flashPicture = run.pictures;
            ++run.pictures;
        }
        for (int index = 0; index < count; ++index) {
            run.loudest = std::max(run.loudest, std::abs(int(samples[index])));
            if (run.toneSample < 0 && std::abs(samples[index]) > 4000) run.toneSample = (run.sampleValues + index) / 2;
        }
        run.sampleValues += count;
    }
    run.error = DVDMPEG2GetError();
}

class KestrelApi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string command =
            "'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + qmtest::DvdCorpus() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_NE(LoadDVDLibs(""), 0);
    }
    void TearDown() override { FreeDVDLibs(); }
};

}  // namespace

TEST_F(KestrelApi, the_ifo_file_gives_chains_cells_picture_and_sound) {
    ASSERT_TRUE(DVDDeCSSParseIFO((Folder("two_cells") + "/VTS_01_0.IFO").c_str(), 1));
    ASSERT_EQ(DVDifo_info.chain_count, 1);
    const DVDChainRecord& chain = DVDifo_info.chains[0];
    ASSERT_EQ(chain.cell_count, 2);
    // Read as callers do: by byte offset in the 24-byte records.
    const auto* bytes = reinterpret_cast<const unsigned char*>(chain.cells);
    double seconds[2];
    int32_t first[2], last[2];
    for (int index = 0; index < 2; ++index) {
        std::memcpy(&first[index], bytes + 24 * index, 4);
        std::memcpy(&last[index], bytes + 24 * index + 4, 4);
        std::memcpy(&seconds[index], bytes + 24 * index + 16, 8);
    }
    EXPECT_NEAR(seconds[0], 4.0, 0.05);
    EXPECT_NEAR(seconds[1], 3.0, 0.05);
    EXPECT_LT(first[0], last[0]);
    EXPECT_EQ(first[1], last[0] + 1);
    EXPECT_EQ(DVDifo_info.pal, 1);
    EXPECT_EQ(DVDifo_info.audio_count, 1);
    EXPECT_EQ(DVDifo_info.audio_format[0], DVD_AUDIO_AC3);
    EXPECT_EQ(DVDMPEG2GetRatio(), 1);

    ASSERT_TRUE(DVDDeCSSParseIFO((Folder("ntsc_169_mp2") + "/VTS_01_0.IFO").c_str(), 1));
    EXPECT_EQ(DVDifo_info.pal, 0);
    EXPECT_EQ(DVDMPEG2GetRatio(), 2);
    EXPECT_TRUE(DVDifo_info.audio_format[0] == DVD_AUDIO_MPEG1 || DVDifo_info.audio_format[0] == DVD_AUDIO_MPEG2);

    ASSERT_TRUE(DVDDeCSSParseIFO((Folder("two_chains") + "/VTS_01_0.IFO").c_str(), 1));
    EXPECT_EQ(DVDifo_info.chain_count, 2);

    EXPECT_FALSE(DVDDeCSSParseIFO((qmtest::DvdCorpus() + "/nowhere/VTS_01_0.IFO").c_str(), 1));
    EXPECT_EQ(DVDifo_info.chain_count, 0);
    EXPECT_NE(std::string(DVDMPEG2GetError()), "");
}

TEST_F(KestrelApi, pictures_come_at_the_asked_rate_and_sound_stays_in_step) {
    struct Case {
        const char* set;
        int outFrameRate, downsampling;
        double rate;  // output pictures per second
        int sampleRate;
        double seconds;
    };
    const Case cases[] = {
        {"pal_43_ac3", 2, 4, 25.0, 48000, 6.0},                // as authored
        {"pal_43_ac3", 3, 4, 30000.0 / 1001, 48000, 6.0},      // 25 to 29.97: pictures repeated
        {"ntsc_169_mp2", 3, 0, 30000.0 / 1001, 44100, 6.006},  // sound at 44100 Hz
        {"ntsc_169_mp2", 1, 2, 24.0, 48000, 6.006},            // 29.97 to 24: pictures dropped
        {"two_cells", 2, 4, 25.0, 48000, 7.0},                 // time stamps start again in cell 2
        {"two_vobs", 2, 4, 25.0, 48000, 12.0},                 // across the VOB files
        {"pal_43_ac3", 9, 4, 25000.0 / 1001, 48000, 6.0},      // an unknown rate code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " at rate code " + std::to_string(c.outFrameRate));
        Options options;
        options.outFrameRate = c.outFrameRate;
        options.downsampling = c.downsampling;
        Outcome run;
        ASSERT_TRUE(Start(Folder(c.set), options, run)) << DVDMPEG2GetError();
        Drain(run);
        EXPECT_EQ(run.error, "");
        EXPECT_NEAR(run.pictures, c.seconds * c.rate, 1.0);
        EXPECT_NEAR(double(run.sampleValues) / 2 / c.sampleRate, c.seconds, 0.05);
        // Counted from the same start, the white picture and the tone onset meet (at 2 s of
        // each clip; the second clip of two_cells has its own at 4 + 2 s, the first counts).
        const double flash = run.flashPicture / c.rate, tone = double(run.toneSample) / c.sampleRate;
        if (c.rate >= 25) {  // else the one white picture may be one of those dropped
            EXPECT_NEAR(flash, 2.0, 1.0 / c.rate + 0.001);
        }
        EXPECT_NEAR(tone, 2.0, 0.02);
        DVDMPEG2EndDec();
    }
}

TEST_F(KestrelApi, seeks_land_at_a_picture_group_and_time_runs_on_from_there) {
    Options options;
    Outcome run;
    ASSERT_TRUE(Start(Folder("two_cells"), options, run));
    const DVDChainRecord chain = DVDifo_info.chains[0];
    // Half way into the second cell: about 5.5 s.
    const int sector = chain.cells[1].first_sector + (chain.cells[1].last_sector - chain.cells[1].first_sector) / 2;
    DVDMPEG2ReInit();
    ASSERT_TRUE(DVDMPEG2Seek(sector));
    double landed = 0;
    DVDMPEG2GetTime(&landed);
    EXPECT_NEAR(landed, 5.5, 0.7);
    Drain(run);
    EXPECT_NEAR(landed + run.pictures / 25.0, 7.0, 0.05) << "the rest of the chain, and no more";
    double end = 0;
    DVDMPEG2GetTime(&end);
    EXPECT_NEAR(end, 7.0 - 0.04, 0.05);
    EXPECT_FALSE(DVDMPEG2Seek(chain.cells[1].last_sector + 10)) << "beyond the chain";
}

TEST_F(KestrelApi, volume_pass_and_deinterlace_act) {
    Options options;
    Outcome plain;
    ASSERT_TRUE(Start(Folder("pal_43_ac3"), options, plain));
    Drain(plain);
    options.volume = -6;
    Outcome quieter;
    ASSERT_TRUE(Start(Folder("pal_43_ac3"), options, quieter));
    Drain(quieter);
    EXPECT_NEAR(double(quieter.loudest) / plain.loudest, 0.5, 0.03);

    // Sound only: no picture, all the sound.
    DVDMPEG2SetPass(3);
    Outcome sound;
    ASSERT_TRUE(Start(Folder("pal_43_ac3"), Options(), sound));
    Drain(sound);
    DVDMPEG2SetPass(1);
    EXPECT_EQ(sound.pictures, 0);
    EXPECT_NEAR(double(sound.sampleValues) / 2 / 48000, 6.0, 0.05);

    // Blending every picture changes the pattern's sharp edges; the white picture stays white.
    options = Options();
    options.deinterlace = 1;
    Outcome blended;
    ASSERT_TRUE(Start(Folder("pal_43_ac3"), options, blended));
    Drain(blended);
    EXPECT_EQ(blended.pictures, 150);
    EXPECT_EQ(blended.flashPicture, 50);
}

TEST_F(KestrelApi, damaged_title_sets_end_with_a_reason) {
    // A copy of a title set, cut short or with scrambled sectors half way.
    const fs::path root = fs::path(qmtest::DvdCorpus()) / "damaged";
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {{"cut", "cannot be read"}, {"scrambled", "scrambled"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / c.name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* file : {"VTS_01_0.IFO", "VTS_01_1.VOB"})
            fs::copy_file(Folder("pal_43_ac3") + "/" + file, folder / file);
        const fs::path vob = folder / "VTS_01_1.VOB";
        const uintmax_t size = fs::file_size(vob);
        if (std::string(c.name) == "cut") {
            fs::resize_file(vob, size / 2 + 1000);
        } else {
            // Mark every sector from the middle on as scrambled, as an encrypted disc's are.
            std::fstream file(vob, std::ios::in | std::ios::out | std::ios::binary);
            for (uintmax_t sector = size / 2 / 2048; sector < size / 2048; ++sector) {
                char header[0x20];
                file.seekg(std::streamoff(sector * 2048));
                file.read(header, sizeof header);
                const bool video = header[14] == 0 && header[15] == 0 && header[16] == 1 && (header[17] & 0xF0) == 0xE0;
                if (!video) continue;
                header[0x14] = char(header[0x14] | 0x10);
                file.seekp(std::streamoff(sector * 2048));
                file.write(header, sizeof header);
            }
        }
        Outcome run;
        ASSERT_TRUE(Start(folder.string(), Options(), run)) << DVDMPEG2GetError();
        Drain(run);
        EXPECT_GT(run.pictures, 20);
        EXPECT_LT(run.pictures, 130);
        EXPECT_NE(run.error.find(c.reason), std::string::npos) << run.error;
        DVDMPEG2EndDec();
    }
}

TEST_F(KestrelApi, sound_tracks_give_language_and_stated_rate_and_chains_their_angles) {
    ASSERT_TRUE(DVDDeCSSParseIFO((Folder("titles_tracks") + "/VTS_01_0.IFO").c_str(), 1));
    ASSERT_EQ(DVDifo_info.chain_count, 3);
    for (int chain = 0; chain < 3; ++chain) EXPECT_EQ(DVDifo_info.chain_angles[chain], 1);
    ASSERT_EQ(DVDifo_info.audio_count, 2);
    EXPECT_STREQ(DVDifo_info.audio_language[0], "en");
    EXPECT_STREQ(DVDifo_info.audio_language[1], "de");
    EXPECT_EQ(DVDifo_info.audio_bit_rate[0], 192000);
    EXPECT_EQ(DVDifo_info.audio_bit_rate[1], 96000);
    EXPECT_EQ(DVDifo_info.audio_format[1], DVD_AUDIO_AC3);

    // MPEG audio states its rate too; a track the IFO file names no language for has none.
    ASSERT_TRUE(DVDDeCSSParseIFO((Folder("ntsc_169_mp2") + "/VTS_01_0.IFO").c_str(), 1));
    EXPECT_EQ(DVDifo_info.audio_bit_rate[0], 192000);
    EXPECT_STREQ(DVDifo_info.audio_language[0], "");

    // Two cells made one block of two angles: a chain of two angles, whose cell records are the
    // first angle's.
    const std::string angles = qmtest::DvdCorpus() + "/api_two_angles";
    qmtest::CopyTitleSet(Folder("two_cells"), angles);
    ASSERT_TRUE(qmtest::SetCellAngleBlock(angles, 0, 0, 1));
    ASSERT_TRUE(qmtest::SetCellAngleBlock(angles, 0, 1, 3));
    ASSERT_TRUE(DVDDeCSSParseIFO((angles + "/VTS_01_0.IFO").c_str(), 1)) << DVDMPEG2GetError();
    EXPECT_EQ(DVDifo_info.chain_angles[0], 2);
    ASSERT_EQ(DVDifo_info.chains[0].cell_count, 1);
    EXPECT_NEAR(DVDifo_info.chains[0].cells[0].seconds, 4.0, 0.05);
}
