/*
 * Reads and writes the application's own files whole. A write goes to a mkostemp file beside the
 * target, is synced, and is then renamed over the target. A read passes through OpenChecked, which
 * opens without blocking and sorts the file into usable, missing or refused. CheckFileToRead stops
 * there, while ReadWholeFile goes on to read under the same limit. Refusals are reported on
 * standard error once per path and reason, and the KeepAs functions set a damaged file aside as
 * <path>.damaged.
 */
#include "settings/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Loops because write may take only part of the text. An interrupted call is retried, and a zero
// count fails so the loop cannot spin.
bool WriteAllTo(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    // mkostemp replaces the six X's in place, so `temporary` then holds the real name that rename
    // and remove use.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) return false;
    // The umask can only be read by setting it, so it is set to 0 and put straight back. With
    // umask 022 the file gets 0644, whereas mkostemp alone creates it 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const bool complete = WriteAllTo(fd, text) && ::fsync(fd) == 0;
    // close is checked as well, since a write error may first show there. On any failure the
    // temporary file is removed and the target is left as it was.
    if (::close(fd) != 0 || !complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

namespace {

/// Says once per file and reason that the file is skipped: a skin description, for one, is
/// read for each of its values.
void ReportRefused(const std::string& path, const std::string& reason) {
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> reported;  // guarded by `lock`
    {
        std::lock_guard<std::mutex> guard(lock);
        // emplace returns false for a path and reason pair already seen, so each pair is printed
        // at most once.
        if (!reported.emplace(path, reason).second) return;
    }
    std::cerr << "skipped \"" << path << "\": " << reason << "; its defaults are used" << std::endl;
}

std::string LimitText(std::uint64_t limit) {
    // Example: 4u << 20 divides by 1 MiB and reads "4 MB"; 5000 reads "5000 bytes".
    return limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MB" : std::to_string(limit) + " bytes";
}

/// Opens `path` for reading without waiting for a writer or a device, and checks what it is;
/// -1 unless usable.
int OpenChecked(const std::string& path, std::uint64_t limit, FileCheck& check) {
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A missing file, or a path through something that is not a folder, is the quiet
        // first-start case; every other open error is reported.
        check = error == ENOENT || error == ENOTDIR ? FileCheck::missing : FileCheck::refused;
        if (check == FileCheck::refused) ReportRefused(path, std::strerror(error));
        return -1;
    }
    struct stat info {};
    std::string reason;
    // fstat on the open descriptor checks the very file that was opened, not whatever the name
    // points at later.
    if (::fstat(fd, &info) != 0)
        reason = std::strerror(errno);
    else if (S_ISFIFO(info.st_mode))
        reason = "it is a FIFO, not a regular file";
    else if (S_ISDIR(info.st_mode))
        reason = "it is a folder, not a regular file";
    else if (!S_ISREG(info.st_mode))
        reason = "it is a device or special file, not a regular file";
    else if (static_cast<std::uint64_t>(info.st_size) > limit)
        reason = "it is larger than " + LimitText(limit);
    if (!reason.empty()) {
        ::close(fd);
        ReportRefused(path, reason);
        check = FileCheck::refused;
        return -1;
    }
    check = FileCheck::usable;
    return fd;
}

}  // namespace

FileCheck CheckFileToRead(const std::string& path, std::uint64_t limit) {
    FileCheck check = FileCheck::missing;
    const int fd = OpenChecked(path, limit, check);
    if (fd >= 0) ::close(fd);
    return check;
}

FileCheck ReadWholeFile(const std::string& path, std::uint64_t limit, std::string& text) {
    text.clear();
    FileCheck check = FileCheck::missing;
    const int fd = OpenChecked(path, limit, check);
    if (fd < 0) return check;
    // One byte past the limit tells a file that grew beyond it.
    char buffer[65536];
    int readError = 0;
    // The limit is checked again while reading, because fstat saw only the size at open time;
    // reading stops once the text passes it.
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            readError = errno;
            break;
        }
        if (count == 0) break;
        text.append(buffer, static_cast<size_t>(count));
        if (text.size() > limit) break;
    }
    ::close(fd);
    // A partial read is dropped whole: the caller gets an empty text with refused, never a
    // truncated one.
    if (readError != 0 || text.size() > limit) {
        ReportRefused(path,
                      readError != 0 ? std::string(std::strerror(readError)) : "it is larger than " + LimitText(limit));
        text.clear();
        return FileCheck::refused;
    }
    return FileCheck::usable;
}

bool KeepAsDamaged(const std::string& path) {
    // A folder is left where it is: it is no damaged file but something else by that name.
    struct stat info {};
    // lstat, so a symbolic link is renamed itself rather than followed; a missing path gives
    // false.
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    const std::string kept = path + ".damaged";
    if (std::rename(path.c_str(), kept.c_str()) != 0) return false;
    std::cerr << "kept \"" << path << "\" as \"" << kept << "\"" << std::endl;
    return true;
}

bool KeepCopyAsDamaged(const std::string& path, const std::string& text) {
    const std::string kept = path + ".damaged";
    // Goes through WriteWholeFile, so an earlier copy is replaced only once the new one is
    // complete.
    if (!WriteWholeFile(kept, text)) return false;
    std::cerr << "kept what \"" << path << "\" held as \"" << kept << "\"" << std::endl;
    return true;
}
