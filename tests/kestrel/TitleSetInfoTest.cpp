// What the DVD library reads from the IFO files of title sets authored at test time.
#include "kestrel/CellStream.h"
#include "kestrel/SectorReader.h"
#include "kestrel/TitleSetInfo.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TitleSetMutation.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace fs = std::filesystem;
using kestrel::AudioFormat;
using kestrel::TitleSetInfo;

namespace {

// Builds the corpus once for the whole suite; Ifo and Read are shared by its tests.
class TitleSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string command =
            "'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + qmtest::DvdCorpus() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << "the DVD title sets could not be made";
    }
    static std::string Ifo(const std::string& set) {
        return qmtest::DvdCorpus() + "/" + set + "/VIDEO_TS/VTS_01_0.IFO";
    }

    // A failed read is recorded as a test failure, but whatever info holds is still returned;
    // callers then assert on sizes before indexing, so a failed read stops the test there.
    static TitleSetInfo Read(const std::string& set) {
        TitleSetInfo info;
        std::string error;
        EXPECT_TRUE(kestrel::ReadTitleSet(Ifo(set), info, error)) << set << ": " << error;
        return info;
    }
};

}  // namespace

TEST_F(TitleSet, picture_sound_and_chains_are_read_as_authored) {
    const TitleSetInfo pal = Read("pal_43_ac3");
    EXPECT_EQ(pal.titleSet, 1);
    EXPECT_TRUE(pal.pal);
    EXPECT_FALSE(pal.wide);
    EXPECT_EQ(pal.height, 576);
    ASSERT_EQ(pal.chains.size(), 1u);
    ASSERT_EQ(pal.chains[0].cells.size(), 1u);
    EXPECT_NEAR(pal.chains[0].Seconds(), 6.0, 0.05);
    EXPECT_LT(pal.chains[0].cells[0].firstSector, pal.chains[0].cells[0].lastSector);
    ASSERT_EQ(pal.audio.size(), 1u);
    EXPECT_EQ(pal.audio[0].format, AudioFormat::Ac3);
    EXPECT_EQ(pal.audio[0].sampleRate, 48000);
    EXPECT_EQ(pal.audio[0].channels, 2);

    const TitleSetInfo ntsc = Read("ntsc_169_mp2");
    EXPECT_FALSE(ntsc.pal);
    EXPECT_TRUE(ntsc.wide);
    EXPECT_EQ(ntsc.height, 480);
    ASSERT_EQ(ntsc.chains.size(), 1u);
    // The NTSC chain lasts 6.006 s, which the 0.05 tolerance covers.
    EXPECT_NEAR(ntsc.chains[0].Seconds(), 6.0, 0.05);
    ASSERT_EQ(ntsc.audio.size(), 1u);
    EXPECT_TRUE(ntsc.audio[0].format == AudioFormat::Mpeg1 || ntsc.audio[0].format == AudioFormat::Mpeg2);

    const TitleSetInfo cells = Read("two_cells");
    ASSERT_EQ(cells.chains.size(), 1u);
    ASSERT_EQ(cells.chains[0].cells.size(), 2u);
    EXPECT_NEAR(cells.chains[0].cells[0].seconds, 4.0, 0.05);
    EXPECT_NEAR(cells.chains[0].cells[1].seconds, 3.0, 0.05);
    // The cells do not overlap: the first ends before the second begins.
    EXPECT_LT(cells.chains[0].cells[0].lastSector, cells.chains[0].cells[1].firstSector);

    const TitleSetInfo chains = Read("two_chains");
    ASSERT_EQ(chains.chains.size(), 2u);
    EXPECT_NEAR(chains.chains[0].Seconds(), 6.0, 0.05);
    EXPECT_NEAR(chains.chains[1].Seconds(), 3.0, 0.05);

    const TitleSetInfo split = Read("two_vobs");
    ASSERT_EQ(split.chains.size(), 1u);
    EXPECT_NEAR(split.chains[0].Seconds(), 12.0, 0.05);
}

