/*
 * Presents a title's VOB files as one run of sectors numbered across them in the order given. Open
 * records where each file's sectors start and how many whole sectors it holds. Read finds the file
 * holding each requested sector and carries on into the following files when a read crosses a
 * file's end. TitleVobFiles supplies those paths from the IFO file's folder.
 */
#include "kestrel/SectorReader.h"

#include "base/AsciiCase.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace kestrel {

namespace fs = std::filesystem;

SectorReader::~SectorReader() { Close(); }

void SectorReader::Close() {
    // Close also zeroes the count, so the same reader can be opened again.
    for (Part& part : m_parts)
        if (part.file) std::fclose(part.file);
    m_parts.clear();
    m_sectorCount = 0;
}

bool SectorReader::Open(const std::vector<std::string>& paths, std::string& error) {
    Close();
    for (const std::string& path : paths) {
        std::error_code code;
        const uintmax_t size = fs::file_size(path, code);
        // A file cut short (a copy that stopped) counts its whole sectors: what lies beyond
        // them reads as missing, which ends the title there with an error.
        if (code || size / kSectorSize > UINT32_MAX - m_sectorCount) {
            error = code ? "cannot read " + path : path + " is larger than a title can be";
            Close();
            return false;
        }
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            error = "cannot open " + path;
            Close();
            return false;
        }
        const auto sectors = static_cast<uint32_t>(size / kSectorSize);
        m_parts.push_back({file, m_sectorCount, sectors});
        m_sectorCount += sectors;
    }
    return true;
}

bool SectorReader::Read(uint32_t first, uint32_t count, uint8_t* out) {
    while (count > 0) {
        const Part* part = nullptr;
        // For example, files of 100 and 50 sectors start at 0 and 100, so sector 120 is sector 20
        // of the second file.
        for (const Part& candidate : m_parts)
            if (first >= candidate.firstSector && first - candidate.firstSector < candidate.sectors) part = &candidate;
        if (!part) return false;
        const uint32_t offset = first - part->firstSector;
        // A read that crosses a file's end takes what this file holds and loops for the rest; a
        // sector beyond every file returns false with `out` partly filled.
        const uint32_t here = std::min(count, part->sectors - offset);
        if (std::fseek(part->file, static_cast<long>(offset) * kSectorSize, SEEK_SET) != 0 ||
            std::fread(out, kSectorSize, here, part->file) != here)
            return false;
        out += static_cast<size_t>(here) * kSectorSize;
        first += here;
        count -= here;
    }
    return true;
}

std::vector<std::string> TitleVobFiles(const std::string& ifoPath) {
    // "VTS_01_0.IFO" → "VTS_01_" + n + ".VOB", matched without regard to letter case, since discs
    // copied from other systems come in either.
    const fs::path ifo(ifoPath);
    const std::string name = ifo.filename().string();
    std::vector<std::string> files;
    if (name.size() < 6) return files;
    // For "VTS_01_0.IFO", dropping the last five characters leaves "VTS_01_"; the size check keeps
    // at least one character.
    const std::string base = AsciiUpper(name.substr(0, name.size() - 5));  // up to the "_" before "0.IFO"
    std::map<std::string, std::string> byUpperName;
    std::error_code code;
    const fs::path folder = ifo.has_parent_path() ? ifo.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
        byUpperName.emplace(AsciiUpper(it->path().filename().string()), it->path().string());
    for (int number = 1; number <= 255; ++number) {
        const auto found = byUpperName.find(base + std::to_string(number) + ".VOB");
        std::error_code typeCode;
        // The first missing or non-regular number ends the list, so files after a gap are not
        // used.
        if (found == byUpperName.end() || !fs::is_regular_file(found->second, typeCode)) break;
        files.push_back(found->second);
    }
    return files;
}

}  // namespace kestrel
