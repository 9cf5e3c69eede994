#pragma once

#include "kestrel/SectorFacts.h"
#include "kestrel/SectorReader.h"
#include "kestrel/TitleSetInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

/// The bytes of one program chain: its cells' sectors one after another, in the chain's order,
/// read from the title's VOB files. What the demuxer reads through.
class CellStream {
public:
    CellStream(SectorReader& reader, const ProgramChain& chain);

    /// Copies up to `size` bytes from the current place; the count copied, 0 at the end of the
    /// chain, -1 when a sector cannot be read (`GetError` says which).
    int Read(uint8_t* buffer, int size);

    /// Moves to the start of `sector` of cell `cellIndex`; false when there is no such place.
    bool SeekToSector(size_t cellIndex, uint32_t sector);

    /// Moves to byte `offset` from the start of the chain; false beyond the chain's end.
    bool SeekToByte(int64_t offset);

    /// Where `sector` (the title's numbering) lies in the chain, in bytes from its start; -1 when
    /// no cell of the chain holds it.
    int64_t ByteOffsetOfSector(uint32_t sector) const;

    /// Bytes in the whole chain.
    int64_t GetSize() const;

    /// Seconds from the start of the chain of a presentation time `pts` (seconds) met in the
    /// packet at byte `position`: the navigation pack of its VOBU places it in its cell. False
    /// when no navigation pack has been read at or before `position`.
    bool ChainSeconds(int64_t position, double pts, double& seconds) const;

    bool HasNavPoints() const { return !m_navPoints.empty(); }

    /// The start of the VOBU that holds byte `offset` (else of the next one, when the cell does
    /// not begin with one): its byte offset, and in `seconds` where it plays in the chain. -1
    /// when there is none near.
    int64_t VobuStartNear(int64_t offset, double& seconds);

    const std::string& GetError() const { return m_error; }

private:
    bool Fill();
    /// Notes the navigation packs among the `count` sectors just read into `sectors`, and stops
    /// the data before a scrambled one.
    void Examine(const uint8_t* sectors, uint32_t count, int64_t firstOffset);
    size_t CellAt(int64_t offset) const;
    bool NavPointAt(int64_t offset, NavPoint& point);

    SectorReader& m_reader;
    const ProgramChain& m_chain;
    size_t m_cell = 0;
    uint32_t m_sector = 0;  // next sector to read, relative to the cell's first
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
    std::string m_error;
    std::string m_pendingError;               // said once the sectors before it are read
    std::vector<int64_t> m_cellOffsets;       // bytes before each cell
    std::vector<double> m_cellStarts;         // seconds before each cell
    std::map<int64_t, NavPoint> m_navPoints;  // by byte offset in the chain
};

}  // namespace kestrel
