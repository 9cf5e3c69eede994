#include "tests/support/BrokenTitleSet.h"

#include "tests/support/TestPaths.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace qmtest {

std::string MakeTitleSetWithImpossibleChainCount(const std::string& folder) {
    const std::string corpus = DvdCorpus();
    const std::string make = "'" + SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null";
    if (std::system(make.c_str()) != 0) return {};
    std::error_code error;
    fs::create_directories(folder, error);
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_1.VOB"}) {
        fs::copy_file(corpus + "/pal_43_ac3/VIDEO_TS/" + name, fs::path(folder) / name,
                      fs::copy_options::overwrite_existing, error);
        if (error) return {};
    }
    const std::string ifo = (fs::path(folder) / "VTS_01_0.IFO").string();
    std::fstream file(ifo, std::ios::in | std::ios::out | std::ios::binary);
    // The title set information's header holds, at byte 0xCC, the sector (big-endian, 2048
    // bytes each) of its table of program chains; the table starts with their count (16 bits,
    // big-endian).
    unsigned char sector[4] = {};
    if (!file.seekg(0xCC) || !file.read(reinterpret_cast<char*>(sector), 4)) return {};
    const uint32_t table = uint32_t{sector[0]} << 24 | uint32_t{sector[1]} << 16 | uint32_t{sector[2]} << 8 | sector[3];
    const char count[2] = {0, char(255)};
    if (table == 0 || !file.seekp(std::streamoff(table) * 2048) || !file.write(count, 2)) return {};
    return file.flush() ? ifo : std::string();
}

}  // namespace qmtest
