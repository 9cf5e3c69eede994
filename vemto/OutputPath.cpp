#include "vemto/OutputPath.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vemto {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// Flushes a file's (or a folder's) data to the disk. Disks that cannot (EINVAL, EROFS) count
/// as done; a real write error does not.
int Sync(const std::string& path, bool folder) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (descriptor < 0) return errno;
    int result = fsync(descriptor) == 0 ? 0 : errno;
    if (result == EINVAL || result == EROFS) result = 0;
    close(descriptor);
    return result;
}

/// Renames without ever replacing `to`. Folders whose file system cannot do that in one step
/// get a second name (a hard link, which fails when `to` exists) and lose the first; only where
/// neither works is there a check just before a plain rename.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat status {};
    if (lstat(to.c_str(), &status) == 0) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

/// The final names the converters write in `folder` now: "<name>" of every hidden
/// ".<name>.vemto-<digits>.part" file (a name cut short to fit the folder stays cut short).
std::set<std::string> NamesBeingWritten(const std::string& folder) {
    std::set<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return names;
    static const std::string kMiddle = ".vemto-", kEnd = ".part";
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() < 1 + kMiddle.size() + kEnd.size() + 2 || name[0] != '.' ||
            name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
            continue;
        const size_t middle = name.rfind(kMiddle, name.size() - kEnd.size());
        if (middle == std::string::npos || middle < 2) continue;
        const size_t digits = middle + kMiddle.size();
        const size_t digitCount = name.size() - kEnd.size() - digits;
        if (digitCount == 0 || name.find_first_not_of("0123456789", digits) != name.size() - kEnd.size()) continue;
        names.insert(name.substr(1, middle - 1));
    }
    closedir(listing);
    return names;
}

}  // namespace

bool WritesOneLocalFile(const AVOutputFormat* format) {
    return format && !(format->flags & AVFMT_NOFILE) && std::strcmp(format->name, "rtp") != 0;
}

bool IsUrl(const std::string& name) {
    // A scheme: a letter, then letters, digits, '+', '-' or '.', then "://".
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    size_t index = 1;
    while (index < name.size() && (std::isalnum(static_cast<unsigned char>(name[index])) || name[index] == '+' ||
                                   name[index] == '-' || name[index] == '.'))
        ++index;
    return name.compare(index, 3, "://") == 0;
}

std::string OutputFileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TemporaryOutputPath(const std::string& finalPath, long processId) {
    const std::string folder = FolderOf(finalPath);
    std::string name = OutputFileName(finalPath);
    const std::string suffix = ".vemto-" + std::to_string(processId) + ".part";
    long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = 255;
    const size_t room = static_cast<size_t>(longest) > suffix.size() + 2 ? longest - suffix.size() - 1 : 1;
    if (name.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    const std::string prefix = finalPath.substr(0, finalPath.size() - OutputFileName(finalPath).size());
    return prefix + "." + name + suffix;
}

int CreateTemporaryFile(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            return 0;
        }
        if (errno != EEXIST || attempt > 0) return errno;
        if (unlink(path.c_str()) != 0) return errno;
    }
    return EEXIST;
}

int MoveIntoPlace(const std::string& from, const std::string& to, bool replace) {
    if (const int result = Sync(from, false)) return result;
    const int result = replace ? (rename(from.c_str(), to.c_str()) == 0 ? 0 : errno) : RenameNoReplace(from, to);
    // The rename itself reaches the disk with the folder.
    if (result == 0) Sync(FolderOf(to), true);
    return result;
}

int MoveBeside(const std::string& from, const std::string& taken, std::string& kept) {
    const std::string prefix = taken.substr(0, taken.size() - OutputFileName(taken).size());
    const std::string name = OutputFileName(taken);
    const size_t dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    const std::set<std::string> beingWritten = NamesBeingWritten(FolderOf(taken));
    // Bounded so that a folder full of such names ends with a failure, never a hang.
    for (int number = 1; number <= 10000; ++number) {
        const std::string candidate = stem + "-" + std::to_string(number) + extension;
        if (beingWritten.count(candidate)) continue;
        const int result = RenameNoReplace(from, prefix + candidate);
        if (result == EEXIST) continue;
        if (result != 0) return result;
        Sync(FolderOf(taken), true);
        kept = prefix + candidate;
        return 0;
    }
    return EEXIST;
}

}  // namespace vemto
