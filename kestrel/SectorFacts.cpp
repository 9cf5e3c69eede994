#include "kestrel/SectorFacts.h"

#include "kestrel/SectorReader.h"
#include "kestrel/TitleSetInfo.h"

namespace kestrel {

namespace {

constexpr uint8_t kSystemHeader = 0xBB, kPadding = 0xBE, kPrivateStream2 = 0xBF;

bool StartCodeAt(const uint8_t* sector, uint32_t at, uint8_t id) {
    return at + 4 <= kSectorSize && sector[at] == 0 && sector[at + 1] == 0 && sector[at + 2] == 1 &&
           sector[at + 3] == id;
}

/// Where the first packet after an MPEG-2 pack header begins; 0 when the sector does not begin
/// with one.
uint32_t AfterPackHeader(const uint8_t* sector) {
    if (!StartCodeAt(sector, 0, 0xBA) || (sector[4] & 0xC0) != 0x40) return 0;
    return 14 + (sector[13] & 0x07);
}

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

}  // namespace

bool ReadNavPoint(const uint8_t* sector, NavPoint& point) {
    // Pack header, system header, then the PCI packet and, at 0x400, the DSI packet: both of
    // private stream 2, told apart by their first byte.
    const uint32_t system = AfterPackHeader(sector);
    if (!system || !StartCodeAt(sector, system, kSystemHeader)) return false;
    const uint32_t pci = system + 6 + (uint32_t(sector[system + 4]) << 8 | sector[system + 5]);
    constexpr uint32_t dsi = 0x400;
    if (!StartCodeAt(sector, pci, kPrivateStream2) || pci + 7 + 0x10 > dsi || sector[pci + 6] != 0x00) return false;
    if (!StartCodeAt(sector, dsi, kPrivateStream2) || sector[dsi + 6] != 0x01) return false;
    const uint8_t* pciData = sector + pci + 7;
    const uint8_t* dsiData = sector + dsi + 7;
    point.startPts = BigEndian32(pciData + 0x0C) / 90000.0;
    const uint8_t* elapsed = dsiData + 0x1C;  // hours, minutes, seconds, frames
    point.cellElapsed = PlaybackSeconds(elapsed[0], elapsed[1], elapsed[2], elapsed[3]);
    return true;
}

bool IsScrambled(const uint8_t* sector) {
    uint32_t at = AfterPackHeader(sector);
    if (!at) return false;
    if (StartCodeAt(sector, at, kSystemHeader)) at += 6 + (uint32_t(sector[at + 4]) << 8 | sector[at + 5]);
    if (at + 7 > kSectorSize || sector[at] != 0 || sector[at + 1] != 0 || sector[at + 2] != 1) return false;
    const uint8_t id = sector[at + 3];
    if (id == kPadding || id == kPrivateStream2) return false;
    // MPEG-2 packet header flags: '10', then the two scrambling control bits.
    return (sector[at + 6] & 0xC0) == 0x80 && (sector[at + 6] & 0x30) != 0;
}

}  // namespace kestrel
