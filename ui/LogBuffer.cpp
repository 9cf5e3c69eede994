/*
 * Collects log lines under one mutex so that reader threads and the main thread can share the
 * buffer. TakeChanges lets the window copy the text only when something changed since its last
 * copy.
 */
#include "ui/LogBuffer.h"

namespace {

/// Characters of UTF-8 text: every byte that does not continue a character.
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

const std::string kIndent = "  ";

}  // namespace

void CLogBuffer::AddLog(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the length before this line is checked, so the last line added may carry the text past
    // MAX_TEXT_CHARACTERS.
    if (m_characters > MAX_TEXT_CHARACTERS) return;
    const size_t characters = CharacterCount(line);
    if (characters == 0 || characters > MAX_LINE_CHARACTERS) return;
    m_text += kIndent;
    m_text += line;
    // The count includes the two indent blanks.
    m_characters += kIndent.size() + characters;
    m_changed = true;
}

void CLogBuffer::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_text.clear();
    m_characters = 0;
    // Marked changed even when the text was already empty, so the window redraws.
    m_changed = true;
}

bool CLogBuffer::TakeChanges(std::string& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_changed) return false;
    text = m_text;
    m_changed = false;
    return true;
}

std::string CLogBuffer::GetText() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_text;
}

bool CLogBuffer::IsChanged() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_changed;
}
