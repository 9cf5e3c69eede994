#pragma once

#include <cstddef>
#include <string>

/// The run log: the records of every job run (RunRecord's lines) in the order they happened,
/// this session's after those of earlier ones. Each record is also appended to a file in the
/// settings folder, so the log of the last runs is there at the next start.
///
/// Both the text and the file are bounded: once past MAX_BYTES they keep only their newest
/// whole lines, at most half the bound, so trimming happens seldom. A file that cannot be read
/// or written costs only the kept copy (a debug message says so); the log in memory goes on.
/// Main thread only.
class CRunLog {
public:
    static constexpr size_t MAX_BYTES = 512 * 1024;

    /// Reads the kept log at `path` (nothing when there is none) and appends every later record
    /// there. The folder is created when it is missing.
    void Keep(const std::string& path);
    /// Appends `lines` (each ending with "\n") to the text and to the kept file.
    void Append(const std::string& lines);

    const std::string& GetText() const { return m_text; }
    const std::string& GetPath() const { return m_path; }
    /// Counts the changes of the text, so that a viewer knows when to read it again.
    unsigned long GetChangeCount() const { return m_changes; }

    /// `text` when it holds at most `bound` bytes; otherwise its newest whole lines that fit in
    /// half of `bound` (a line longer than that is dropped with the older ones).
    static std::string Newest(const std::string& text, size_t bound);
    /// Appends `lines` to the file at `path` and trims it to its newest lines when it has grown
    /// past `bound`, through a temporary file renamed over it; false when it could not be done.
    static bool AppendToFile(const std::string& path, const std::string& lines, size_t bound);

private:
    std::string m_path;
    std::string m_text;
    unsigned long m_changes = 0;
};
