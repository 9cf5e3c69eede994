#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kestrel {

constexpr uint32_t kSectorSize = 2048;

/// The sectors of a title's VOB files, numbered across the files as the IFO file counts them
/// (VTS_01_1.VOB holds the first ones, VTS_01_2.VOB goes on where it ends, ...).
class SectorReader {
public:
    SectorReader() = default;
    ~SectorReader();
    SectorReader(const SectorReader&) = delete;
    SectorReader& operator=(const SectorReader&) = delete;

    /// Opens the files in order. False with `error` set when one cannot be opened. A partial
    /// sector at the end of a file is not counted.
    bool Open(const std::vector<std::string>& paths, std::string& error);
    void Close();

    /// Sectors in all files together.
    uint32_t GetSectorCount() const { return m_sectorCount; }

    /// Reads `count` sectors from `first` into `out` (count × kSectorSize bytes). False when a
    /// sector lies beyond the files or a file cannot be read; `out` then holds what came before.
    bool Read(uint32_t first, uint32_t count, uint8_t* out);

private:
    struct Part {
        std::FILE* file = nullptr;
        uint32_t firstSector = 0;
        uint32_t sectors = 0;
    };
    std::vector<Part> m_parts;
    uint32_t m_sectorCount = 0;
};

/// The VOB files of the title set whose IFO file is `ifoPath`: VTS_nn_1.VOB, VTS_nn_2.VOB, ... as
/// long as the next one exists (at most 255), each in the letter case the folder holds.
std::vector<std::string> TitleVobFiles(const std::string& ifoPath);

}  // namespace kestrel
