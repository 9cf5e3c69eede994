#pragma once

#include <cstddef>
#include <mutex>
#include <string>

/// The text of the log window: the first lines a converter wrote on its error output since the
/// last Clear, each indented by two blanks. Lines are added from the converters' reader threads
/// and the main thread; the window copies the text out on the main thread.
///
/// Limits, in characters (UTF-8 characters, not bytes): while the text is longer than
/// MAX_TEXT_CHARACTERS no line is added; a line (with its "\n") that is empty or longer than
/// MAX_LINE_CHARACTERS is dropped. So the text never grows past about 1500 characters and
/// always shows the beginning of a run, where the reason for a failure usually stands.
class CLogBuffer {
public:
    static constexpr size_t MAX_TEXT_CHARACTERS = 999;
    static constexpr size_t MAX_LINE_CHARACTERS = 499;

    /// Appends two blanks and `line`, within the limits above; any thread.
    void AddLog(const std::string& line);
    /// Empties the text; any thread.
    void Clear();
    /// When the text changed since the last call, copies it to `text`, forgets the change and
    /// returns true; otherwise leaves `text` alone and returns false.
    bool TakeChanges(std::string& text);

    std::string GetText() const;
    bool IsChanged() const;

private:
    mutable std::mutex m_lock;  // guards every field below
    std::string m_text;
    size_t m_characters = 0;  // characters of m_text
    bool m_changed = false;
};
