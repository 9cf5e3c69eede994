#include "kestrel/TitleSetInfo.h"

#include "base/AsciiCase.h"
#include "kestrel/IfoTables.h"
#include "kestrel/SectorReader.h"
#include "kestrel/SoundFacts.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace kestrel {

namespace {

int FromBcd(uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

struct DvdCloser {
    void operator()(dvd_reader_t* dvd) const { DVDClose(dvd); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};

/// The title set number of "VTS_nn_0.IFO" (any case); 0 for any other name.
int TitleSetNumber(const std::string& name) {
    if (name.size() != 12) return 0;
    const std::string upper = AsciiUpper(name);
    if (upper.compare(0, 4, "VTS_") != 0 || upper.compare(6, 6, "_0.IFO") != 0) return 0;
    if (!std::isdigit(static_cast<unsigned char>(upper[4])) || !std::isdigit(static_cast<unsigned char>(upper[5])))
        return 0;
    const int number = (upper[4] - '0') * 10 + (upper[5] - '0');
    return number >= 1 && number <= 99 ? number : 0;
}

/// "VTS_01_0.BUP" beside "VTS_01_0.IFO", in the same letter case.
std::string BackupCopyOf(const std::string& ifoPath) {
    std::string backup = ifoPath;
    const size_t dot = backup.rfind('.');
    if (dot == std::string::npos || backup.size() - dot != 4) return backup;
    const bool lower = std::islower(static_cast<unsigned char>(backup[dot + 1])) != 0;
    backup.replace(dot + 1, 3, lower ? "bup" : "BUP");
    return backup;
}

/// How long a run of sectors can play. A DVD reads at most 10.08 Mbit/s, so a cell plays at
/// least this long a sector (less a fifth for times rounded to frames); and a VOBU of at most a
/// second begins with a navigation sector, so at most a second a sector.
constexpr double kLeastSecondsPerSector = 0.8 * 2048 * 8 / 10.08e6;
constexpr double kMostSecondsPerSector = 1;
/// The rate a title set with no believable cell time is taken to play at: 5 Mbit/s.
constexpr double kUsualSecondsPerSector = 2048 * 8 / 5e6;

/// The sectors of `cell` that lie in the title's VOB files (`available` of them; 0: not known).
uint32_t SectorCount(const Cell& cell, uint32_t available) {
    const uint32_t last = available > 0 ? std::min(cell.lastSector, available - 1) : cell.lastSector;
    return last >= cell.firstSector ? last - cell.firstSector + 1 : 0;
}

bool TimeFitsSectors(const Cell& cell, uint32_t available) {
    const double sectors = SectorCount(cell, available);
    return cell.seconds >= sectors * kLeastSecondsPerSector && cell.seconds <= sectors * kMostSecondsPerSector;
}

/// A cell time that its sectors cannot play (a damaged IFO file: a day for a few megabytes)
/// would make the title's length, its seeking and the times of the cells after it nonsense:
/// such a time is taken from the cell's sectors at the rate of the title set's other cells.
/// Only the sectors the VOB files hold count: a damaged cell may claim terabytes.
void CheckCellTimes(TitleSetInfo& info, uint32_t available) {
    double seconds = 0, sectors = 0;
    for (const ProgramChain& chain : info.chains)
        for (const Cell& cell : chain.cells)
            if (TimeFitsSectors(cell, available) && SectorCount(cell, available) > 0) {
                seconds += cell.seconds;
                sectors += SectorCount(cell, available);
            }
    const double perSector = sectors > 0 ? seconds / sectors : kUsualSecondsPerSector;
    for (ProgramChain& chain : info.chains)
        for (Cell& cell : chain.cells)
            if (!TimeFitsSectors(cell, available)) cell.seconds = SectorCount(cell, available) * perSector;
}

/// The sectors the title set's VOB files hold together; 0 when there are none.
uint32_t AvailableSectors(const std::string& ifoPath) {
    uint64_t sectors = 0;
    for (const std::string& file : TitleVobFiles(ifoPath)) {
        std::error_code code;
        const uintmax_t size = std::filesystem::file_size(file, code);
        if (!code) sectors += size / kSectorSize;
    }
    return uint32_t(std::min<uint64_t>(sectors, UINT32_MAX));
}

AudioFormat FormatOf(unsigned code) {
    switch (code) {
    case 0: return AudioFormat::Ac3;
    case 2: return AudioFormat::Mpeg1;
    case 3: return AudioFormat::Mpeg2;
    case 4: return AudioFormat::Lpcm;
    case 6: return AudioFormat::Dts;
    default: return AudioFormat::Other;
    }
}

}  // namespace

double ProgramChain::Seconds() const {
    double total = 0;
    for (const Cell& cell : cells) total += cell.seconds;
    return total;
}

int ProgramChain::Angles() const {
    int most = 1;
    for (size_t index = 0; index < cells.size(); ++index) {
        if (cells[index].angle != Cell::Angle::First) continue;
        size_t end = index + 1;
        while (end < cells.size() && cells[end].angle == Cell::Angle::Middle) ++end;
        if (end < cells.size() && cells[end].angle == Cell::Angle::Last) ++end;
        most = std::max(most, int(end - index));
    }
    return most;
}

ProgramChain PlayedCells(const ProgramChain& chain, int angle) {
    ProgramChain played;
    const std::vector<Cell>& cells = chain.cells;
    for (size_t index = 0; index < cells.size();) {
        if (cells[index].angle != Cell::Angle::First) {
            played.cells.push_back(cells[index++]);
            continue;
        }
        size_t end = index + 1;  // one past the block's last cell
        while (end < cells.size() && cells[end].angle == Cell::Angle::Middle) ++end;
        if (end < cells.size() && cells[end].angle == Cell::Angle::Last) ++end;
        const size_t count = end - index;
        const size_t chosen = angle <= 1 ? 0 : std::min(size_t(angle), count) - 1;
        played.cells.push_back(cells[index + chosen]);
        index = end;
    }
    return played;
}

double PlaybackSeconds(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frames) {
    // Rate bits 01 mean 25 frames per second, 11 mean 30000/1001.
    const int rateBits = frames >> 6;
    const double rate = rateBits == 1 ? 25.0 : rateBits == 3 ? 30000.0 / 1001.0 : 0.0;
    const double frameSeconds = rate > 0 ? FromBcd(frames & 0x3F) / rate : 0.0;
    return FromBcd(hour) * 3600.0 + FromBcd(minute) * 60.0 + FromBcd(second) + frameSeconds;
}

bool ReadTitleSet(const std::string& ifoPath, TitleSetInfo& info, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    if (!fs::is_regular_file(ifoPath, code)) {
        error = "no title set file " + ifoPath;
        return false;
    }
    const fs::path path(ifoPath);
    info = TitleSetInfo();
    info.titleSet = TitleSetNumber(path.filename().string());
    if (info.titleSet == 0) {
        error = path.filename().string() + " is not the IFO file of a title set (VTS_nn_0.IFO)";
        return false;
    }
    // The IFO reader trusts the counts of the file's tables (and, when it cannot read the file,
    // those of its backup copy): a count beyond the bytes there are makes it read, allocate and
    // write out of bounds, so both copies are checked first.
    for (const std::string& copy : {ifoPath, BackupCopyOf(ifoPath)}) {
        std::string reason;
        if (!fs::exists(copy, code) && copy != ifoPath) continue;
        if (!CheckIfoTables(copy, reason)) {
            error = "the title set information in " + copy + " cannot be read: " + reason;
            return false;
        }
    }
    // The reader takes the folder of the title set's files (or the one above VIDEO_TS). Its
    // messages (no disc device, no decryption for a folder of plain files) are not the user's
    // concern: what goes wrong is said through `error`.
    static const dvd_logger_cb quiet = {[](void*, dvd_logger_level_t, const char*, va_list) {}};
    std::unique_ptr<dvd_reader_t, DvdCloser> dvd(DVDOpen2(nullptr, &quiet, path.parent_path().string().c_str()));
    if (!dvd) {
        error = "cannot open the DVD folder " + path.parent_path().string();
        return false;
    }
    std::unique_ptr<ifo_handle_t, IfoCloser> ifo(ifoOpen(dvd.get(), info.titleSet));
    if (!ifo || !ifo->vtsi_mat || !ifo->vts_pgcit) {
        error = "cannot read the title set information in " + ifoPath;
        return false;
    }
    const vtsi_mat_t& mat = *ifo->vtsi_mat;
    info.pal = mat.vts_video_attr.video_format == 1;
    info.wide = mat.vts_video_attr.display_aspect_ratio == 3;
    info.height = info.pal ? 576 : 480;
    for (int index = 0; index < mat.nr_of_vts_audio_streams && index < 8; ++index) {
        const audio_attr_t& attributes = mat.vts_audio_attr[index];
        AudioStream stream;
        stream.format = FormatOf(attributes.audio_format);
        stream.sampleRate = attributes.sample_frequency == 1 ? 96000 : 48000;
        stream.channels = attributes.channels + 1;
        stream.bits = attributes.quantization == 1 ? 20 : attributes.quantization == 2 ? 24 : 16;
        // Language type 1: the code is two letters of ISO 639.
        const char first = char(attributes.lang_code >> 8), second = char(attributes.lang_code & 0xFF);
        if (attributes.lang_type == 1 && std::isalpha(static_cast<unsigned char>(first)) &&
            std::isalpha(static_cast<unsigned char>(second)))
            stream.language = AsciiLower(std::string{first, second});
        info.audio.push_back(stream);
    }
    const pgcit_t& table = *ifo->vts_pgcit;
    for (int index = 0; index < table.nr_of_pgci_srp; ++index) {
        const pgc_t* pgc = table.pgci_srp[index].pgc;
        ProgramChain chain;
        for (int cellIndex = 0; pgc && pgc->cell_playback && cellIndex < pgc->nr_of_cells; ++cellIndex) {
            const cell_playback_t& playback = pgc->cell_playback[cellIndex];
            const dvd_time_t& time = playback.playback_time;
            Cell cell;
            cell.firstSector = playback.first_sector;
            cell.lastSector = playback.last_sector;
            cell.seconds = PlaybackSeconds(time.hour, time.minute, time.second, time.frame_u);
            if (pgc->cell_position && cellIndex < pgc->nr_of_cells) {
                cell.vobId = pgc->cell_position[cellIndex].vob_id_nr;
                cell.cellId = pgc->cell_position[cellIndex].cell_nr;
            }
            // Block type 1 is a block of angles.
            if (playback.block_type == 1 && playback.block_mode >= 1 && playback.block_mode <= 3)
                cell.angle = static_cast<Cell::Angle>(playback.block_mode);
            chain.cells.push_back(cell);
        }
        info.chains.push_back(std::move(chain));
    }
    CheckCellTimes(info, AvailableSectors(ifoPath));
    ReadStatedBitRates(TitleVobFiles(ifoPath), info.audio);
    return true;
}

}  // namespace kestrel
