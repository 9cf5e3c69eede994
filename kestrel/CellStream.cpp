#include "kestrel/CellStream.h"

#include <algorithm>
#include <cstring>

namespace kestrel {

namespace {

/// Sectors read at a time: enough to keep the files streaming, little to hold.
constexpr uint32_t kSectorsPerRead = 64;

uint32_t CellSectors(const Cell& cell) {
    return cell.lastSector >= cell.firstSector ? cell.lastSector - cell.firstSector + 1 : 0;
}

}  // namespace

bool CellStream::Fill() {
    while (m_cell < m_chain.cells.size() && m_sector >= CellSectors(m_chain.cells[m_cell])) {
        ++m_cell;
        m_sector = 0;
    }
    if (m_cell >= m_chain.cells.size()) return false;
    const Cell& cell = m_chain.cells[m_cell];
    const uint32_t count = std::min(kSectorsPerRead, CellSectors(cell) - m_sector);
    m_buffer.resize(size_t{count} * kSectorSize);
    m_used = 0;
    if (!m_reader.Read(cell.firstSector + m_sector, count, m_buffer.data())) {
        m_buffer.clear();
        m_error = "sector " + std::to_string(cell.firstSector + m_sector) + " of the title cannot be read";
        return false;
    }
    m_sector += count;
    return true;
}

int CellStream::Read(uint8_t* buffer, int size) {
    if (!m_error.empty()) return -1;
    int copied = 0;
    while (copied < size) {
        if (m_used >= m_buffer.size() && !Fill()) break;
        const size_t here = std::min(m_buffer.size() - m_used, static_cast<size_t>(size - copied));
        std::memcpy(buffer + copied, m_buffer.data() + m_used, here);
        m_used += here;
        copied += static_cast<int>(here);
    }
    if (copied == 0 && !m_error.empty()) return -1;
    return copied;
}

bool CellStream::SeekToSector(size_t cellIndex, uint32_t sector) {
    if (cellIndex >= m_chain.cells.size() || sector >= CellSectors(m_chain.cells[cellIndex])) return false;
    m_cell = cellIndex;
    m_sector = sector;
    m_buffer.clear();
    m_used = 0;
    m_error.clear();
    return true;
}

bool CellStream::SeekToByte(int64_t offset) {
    if (offset < 0) return false;
    int64_t sector = offset / kSectorSize;
    for (size_t index = 0; index < m_chain.cells.size(); ++index) {
        const int64_t sectors = CellSectors(m_chain.cells[index]);
        if (sector < sectors) {
            if (!SeekToSector(index, static_cast<uint32_t>(sector))) return false;
            // The bytes before the offset within its sector are read and dropped.
            if (!Fill()) return false;
            m_used = static_cast<size_t>(offset % kSectorSize);
            return true;
        }
        sector -= sectors;
    }
    return false;
}

int64_t CellStream::ByteOffsetOfSector(uint32_t sector) const {
    int64_t before = 0;
    for (const Cell& cell : m_chain.cells) {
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

}  // namespace kestrel
