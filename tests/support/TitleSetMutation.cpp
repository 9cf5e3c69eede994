/*
 * Reads VTS_01_0.IFO or VTS_01_1.VOB whole into memory, changes bytes at places found through the
 * IFO's sector pointers or the VOB's navigation packs, and writes the file back. IFO edits go
 * through ChangeIfo, which writes nothing unless its change succeeds. ChainAt and CellAt find a
 * chain or a cell with bounds checks. MutateTitleSet draws every choice from one generator seeded
 * by the caller.
 */
#include "tests/support/TitleSetMutation.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace qmtest {

namespace fs = std::filesystem;

namespace {

constexpr size_t kSector = 2048;

/// Where VTS_01_0.IFO keeps each table's first sector.
constexpr size_t kTitlesAt = 0xC8, kChainsAt = 0xCC, kMenuLanguagesAt = 0xD0, kTimeMapsAt = 0xD4,
                 kCellAddressesAt = 0xE0, kVobuAddressesAt = 0xE4;
/// Within a program chain: its cell count, and where its cell table begins; each cell's entry is
/// 24 bytes, its playing time at 4, its first sector at 8 and its last at 20.
constexpr size_t kCellCountAt = 3, kCellTableAt = 0xE8, kCellEntry = 24;

std::string Ifo(const std::string& folder) { return folder + "/VTS_01_0.IFO"; }
std::string Vob(const std::string& folder) { return folder + "/VTS_01_1.VOB"; }

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads `width` bytes big-endian. Bytes past the end count as 0, so a truncated file gives small
// or zero values instead of reading out of range.
uint32_t Get(const std::vector<uint8_t>& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int index = 0; index < width; ++index) value = value << 8 | (at + index < bytes.size() ? bytes[at + index] : 0);
    return value;
}

// Writes big-endian and refuses if any byte would fall past the end: width 2 with 0x1234 gives
// 0x12 and then 0x34.
bool Put(std::vector<uint8_t>& bytes, size_t at, int width, uint32_t value) {
    if (at + width > bytes.size()) return false;
    for (int index = width - 1; index >= 0; --index, value >>= 8) bytes[at + index] = uint8_t(value);
    return true;
}

/// Changes the IFO file (and its backup copy the same way); false when `change` finds no place.
template <typename Change>
bool ChangeIfo(const std::string& folder, Change change) {
    std::vector<uint8_t> bytes = ReadAll(Ifo(folder));
    // The vector is local, so a file shorter than one sector, or a change that fails partway,
    // leaves both files untouched.
    if (bytes.size() < kSector || !change(bytes)) return false;
    WriteAll(Ifo(folder), bytes);
    // The backup gets the changed IFO bytes whole, so afterwards it is an exact copy of the IFO.
    if (fs::exists(folder + "/VTS_01_0.BUP")) WriteAll(folder + "/VTS_01_0.BUP", bytes);
    return true;
}

/// Byte offset of program chain `chain` in the IFO file; 0 when there is none.
size_t ChainAt(const std::vector<uint8_t>& bytes, int chain) {
    // The pointer holds a sector number; a zero pointer means the table is absent.
    const size_t table = size_t{Get(bytes, kChainsAt, 4)} * kSector;
    if (chain < 0 || table == 0 || chain >= int(Get(bytes, table, 2))) return 0;
    // Entries start 8 bytes into the table and are 8 bytes each; the chain's offset from the
    // table's start sits at 4 within its entry, so chain 1's offset is read at table + 20.
    const size_t at = table + Get(bytes, table + 8 + size_t(chain) * 8 + 4, 4);
    // Requiring the cell-table offset to lie inside the file also makes sure the cell-count byte
    // at 3 can be read.
    return at + kCellTableAt + 2 <= bytes.size() ? at : 0;
}

/// Byte offset of cell `cell`'s entry of program chain `chain`; 0 when there is none.
size_t CellAt(const std::vector<uint8_t>& bytes, int chain, int cell) {
    const size_t pgc = ChainAt(bytes, chain);
    if (!pgc || cell < 0 || cell >= int(bytes[pgc + kCellCountAt])) return 0;
    const size_t at = pgc + Get(bytes, pgc + kCellTableAt, 2) + size_t(cell) * kCellEntry;
    return at + kCellEntry <= bytes.size() ? at : 0;
}

// Packs two decimal digits into one byte: 37 gives 0x37. Only the last two digits are kept, so 123
// gives 0x23.
uint8_t Bcd(int value) { return uint8_t((value / 10 % 10) << 4 | value % 10); }

}  // namespace

