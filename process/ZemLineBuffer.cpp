/*
 * Splits incoming bytes into lines for a handler, keeping an unfinished tail in m_line and
 * remembering a chunk that ended in "\r", so that a "\n" opening the next chunk is skipped.
 */
#include "process/ZemLineBuffer.h"

void ZemLineBuffer::Append(const char* data, size_t size, const LineHandler& handler) {
    size_t position = 0;
    // Example: "a\r" then "\nb" gives "a" once, with "b" kept; empty lines between breaks are
    // handed over too.
    if (m_afterCarriageReturn && size > 0) {
        if (data[0] == '\n') position = 1;
        m_afterCarriageReturn = false;
    }
    while (position < size) {
        const char* start = data + position;
        const size_t left = size - position;
        const char* end = start;
        while (end != start + left && *end != '\n' && *end != '\r') ++end;
        if (end == start + left) {
            m_line.append(start, left);
            return;
        }
        m_line.append(start, static_cast<size_t>(end - start));
        handler(m_line);
        m_line.clear();
        position = static_cast<size_t>(end - data) + 1;
        if (*end == '\r') {
            if (position == size)
                m_afterCarriageReturn = true;
            else if (data[position] == '\n')
                ++position;
        }
    }
}

void ZemLineBuffer::Finish(const LineHandler& handler) {
    if (!m_line.empty()) handler(m_line);
    m_line.clear();
    m_afterCarriageReturn = false;
}
