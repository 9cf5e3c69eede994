#pragma once

#include "kestrel/SectorReader.h"
#include "kestrel/TitleSetInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

/// The bytes of one program chain: its cells' sectors one after another, in the chain's order,
/// read from the title's VOB files. What the demuxer reads through.
class CellStream {
public:
    CellStream(SectorReader& reader, const ProgramChain& chain) : m_reader(reader), m_chain(chain) {}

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
    const std::string& GetError() const { return m_error; }

private:
    bool Fill();

    SectorReader& m_reader;
    const ProgramChain& m_chain;
    size_t m_cell = 0;
    uint32_t m_sector = 0;  // next sector to read, relative to the cell's first
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
    std::string m_error;
};

}  // namespace kestrel
