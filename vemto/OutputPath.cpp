#include "vemto/OutputPath.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

}  // namespace vemto