TEST_F(TitleSet, names_in_any_case_and_clear_refusals) {
    // The same folder reached by a name in lower case.
    const fs::path lower = fs::path(qmtest::DvdCorpus()) / "lower_case" / "VIDEO_TS";
    // VIDEO_TS.IFO is copied along so the folder looks like a whole disc folder apart from the
    // renamed title set file.
    fs::create_directories(lower);
    for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB"})
        fs::copy_file(fs::path(qmtest::DvdCorpus()) / "pal_43_ac3/VIDEO_TS" / name, lower / name,
                      fs::copy_options::overwrite_existing);
    // After the rename only the lower-case name exists, so the reader must find the file without
    // an exact-case match.
    fs::rename(lower / "VTS_01_0.IFO", lower / "vts_01_0.ifo");
    TitleSetInfo info;
    std::string error;
    EXPECT_TRUE(kestrel::ReadTitleSet((lower / "vts_01_0.ifo").string(), info, error)) << error;
    EXPECT_EQ(info.chains.size(), 1u);

    // One name that does not exist and one that is the video manager's IFO file, each with the
    // phrase its error must contain.
    const std::pair<std::string, const char*> refused[] = {
        {qmtest::DvdCorpus() + "/pal_43_ac3/VIDEO_TS/missing_0.IFO", "no title set file"},
        {qmtest::DvdCorpus() + "/pal_43_ac3/VIDEO_TS/VIDEO_TS.IFO", "is not the IFO file of a title set"},
    };
    for (const auto& [path, message] : refused) {
        error.clear();
        EXPECT_FALSE(kestrel::ReadTitleSet(path, info, error)) << path;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    // The same bytes under another name are not a title set.
    const fs::path renamed = fs::path(qmtest::DvdCorpus()) / "renamed.ifo";
    fs::copy_file(Ifo("pal_43_ac3"), renamed, fs::copy_options::overwrite_existing);
    // error still holds the message from the loop above, so only the result is checked here.
    EXPECT_FALSE(kestrel::ReadTitleSet(renamed.string(), info, error));
}

// Hours, minutes and seconds are BCD; in the frames byte the top bits pick the rate (0x40 25, 0xC0
// 30000/1001, 0x00 none) and the low bits are BCD frames. For example 0x01 0x30 0x45 with 0x12
// gives 3600 + 1800 + 45 = 5445 s plus 12/25 = 5445.48.
TEST(PlaybackTime, bcd_fields_and_the_frame_rate_bits) {
    struct Case {
        uint8_t hour, minute, second, frames;
        double seconds;
    };
    const Case cases[] = {
        {0x00, 0x00, 0x06, 0x40, 6.0},             // 25 fps, no frames
        {0x01, 0x30, 0x45, 0x40 | 0x12, 5445.48},  // 1:30:45 and 12 of 25 frames
        {0x00, 0x00, 0x02, 0xC0 | 0x15, 2 + 15 / (30000.0 / 1001.0)},
        {0x00, 0x00, 0x03, 0x00 | 0x10, 3.0},  // no rate: frames are not counted
    };
    for (const Case& c : cases)
        EXPECT_NEAR(kestrel::PlaybackSeconds(c.hour, c.minute, c.second, c.frames), c.seconds, 1e-9);
}

namespace {

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(TitleSet, sectors_run_on_across_the_vob_files_and_stop_at_a_gap) {
    const std::vector<std::string> files = kestrel::TitleVobFiles(Ifo("two_vobs"));
    ASSERT_EQ(files.size(), 2u);
    const std::string whole = FileBytes(files[0]) + FileBytes(files[1]);
    kestrel::SectorReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(files, error)) << error;
    // The files hold whole sectors, so the reader's count times the sector size equals the bytes
    // of both files together.
    ASSERT_EQ(reader.GetSectorCount() * kestrel::kSectorSize, whole.size());

    // The chain's cells, read sector-exact, across the seam between the files.
    const TitleSetInfo info = Read("two_vobs");
    const kestrel::Cell& cell = info.chains.at(0).cells.at(0);
    // The first file's sector count is the first sector that lies in the second file; the cell
    // must straddle it for the test to mean anything.
    const uint32_t seam = static_cast<uint32_t>(FileBytes(files[0]).size() / kestrel::kSectorSize);
    ASSERT_LT(cell.firstSector, seam);
    ASSERT_GT(cell.lastSector, seam);
    std::vector<uint8_t> sectors((cell.lastSector - cell.firstSector + 1) * kestrel::kSectorSize);
    // Last sector inclusive: a cell from 100 to 199 is read as 100 sectors.
    ASSERT_TRUE(reader.Read(cell.firstSector, cell.lastSector - cell.firstSector + 1, sectors.data()));
    EXPECT_EQ(
        std::memcmp(sectors.data(), whole.data() + size_t{cell.firstSector} * kestrel::kSectorSize, sectors.size()), 0);
    // The last sector plus one past it: a read that runs past the end fails as a whole.
    EXPECT_FALSE(reader.Read(reader.GetSectorCount() - 1, 2, sectors.data())) << "beyond the last file";

    // With the second file missing the list stops at the first and its cell cannot be read whole.
    const std::vector<std::string> gap = kestrel::TitleVobFiles(Ifo("vob_gap"));
    ASSERT_EQ(gap.size(), 1u);
    ASSERT_TRUE(reader.Open(gap, error)) << error;
    // The reader now knows only the first file, so the part of the cell beyond the seam is missing
    // and the read fails.
    EXPECT_FALSE(reader.Read(cell.firstSector, cell.lastSector - cell.firstSector + 1, sectors.data()));

    // A file cut short counts its whole sectors only.
    const fs::path odd = fs::path(qmtest::DvdCorpus()) / "odd.vob";
    // One whole sector and 100 bytes more; the 100 bytes do not count as a sector.
    std::ofstream(odd, std::ios::binary) << std::string(kestrel::kSectorSize + 100, 'x');
    ASSERT_TRUE(reader.Open({odd.string()}, error)) << error;
    EXPECT_EQ(reader.GetSectorCount(), 1u);
    EXPECT_FALSE(reader.Read(1, 1, sectors.data()));
}

// Two of the files are in lower case and one in upper; the list must still be in number order and
// keep each name as it is on disk.
TEST_F(TitleSet, vob_files_are_found_whatever_their_letter_case) {
    const fs::path folder = fs::path(qmtest::DvdCorpus()) / "mixed_case" / "video_ts";
    fs::create_directories(folder);
    const fs::path from = fs::path(qmtest::DvdCorpus()) / "two_vobs/VIDEO_TS";
    fs::copy_file(from / "VTS_01_0.IFO", folder / "vts_01_0.ifo", fs::copy_options::overwrite_existing);
    fs::copy_file(from / "VTS_01_1.VOB", folder / "vts_01_1.vob", fs::copy_options::overwrite_existing);
    fs::copy_file(from / "VTS_01_2.VOB", folder / "VTS_01_2.VOB", fs::copy_options::overwrite_existing);
    const std::vector<std::string> files = kestrel::TitleVobFiles((folder / "vts_01_0.ifo").string());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(fs::path(files[0]).filename(), "vts_01_1.vob");
    EXPECT_EQ(fs::path(files[1]).filename(), "VTS_01_2.VOB");
}

namespace {

// Counts of demuxed packets by stream type, and whether reading ended on anything other than a
// clean end of stream.
struct DemuxResult {
    int pictures = 0;
    int soundPackets = 0;
    bool readError = false;
};

/// Demuxes a chain's bytes as the library will: an MPEG program stream read through CellStream.
DemuxResult Demux(kestrel::CellStream& stream) {
    DemuxResult result;
    constexpr int kBufferSize = 32768;
    // The buffer is handed to the I/O context; it is freed through io->buffer at the end, since
    // libavformat may swap it for another.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    AVIOContext* io = avio_alloc_context(
        buffer, kBufferSize, 0, &stream,
        [](void* opaque, uint8_t* to, int size) {
            const int got = static_cast<kestrel::CellStream*>(opaque)->Read(to, size);
            return got > 0 ? got : got == 0 ? AVERROR_EOF : AVERROR(EIO);
        },
        nullptr, nullptr);
    AVFormatContext* context = avformat_alloc_context();
    context->pb = io;
    // The MPEG program stream demuxer is named rather than probed; no URL is needed because pb is
    // already set.
    if (avformat_open_input(&context, nullptr, av_find_input_format("mpeg"), nullptr) == 0 &&
        avformat_find_stream_info(context, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        int code = 0;
        while ((code = av_read_frame(context, packet)) >= 0) {
            const AVCodecParameters* codec = context->streams[packet->stream_index]->codecpar;
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO) ++result.pictures;
            if (codec->codec_type == AVMEDIA_TYPE_AUDIO) ++result.soundPackets;
            av_packet_unref(packet);
        }
        // Reading stops at any negative code; only AVERROR_EOF counts as a whole read.
        result.readError = code != AVERROR_EOF;
        av_packet_free(&packet);
    }
    // When avformat_open_input fails it frees the context and nulls the pointer, so this call is
    // harmless then; the custom I/O context is not freed by it and is released below.
    avformat_close_input(&context);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return result;
}

}  // namespace

