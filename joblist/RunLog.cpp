#include "joblist/RunLog.h"

#include "settings/WholeFile.h"
#include "text/WxText.h"

#include <wx/log.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// The last `most` bytes of the file at `path`, starting at a line's beginning when the file
/// is longer; empty when it cannot be read.
std::string ReadTail(const std::string& path, size_t most) {
    // Without waiting: a FIFO in the file's place must not hold the caller up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string();
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t size = info.st_size;
        const off_t from = size > static_cast<off_t>(most) ? size - static_cast<off_t>(most) : 0;
        text.resize(static_cast<size_t>(size - from));
        size_t read = 0;
        while (read < text.size()) {
            const ssize_t count = ::pread(fd, &text[read], text.size() - read, from + static_cast<off_t>(read));
            if (count <= 0) break;
            read += static_cast<size_t>(count);
        }
        text.resize(read);
        if (from > 0) {
            // The byte before `from` may end a line; reading it tells whether text starts one.
            char before = '\n';
            if (::pread(fd, &before, 1, from - 1) != 1 || before != '\n') {
                const size_t lineEnd = text.find('\n');
                text.erase(0, lineEnd == std::string::npos ? text.size() : lineEnd + 1);
            }
        }
    }
    ::close(fd);
    return text;
}

}  // namespace

std::string CRunLog::Newest(const std::string& text, size_t bound) {
    if (text.size() <= bound) return text;
    size_t start = text.size() - bound / 2;
    if (text[start - 1] != '\n') {
        const size_t lineEnd = text.find('\n', start);
        start = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    }
    return text.substr(start);
}

bool CRunLog::AppendToFile(const std::string& path, const std::string& lines, size_t bound) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat info {};
    // Only a regular file takes the log: a FIFO would wait for a reader, a device swallow it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const bool written = WriteAllTo(fd, lines) && ::fstat(fd, &info) == 0;
    if (::close(fd) != 0 || !written) return false;
    if (static_cast<size_t>(info.st_size) <= bound) return true;

    // Trimmed through a whole new file, so that the log is never left half cut.
    const std::string kept = ReadTail(path, bound / 2);
    return WriteWholeFile(path, kept);
}

void CRunLog::Keep(const std::string& path) {
    m_path = path;
    std::error_code error;
    const fs::path file(path);
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
    // A FIFO, a device or a folder in the log's place is skipped and moved aside, so that the
    // log goes on in a file of its own. Only the newest part of a long log is read, so any
    // size will do.
    if (CheckFileToRead(path, UINT64_MAX) == FileCheck::refused) KeepAsDamaged(path);
    std::string earlier = ReadTail(path, MAX_BYTES);
    // A file cut off in the middle of a line (a crash while writing) goes on with a new line.
    if (!earlier.empty() && earlier.back() != '\n') {
        earlier += '\n';
        if (!AppendToFile(path, "\n", MAX_BYTES)) wxLogDebug("Run log: %s could not be written", ToWx(path));
    }
    m_text = earlier + m_text;
    ++m_changes;
}

void CRunLog::Append(const std::string& lines) {
    if (lines.empty()) return;
    m_text = Newest(m_text + lines, MAX_BYTES);
    ++m_changes;
    if (!m_path.empty() && !AppendToFile(m_path, lines, MAX_BYTES))
        wxLogDebug("Run log: %s could not be written", ToWx(m_path));
}
