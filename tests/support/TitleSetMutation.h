#pragma once

#include <cstdint>
#include <string>

namespace qmtest {

// Damage done on purpose to a copy of a DVD title set (a VIDEO_TS folder holding VTS_01_0.IFO and
// its VOB files), to try the readers on the discs users bring: scratched, cut, badly authored.
// Every change to VTS_01_0.IFO goes to VTS_01_0.BUP as well, so that the reader cannot step
// around it by falling back to the backup copy. Functions return false when the folder has no
// such place to change (no such chain or cell, a file too short).

/// Copies the title set folder `from` to `to` (emptied first).
void CopyTitleSet(const std::string& from, const std::string& to);

/// One change chosen by `seed` and applied to the title set in `folder`: random bytes over a
/// stretch of a VOB file, bits flipped across it, a VOBU's time, a chain's cell count, a cell's playing time or
/// sectors, a table's entry count, or bytes of the IFO file overwritten. The same seed makes the
/// same change to the same title set. Returns what was done, for a failing test's message.
std::string MutateTitleSet(const std::string& folder, uint32_t seed);

/// The changes MutateTitleSet chooses from, for a test that wants one of them.
/// `count` random bytes in VTS_01_1.VOB: one run from a place chosen by `seed`, or (with
/// `scattered`) single bytes at places spread over the file.
bool OverwriteVobBytes(const std::string& folder, uint32_t seed, int count, bool scattered);
/// The time into its cell that the navigation pack of VOBU `vobu` (0 = the first) of
/// VTS_01_1.VOB gives, at 25 frames per second.
bool SetVobuTime(const std::string& folder, int vobu, int hours, int minutes, int seconds);
/// The count of cells program chain `chain` (0 = the first) claims.
bool SetCellCount(const std::string& folder, int chain, int count);
/// The playing time of cell `cell` of program chain `chain`, at 25 frames per second.
bool SetCellTime(const std::string& folder, int chain, int cell, int hours, int minutes, int seconds);
/// The first and last sector of cell `cell` of program chain `chain`.
bool SetCellSectors(const std::string& folder, int chain, int cell, uint32_t first, uint32_t last);
/// Puts cell `cell` of program chain `chain` in a block of camera angles: `mode` 1 makes it the
/// block's first cell, 2 one within it, 3 its last; 0 takes it out of any block.
bool SetCellAngleBlock(const std::string& folder, int chain, int cell, int mode);

/// The IFO file's tables whose entry count can be set.
enum class IfoTable { Titles, ProgramChains, MenuLanguages, TimeMaps, CellAddresses, VobuAddresses };
/// The count of entries `table` claims (for the address tables, the bytes it claims to end at).
bool SetTableCount(const std::string& folder, IfoTable table, uint32_t count);

}  // namespace qmtest