void CopyTitleSet(const std::string& from, const std::string& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

bool OverwriteVobBytes(const std::string& folder, uint32_t seed, int count, bool scattered) {
    std::vector<uint8_t> bytes = ReadAll(Vob(folder));
    if (bytes.empty() || count <= 0) return false;
    std::mt19937 random(seed);
    if (scattered) {
        // Each byte is drawn on its own, so the same place can be hit more than once.
        for (int index = 0; index < count; ++index) bytes[random() % bytes.size()] = uint8_t(random());
    } else {
        const size_t run = std::min(bytes.size(), size_t(count));
        // The run starts anywhere it fits: a 10000-byte file with count 3000 starts somewhere from
        // 0 to 7000. A count larger than the file covers all of it.
        const size_t from = random() % (bytes.size() - run + 1);
        for (size_t index = 0; index < run; ++index) bytes[from + index] = uint8_t(random());
    }
    WriteAll(Vob(folder), bytes);
    return true;
}

bool SetVobuTime(const std::string& folder, int vobu, int hours, int minutes, int seconds) {
    // A VOBU begins with a navigation pack: a pack header, a system header, the PCI packet and
    // at 0x400 the DSI packet, whose data holds the time into the cell at 0x1C.
    std::vector<uint8_t> bytes = ReadAll(Vob(folder));
    int found = 0;
    for (size_t at = 0; at + kSector <= bytes.size(); at += kSector) {
        const uint8_t* sector = bytes.data() + at;
        // The pack counts as navigation when it has a pack start code, a system header start code
        // at 14, a private stream 2 start code at 0x400 and, after that packet's 2-byte length,
        // sub-stream byte 1.
        const bool navigation = Get(bytes, at, 4) == 0x1BA && Get(bytes, at + 14, 4) == 0x1BB &&
                                Get(bytes, at + 0x400, 4) == 0x1BF && sector[0x406] == 0x01;
        // Because of the short-circuit, found goes up only on navigation packs, so vobu 2 picks
        // the third one.
        if (!navigation || found++ != vobu) continue;
        // The 7 skips the packet's start code, its length and its sub-stream byte, landing on the
        // DSI data.
        const size_t time = at + 0x400 + 7 + 0x1C;
        bytes[time] = Bcd(hours);
        bytes[time + 1] = Bcd(minutes);
        bytes[time + 2] = Bcd(seconds);
        bytes[time + 3] = 0x40;
        WriteAll(Vob(folder), bytes);
        return true;
    }
    return false;
}

bool SetCellCount(const std::string& folder, int chain, int count) {
    return ChangeIfo(folder, [&](std::vector<uint8_t>& bytes) {
        const size_t pgc = ChainAt(bytes, chain);
        return pgc && Put(bytes, pgc + kCellCountAt, 1, uint32_t(count));
    });
}

bool SetCellTime(const std::string& folder, int chain, int cell, int hours, int minutes, int seconds) {
    return ChangeIfo(folder, [&](std::vector<uint8_t>& bytes) {
        const size_t at = CellAt(bytes, chain, cell);
        if (!at) return false;
        bytes[at + 4] = Bcd(hours);
        bytes[at + 5] = Bcd(minutes);
        bytes[at + 6] = Bcd(seconds);
        bytes[at + 7] = 0x40;  // 25 frames per second, frame 0
        return true;
    });
}

bool SetCellSectors(const std::string& folder, int chain, int cell, uint32_t first, uint32_t last) {
    return ChangeIfo(folder, [&](std::vector<uint8_t>& bytes) {
        const size_t at = CellAt(bytes, chain, cell);
        // If the second Put fails after the first succeeded, ChangeIfo drops the whole change.
        return at && Put(bytes, at + 8, 4, first) && Put(bytes, at + 20, 4, last);
    });
}

bool SetCellAngleBlock(const std::string& folder, int chain, int cell, int mode) {
    return ChangeIfo(folder, [&](std::vector<uint8_t>& bytes) {
        const size_t at = CellAt(bytes, chain, cell);
        if (!at) return false;
        // The cell's first byte: block mode in its top two bits, block type (1: angles) below.
        bytes[at] = uint8_t((bytes[at] & 0x0F) | (mode & 3) << 6 | (mode ? 1 : 0) << 4);
        return true;
    });
}

bool SetTableCount(const std::string& folder, IfoTable table, uint32_t count) {
    return ChangeIfo(folder, [&](std::vector<uint8_t>& bytes) {
        struct Place {
            size_t pointer, offset;
            int width;
        };
        // The address tables give their size as the offset of their last byte.
        const Place place = table == IfoTable::Titles          ? Place{kTitlesAt, 0, 2}
                            : table == IfoTable::ProgramChains ? Place{kChainsAt, 0, 2}
                            : table == IfoTable::MenuLanguages ? Place{kMenuLanguagesAt, 0, 2}
                            : table == IfoTable::TimeMaps      ? Place{kTimeMapsAt, 0, 2}
                            : table == IfoTable::CellAddresses ? Place{kCellAddressesAt, 4, 4}
                                                               : Place{kVobuAddressesAt, 0, 4};
        // A table the IFO lacks has a zero pointer and makes the change fail.
        const size_t at = size_t{Get(bytes, place.pointer, 4)} * kSector;
        return at != 0 && Put(bytes, at + place.offset, place.width, count);
    });
}

std::string MutateTitleSet(const std::string& folder, uint32_t seed) {
    std::mt19937 random(seed);
    const std::string name = "seed " + std::to_string(seed) + ": ";
    // Counts a damaged table could claim: none, a few, many, the most its field holds.
    const uint32_t counts[] = {0, 1, 2, 3, 100, 255, 256, 0x7FFF, 0xFFFF, 0xFFFFFFFF};
    // Drawn for every seed, whichever case follows; only cases 2 and 5 use it.
    const uint32_t anyCount = counts[random() % std::size(counts)];
    // Remainders 7 and 8 both reach default, so overwriting IFO bytes comes up twice as often as
    // any other change.
    switch (random() % 9) {
    case 0: {
        const int count = 1000 + int(random() % 4001);
        const bool scattered = random() % 2 == 1;
        // No case checks the setter's result, so its description names the change that was tried
        // even when the folder had no place for it.
        OverwriteVobBytes(folder, random(), count, scattered);
        return name + std::to_string(count) + " random bytes in VTS_01_1.VOB" + (scattered ? ", scattered" : "");
    }
    case 1: {
        std::vector<uint8_t> bytes = ReadAll(Vob(folder));
        const int flips = 1 + int(random() % 64);
        for (int index = 0; index < flips && !bytes.empty(); ++index)
            bytes[random() % bytes.size()] ^= uint8_t(1u << (random() % 8));
        WriteAll(Vob(folder), bytes);
        return name + std::to_string(flips) + " bits flipped in VTS_01_1.VOB";
    }
    case 2: {
        // The field holds one byte, so only the low byte of the count is used: 0xFFFF becomes 255
        // and 256 becomes 0.
        const int count = int(anyCount & 0xFF);
        SetCellCount(folder, 0, count);
        return name + "the first chain claims " + std::to_string(count) + " cells";
    }
    case 3: {
        const int hours = int(random() % 24), minutes = int(random() % 60), seconds = int(random() % 60);
        // Only cells 0 and 1 are tried; on a chain with one cell, cell 1 is not found and nothing
        // changes.
        const int cell = int(random() % 2);
        SetCellTime(folder, 0, cell, hours, minutes, seconds);
        return name + "cell " + std::to_string(cell) + " plays " + std::to_string(hours) + ":" +
               std::to_string(minutes) + ":" + std::to_string(seconds);
    }
    case 4: {
        const uint32_t first = random() % 2 ? random() : random() % 4096;
        // Unsigned arithmetic wraps: first 100 with an offset of 0 gives 100 - 2048, which is
        // 4294965348.
        const uint32_t last = random() % 2 ? random() : first + random() % 4096 - 2048;
        SetCellSectors(folder, 0, 0, first, last);
        return name + "the first cell covers sectors " + std::to_string(first) + " to " + std::to_string(last);
    }
    case 5: {
        // The remainder covers all six enumerators in declaration order, and the message names the
        // table by that number.
        const IfoTable table = IfoTable(random() % 6);
        SetTableCount(folder, table, anyCount);
        return name + "table " + std::to_string(int(table)) + " claims " + std::to_string(anyCount);
    }
    case 6: {
        const int vobu = int(random() % 8), hours = int(random() % 24), minutes = int(random() % 60);
        // vobu runs from 0 to 7, so a VOB with fewer navigation packs is left unchanged.
        SetVobuTime(folder, vobu, hours, minutes, 0);
        return name + "VOBU " + std::to_string(vobu) + " starts " + std::to_string(hours) + ":" +
               std::to_string(minutes) + ":00 into its cell";
    }
    default: {
        // Bytes of the IFO file's header and tables overwritten.
        const int count = 1 + int(random() % 16);
        ChangeIfo(folder, [&](std::vector<uint8_t>& bytes) {
            // ChangeIfo calls this only on a file of at least a sector, so the modulus is never
            // zero; positions are drawn over the whole file.
            for (int index = 0; index < count; ++index) bytes[random() % bytes.size()] = uint8_t(random());
            return true;
        });
        return name + std::to_string(count) + " random bytes in VTS_01_0.IFO";
    }
    }
}

}  // namespace qmtest