// Picture counts at 25 per second: 6 s gives 150, 4 + 3 s gives 175, and 12 s gives 300.
TEST_F(TitleSet, a_chain_demuxes_whole_across_files_and_ends_at_a_gap) {
    struct Case {
        const char* set;
        int pictures;  // at 25 per second
        bool complete;
    };
    const Case cases[] = {
        {"pal_43_ac3", 150, true}, {"two_cells", 175, true}, {"two_vobs", 300, true}, {"vob_gap", 0, false}};
    for (const Case& c : cases) {
        const TitleSetInfo info = Read(c.set);
        kestrel::SectorReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(kestrel::TitleVobFiles(Ifo(c.set)), error)) << error;
        // The stream follows the first chain's cells in order over the sectors of all the files.
        kestrel::CellStream stream(reader, info.chains.at(0));
        const DemuxResult result = Demux(stream);
        if (c.complete) {
            EXPECT_EQ(result.pictures, c.pictures) << c.set;
            EXPECT_GT(result.soundPackets, 0) << c.set;
            EXPECT_TRUE(stream.GetError().empty()) << c.set << ": " << stream.GetError();
        } else {
            // With the second file missing, the stream stops early and its own error names the
            // unreadable sectors.
            EXPECT_LT(result.pictures, 300) << c.set;
            EXPECT_NE(stream.GetError().find("cannot be read"), std::string::npos) << c.set;
        }
    }
}

