/*
 * Presents one program chain's cells as a single byte stream over a SectorReader. The constructor
 * records each cell's byte offset and start seconds, and CellAt searches those offsets to map a
 * chain offset back to its cell. Read drains a buffer that Fill refills with up to 64 sectors at a
 * time, moving on cell by cell. Each batch goes through Examine, which records navigation packs by
 * chain offset and cuts the batch short before a scrambled sector. Seeks drop the buffer and clear
 * errors, and ChainSeconds and VobuStartNear use the recorded navigation packs, or ones read on
 * demand, to turn byte positions into chain seconds.
 */
#include "kestrel/CellStream.h"

#include <algorithm>
#include <cstring>

namespace kestrel {

namespace {

/// Sectors read at a time: enough to keep the files streaming, little to hold.
constexpr uint32_t kSectorsPerRead = 64;

uint32_t CellSectors(const Cell& cell) {
    // The range is inclusive, and a cell whose last sector comes before its first counts as empty:
    // first 100 and last 163 give 64 sectors.
    return cell.lastSector >= cell.firstSector ? cell.lastSector - cell.firstSector + 1 : 0;
}

/// A VOBU lasts about half a second; one per cell reading of this many sectors is plenty.
constexpr uint32_t kNavSearchLimit = 4096;

}  // namespace

CellStream::CellStream(SectorReader& reader, const ProgramChain& chain) : m_reader(reader), m_chain(chain) {
    int64_t offset = 0;
    double seconds = 0;
    for (const Cell& cell : chain.cells) {
        // The values are running totals, so cells of 10 and 20 sectors get offsets 0 and 20480.
        m_cellOffsets.push_back(offset);
        m_cellStarts.push_back(seconds);
        offset += int64_t{CellSectors(cell)} * kSectorSize;
        seconds += cell.seconds;
    }
}

size_t CellStream::CellAt(int64_t offset) const {
    // The cell just before the first offset greater than `offset` holds it. With offsets 0 and
    // 20480, offset 20480 maps to cell 1. Empty cells share their offset with the next cell, and
    // the later of them is picked. Negative offsets map to cell 0.
    const auto after = std::upper_bound(m_cellOffsets.begin(), m_cellOffsets.end(), offset);
    return after == m_cellOffsets.begin() ? 0 : size_t(after - m_cellOffsets.begin() - 1);
}

void CellStream::Examine(const uint8_t* sectors, uint32_t count, int64_t firstOffset) {
    for (uint32_t index = 0; index < count; ++index) {
        const uint8_t* sector = sectors + size_t{index} * kSectorSize;
        const int64_t offset = firstOffset + int64_t{index} * kSectorSize;
        if (IsScrambled(sector)) {
            // The error names the title's sector number: the cell's first sector plus the whole
            // sectors into that cell.
            m_pendingError = "sector " +
                             std::to_string(m_chain.cells[CellAt(offset)].firstSector +
                                            (offset - m_cellOffsets[CellAt(offset)]) / kSectorSize) +
                             " of the title is scrambled: the disc is encrypted, and only unencrypted title sets "
                             "can be read";
            // Only the sectors before the scrambled one stay readable. The error waits in
            // m_pendingError and is reported by the next Fill, after those bytes have been copied
            // out.
            m_buffer.resize(size_t{index} * kSectorSize);
            return;
        }
        NavPoint point;
        if (ReadNavPoint(sector, point)) m_navPoints[offset] = point;
    }
}

bool CellStream::Fill() {
    if (!m_pendingError.empty()) {
        m_error = m_pendingError;
        m_buffer.clear();
        return false;
    }
    // Skips finished cells, and empty ones, resetting the sector to the start of each new cell.
    while (m_cell < m_chain.cells.size() && m_sector >= CellSectors(m_chain.cells[m_cell])) {
        ++m_cell;
        m_sector = 0;
    }
    // The end of the chain returns false with no error, so Read reports end of data rather than
    // failure.
    if (m_cell >= m_chain.cells.size()) return false;
    const Cell& cell = m_chain.cells[m_cell];
    // Never reads past the cell: for a 100-sector cell at sector 64, 36 sectors are read.
    const uint32_t count = std::min(kSectorsPerRead, CellSectors(cell) - m_sector);
    m_buffer.resize(size_t{count} * kSectorSize);
    m_used = 0;
    if (!m_reader.Read(cell.firstSector + m_sector, count, m_buffer.data())) {
        m_buffer.clear();
        m_error = "sector " + std::to_string(cell.firstSector + m_sector) + " of the title cannot be read";
        return false;
    }
    Examine(m_buffer.data(), count, m_cellOffsets[m_cell] + int64_t{m_sector} * kSectorSize);
    // Advances even when Examine truncated the batch, because the pending error stops further
    // reads until a seek resets the position.
    m_sector += count;
    // When the very first sector was scrambled, nothing is left to hand out, so this call goes
    // straight to the pending-error branch.
    if (m_buffer.empty()) return Fill();  // the first sector was scrambled
    return true;
}

int CellStream::Read(uint8_t* buffer, int size) {
    // An error sticks: every call fails until a seek clears it.
    if (!m_error.empty()) return -1;
    int copied = 0;
    while (copied < size) {
        if (m_used >= m_buffer.size() && !Fill()) break;
        const size_t here = std::min(m_buffer.size() - m_used, static_cast<size_t>(size - copied));
        std::memcpy(buffer + copied, m_buffer.data() + m_used, here);
        m_used += here;
        copied += static_cast<int>(here);
    }
    // Bytes copied before a failure are still returned; the -1 comes on the next call.
    if (copied == 0 && !m_error.empty()) return -1;
    return copied;
}

bool CellStream::SeekToSector(size_t cellIndex, uint32_t sector) {
    if (cellIndex >= m_chain.cells.size() || sector >= CellSectors(m_chain.cells[cellIndex])) return false;
    m_cell = cellIndex;
    m_sector = sector;
    // An empty buffer makes the next Read call Fill at the new place.
    m_buffer.clear();
    m_used = 0;
    m_error.clear();
    m_pendingError.clear();
    return true;
}

bool CellStream::SeekToByte(int64_t offset) {
    if (offset < 0) return false;
    // An offset of 5000 bytes gives chain sector 2, and 904 bytes are then skipped inside it.
    int64_t sector = offset / kSectorSize;
    for (size_t index = 0; index < m_chain.cells.size(); ++index) {
        const int64_t sectors = CellSectors(m_chain.cells[index]);
        if (sector < sectors) {
            if (!SeekToSector(index, static_cast<uint32_t>(sector))) return false;
            // The bytes before the offset within its sector are read and dropped.
            if (!Fill()) return false;
            // Fill has just reset m_used to 0, so this must come after it.
            m_used = static_cast<size_t>(offset % kSectorSize);
            return true;
        }
        // Makes `sector` relative to the next cell.
        sector -= sectors;
    }
    return false;
}

int64_t CellStream::ByteOffsetOfSector(uint32_t sector) const {
    int64_t before = 0;
    for (const Cell& cell : m_chain.cells) {
        // Uses the title's sector numbering; the first cell covering the sector wins.
        if (sector >= cell.firstSector && sector <= cell.lastSector)
            return (before + (sector - cell.firstSector)) * kSectorSize;
        before += CellSectors(cell);
    }
    return -1;
}

int64_t CellStream::GetSize() const {
    int64_t sectors = 0;
    for (const Cell& cell : m_chain.cells) sectors += CellSectors(cell);
    return sectors * kSectorSize;
}

bool CellStream::ChainSeconds(int64_t position, double pts, double& seconds) const {
    auto after = m_navPoints.upper_bound(position);
    if (after == m_navPoints.begin()) return false;
    --after;
    const size_t cell = CellAt(after->first);
    // Cell start plus time elapsed at the VOBU, plus how far `pts` is past the VOBU's start time.
    // Cell start 60, elapsed 2.5, pts 10.4 and start 10.0 give 62.9.
    seconds = m_cellStarts[cell] + after->second.cellElapsed + (pts - after->second.startPts);
    return true;
}

bool CellStream::NavPointAt(int64_t at, NavPoint& point) {
    const auto known = m_navPoints.find(at);
    if (known != m_navPoints.end()) {
        point = known->second;
        return true;
    }
    std::vector<uint8_t> sector(kSectorSize);
    const size_t cell = CellAt(at);
    // Converts the chain offset into the title's sector number so that one sector can be read.
    const uint32_t number = m_chain.cells[cell].firstSector + uint32_t((at - m_cellOffsets[cell]) / kSectorSize);
    if (!m_reader.Read(number, 1, sector.data()) || !ReadNavPoint(sector.data(), point)) return false;
    // Cached, so later searches over the same sector need no reread.
    m_navPoints[at] = point;
    return true;
}

int64_t CellStream::VobuStartNear(int64_t offset, double& seconds) {
    // The VOBU the sector lies in (its start at or before it), else the next one.
    const int64_t sector = offset / kSectorSize * kSectorSize;
    // The backward search stops at the start of the cell, never going into the one before.
    const int64_t earliest = m_cellOffsets[CellAt(sector)];
    NavPoint point;
    for (int64_t at = sector; at >= earliest && sector - at < int64_t{kNavSearchLimit} * kSectorSize; at -= kSectorSize)
        if (NavPointAt(at, point)) {
            seconds = m_cellStarts[CellAt(at)] + point.cellElapsed;
            return at;
        }
    // The forward search may cross into later cells, but stops at the chain's end or after 4096
    // sectors.
    for (int64_t at = sector + kSectorSize; at < GetSize() && at - sector < int64_t{kNavSearchLimit} * kSectorSize;
         at += kSectorSize)
        if (NavPointAt(at, point)) {
            seconds = m_cellStarts[CellAt(at)] + point.cellElapsed;
            return at;
        }
    return -1;
}

}  // namespace kestrel
