#pragma once

#include <cstdint>

namespace kestrel {

/// What a VOBU's navigation pack says about where its pictures belong in time.
struct NavPoint {
    double startPts = 0;     ///< the VOBU's first presentation time, seconds (90 kHz clock)
    double cellElapsed = 0;  ///< how far into its cell the VOBU begins, seconds
};

/// Reads the navigation pack a VOBU begins with (pack header, system header, PCI and DSI
/// packets); false when the sector is not one.
bool ReadNavPoint(const uint8_t* sector, NavPoint& point);

/// True when the sector's first packet is marked as scrambled: the disc is encrypted and the
/// sector's content is of no use without its keys.
bool IsScrambled(const uint8_t* sector);

}  // namespace kestrel
