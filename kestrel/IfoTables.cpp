#include "kestrel/IfoTables.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace kestrel {

namespace {

constexpr uint64_t kSector = 2048;
/// The largest IFO file taken: its address tables grow with the title set's length, and a
/// whole disc's make a few hundred kilobytes.
constexpr uint64_t kMostIfoBytes = 64u << 20;

/// Where the title set's information lists each table's first sector, and the table's name in a
/// refusal.
struct TablePointer {
    uint32_t at;
    const char* name;
    bool operator==(const TablePointer& other) const { return at == other.at; }
};
constexpr TablePointer kTitles{0xC8, "titles"}, kChains{0xCC, "program chains"},
    kMenuLanguages{0xD0, "menu languages"}, kTimeMaps{0xD4, "time maps"}, kMenuCells{0xD8, "menu cell addresses"},
    kMenuVobus{0xDC, "menu VOBU addresses"}, kCells{0xE0, "cell addresses"}, kVobus{0xE4, "VOBU addresses"};

/// A program chain's fixed part, and where it keeps its counts and the offsets of its lists.
constexpr uint64_t kChainSize = 0xEC;
constexpr uint32_t kProgramCountAt = 2, kCellCountAt = 3, kCommandsAt = 0xE4, kProgramMapAt = 0xE6,
                   kCellPlaybackAt = 0xE8, kCellPositionAt = 0xEA;
constexpr uint64_t kCellPlaybackSize = 24, kCellPositionSize = 4, kCommandSize = 8;

/// The file's bytes and the checks on them. Every read is checked against the file's end, so
/// any count or offset may be nonsense.
class Checker {
public:
    explicit Checker(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    bool Check(std::string& reason) {
        if (m_bytes.size() < kSector) return Refuse("it is shorter than its header", reason);
        const uint64_t size = m_bytes.size();
        for (const TablePointer& table : {kTitles, kChains, kMenuLanguages, kTimeMaps}) {
            const uint64_t start = Sector(table);
            if (start == 0) continue;
            uint64_t end = 0;  // one past the table's last byte
            if (!ListedTable(start, size, table.name, table == kChains || table == kMenuLanguages ? 8 : 4, end, reason))
                return false;
            if (table == kTitles && !Titles(start, end, reason)) return false;
            if (table == kChains && !ChainTable(start, end, "its program chain ", reason)) return false;
            if (table == kMenuLanguages && !MenuLanguages(start, end, reason)) return false;
            if (table == kTimeMaps && !TimeMaps(start, end, reason)) return false;
        }
        if (Sector(kChains) == 0) return Refuse("it lists no table of program chains", reason);
        for (const TablePointer& table : {kMenuCells, kCells}) {
            const uint64_t start = Sector(table);
            if (start != 0 && !SizedTable(start, 4, 8, table.name, reason)) return false;
        }
        for (const TablePointer& table : {kMenuVobus, kVobus}) {
            const uint64_t start = Sector(table);
            if (start != 0 && !SizedTable(start, 0, 4, table.name, reason)) return false;
        }
        return true;
    }

private:
    uint64_t Get(uint64_t at, int width) const {
        uint64_t value = 0;
        for (int index = 0; index < width; ++index)
            value = value << 8 | (at + index < m_bytes.size() ? m_bytes[at + index] : 0);
        return value;
    }
    uint64_t Sector(const TablePointer& table) const { return Get(table.at, 4) * kSector; }

    static bool Refuse(const std::string& what, std::string& reason) {
        reason = what;
        return false;
    }

    /// A table that begins with a count of entries of `entrySize` bytes and the offset of its
    /// last byte: both must lie within `limit` (the bytes the table may take). `end` receives
    /// one past its last byte.
    bool ListedTable(uint64_t start, uint64_t limit, const std::string& name, uint64_t entrySize, uint64_t& end,
                     std::string& reason) const {
        if (start + 8 > limit) return Refuse("its table of " + name + " lies beyond its end", reason);
        const uint64_t count = Get(start, 2);
        end = start + Get(start + 4, 4) + 1;
        if (end > limit)
            return Refuse("its table of " + name + " claims " + std::to_string(end - start) + " bytes, more than " +
                              std::to_string(limit - start) + " that follow it",
                          reason);
        if (start + 8 + count * entrySize > end)
            return Refuse("its table of " + name + " claims " + std::to_string(count) + " entries, more than its " +
                              std::to_string(end - start) + " bytes hold",
                          reason);
        return true;
    }

    /// A table that gives only the offset of its last byte (at `lastAt`): it must lie in the file
    /// and hold its own header.
    bool SizedTable(uint64_t start, uint64_t lastAt, uint64_t header, const std::string& name,
                    std::string& reason) const {
        if (start + lastAt + 4 > m_bytes.size()) return Refuse("its table of " + name + " lies beyond its end", reason);
        const uint64_t bytes = Get(start + lastAt, 4) + 1;
        if (bytes < header || start + bytes > m_bytes.size())
            return Refuse("its table of " + name + " claims " + std::to_string(bytes) + " bytes, and " +
                              std::to_string(m_bytes.size() - start) + " follow it",
                          reason);
        return true;
    }

    /// A table of program chains from `start` to `end`: each chain and the lists it points to
    /// lie inside it. `name` begins the name of one chain in a refusal.
    bool ChainTable(uint64_t start, uint64_t end, const std::string& name, std::string& reason) const {
        const uint64_t count = Get(start, 2);
        for (uint64_t index = 0; index < count; ++index) {
            const uint64_t chain = start + Get(start + 8 + index * 8 + 4, 4);
            const std::string which = name + std::to_string(index + 1);
            if (chain < start + 8 || chain + kChainSize > end) return Refuse(which + " lies outside its table", reason);
            const uint64_t programs = Get(chain + kProgramCountAt, 1), cells = Get(chain + kCellCountAt, 1);
            const uint64_t commandsAt = Get(chain + kCommandsAt, 2);
            const uint64_t commands =
                commandsAt ? Get(chain + commandsAt, 2) + Get(chain + commandsAt + 2, 2) + Get(chain + commandsAt + 4, 2)
                           : 0;
            struct List {
                uint32_t offsetAt;
                uint64_t count, bytes;
                const char* what;
            };
            const List lists[] = {{kProgramMapAt, programs, programs, "programs"},
                                  {kCellPlaybackAt, cells, cells * kCellPlaybackSize, "cells"},
                                  {kCellPositionAt, cells, cells * kCellPositionSize, "cell positions"},
                                  {kCommandsAt, commands, commandsAt ? 8 + commands * kCommandSize : 0, "commands"}};
            for (const List& list : lists) {
                const uint64_t offset = Get(chain + list.offsetAt, 2);
                if (list.bytes > 0 && (offset == 0 || chain + offset + list.bytes > end))
                    return Refuse(which + " claims " + std::to_string(list.count) + " " + list.what +
                                      ", more than its table holds",
                                  reason);
            }
        }
        return true;
    }

    /// The menus' table: one table of program chains for each language, inside it.
    bool MenuLanguages(uint64_t start, uint64_t end, std::string& reason) const {
        const uint64_t count = Get(start, 2);
        for (uint64_t index = 0; index < count; ++index) {
            const uint64_t language = start + Get(start + 8 + index * 8 + 4, 4);
            const std::string name = "menus of language " + std::to_string(index + 1);
            if (language < start + 8)
                return Refuse("its table of " + name + " lies outside the table of menu languages", reason);
            uint64_t languageEnd = 0;
            if (!ListedTable(language, end, name, 8, languageEnd, reason) ||
                !ChainTable(language, languageEnd, "its " + name + ", program chain ", reason))
                return false;
        }
        return true;
    }

    /// The titles' lists of parts: each in order, inside the table.
    bool Titles(uint64_t start, uint64_t end, std::string& reason) const {
        const uint64_t count = Get(start, 2);
        uint64_t previous = start + 8 + count * 4;
        for (uint64_t index = 0; index < count; ++index) {
            const uint64_t parts = start + Get(start + 8 + index * 4, 4);
            if (parts < previous || parts + 4 > end)
                return Refuse("the parts of its title " + std::to_string(index + 1) + " lie outside its table", reason);
            previous = parts;
        }
        return true;
    }

    /// The time maps: each map's entries inside the table.
    bool TimeMaps(uint64_t start, uint64_t end, std::string& reason) const {
        const uint64_t count = Get(start, 2);
        for (uint64_t index = 0; index < count; ++index) {
            const uint64_t map = start + Get(start + 8 + index * 4, 4);
            if (map < start + 8 || map + 4 + Get(map + 2, 2) * 4 > end)
                return Refuse("its time map " + std::to_string(index + 1) + " lies outside its table", reason);
        }
        return true;
    }

    std::vector<uint8_t> m_bytes;
};

}  // namespace

bool CheckIfoTables(const std::string& path, std::string& reason) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? std::streamoff(file.tellg()) : -1;
    if (size < 0 || !file.seekg(0)) {
        reason = "it cannot be opened";
        return false;
    }
    if (uint64_t(size) > kMostIfoBytes) {
        reason = "it is " + std::to_string(size) + " bytes long, larger than an IFO file can be";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        reason = "it cannot be read";
        return false;
    }
    return Checker(std::move(bytes)).Check(reason);
}

}  // namespace kestrel