TEST_F(TitleSet, impossible_table_counts_are_refused_before_the_ifo_reader_trusts_them) {
    using qmtest::IfoTable;
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> damage;
        const char* reason;
    };
    // Each case damages one count in the IFO file and names the phrase the refusal must contain.
    const Case cases[] = {
        {"255 program chains",
         [](const std::string& folder) { return qmtest::SetTableCount(folder, IfoTable::ProgramChains, 255); },
         "table of program chains claims 255 entries"},
        {"65535 titles", [](const std::string& folder) { return qmtest::SetTableCount(folder, IfoTable::Titles, 0xFFFF); },
         "table of titles claims 65535 entries"},
        {"65535 time maps", [](const std::string& folder) { return qmtest::SetTableCount(folder, IfoTable::TimeMaps, 0xFFFF); },
         "table of time maps claims 65535 entries"},
        {"cell addresses past the file's end",
         [](const std::string& folder) { return qmtest::SetTableCount(folder, IfoTable::CellAddresses, 0xFFFFFFF0); },
         "table of cell addresses claims"},
        {"VOBU addresses past the file's end",
         [](const std::string& folder) { return qmtest::SetTableCount(folder, IfoTable::VobuAddresses, 1 << 20); },
         "table of VOBU addresses claims"},
        {"100 cells in a chain of two", [](const std::string& folder) { return qmtest::SetCellCount(folder, 0, 100); },
         "claims 100 cells"},
    };
    const std::string folder = qmtest::DvdCorpus() + "/damaged_tables/VIDEO_TS";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied from two_cells before each case and then damaged.
        qmtest::CopyTitleSet(qmtest::DvdCorpus() + "/two_cells/VIDEO_TS", folder);
        ASSERT_TRUE(c.damage(folder));
        TitleSetInfo info;
        std::string error;
        EXPECT_FALSE(kestrel::ReadTitleSet(folder + "/VTS_01_0.IFO", info, error));
        // Every refusal carries the general phrase as well as the case's own reason.
        EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(TitleSet, a_cell_time_its_sectors_cannot_play_is_taken_from_its_sectors) {
    const std::string folder = qmtest::DvdCorpus() + "/damaged_times/VIDEO_TS";
    qmtest::CopyTitleSet(qmtest::DvdCorpus() + "/two_cells/VIDEO_TS", folder);
    // The first cell's time is set to 23:59:59, longer than its sectors can play.
    ASSERT_TRUE(qmtest::SetCellTime(folder, 0, 0, 23, 59, 59));
    // A last sector far past the VOB file: the time is checked against the sectors there are.
    const TitleSetInfo authored = Read("two_cells");
    const uint32_t first = authored.chains.at(0).cells.at(1).firstSector;
    // The second cell's last sector is put far past the end of the VOB file; its time is left as
    // authored.
    ASSERT_TRUE(qmtest::SetCellSectors(folder, 0, 1, first, 0x7FFFFFFF));
    TitleSetInfo info;
    std::string error;
    ASSERT_TRUE(kestrel::ReadTitleSet(folder + "/VTS_01_0.IFO", info, error)) << error;
    ASSERT_EQ(info.chains.at(0).cells.size(), 2u);
    // Taken from the sectors at the other cell's rate, so the tolerance is a whole second rather
    // than 0.05.
    EXPECT_NEAR(info.chains[0].cells[0].seconds, 4.0, 1.0) << "from its sectors, at the other cell's rate";
    EXPECT_NEAR(info.chains[0].cells[1].seconds, 3.0, 0.05) << "as authored";
}
