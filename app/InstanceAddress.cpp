#include "app/InstanceAddress.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace {

/// A lock file younger than this may be in the middle of being made by a starting instance.
constexpr std::time_t kLockCreationSeconds = 2;

/// 64-bit FNV-1a of the bytes, as 16 hexadecimal digits.
std::string PathKey(const std::string& path) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : path) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

/// The folder made private to the user when missing; true when it is private afterwards.
bool MakePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateFolder(folder);
}

}  // namespace

bool IsPrivateFolder(const std::string& folder) {
    struct stat info {};
    return !folder.empty() && ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

InstanceAddress LocateInstance(const std::string& settingsFolder, const std::string& appName,
                               const std::string& runtimeFolder) {
    std::error_code error;
    std::filesystem::path settings = std::filesystem::weakly_canonical(settingsFolder, error);
    if (error || settings.empty()) settings = std::filesystem::path(settingsFolder).lexically_normal();
    std::string key = settings.string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();

    InstanceAddress address;
    const std::string name = appName + "-" + PathKey(key);
    address.lockName = name + ".lock";
    const std::string socketName = "/" + name + ".socket";
    const auto fits = [&socketName](const std::string& folder) {
        return folder.size() + socketName.size() < sizeof(sockaddr_un::sun_path);
    };

    std::string temporary = std::filesystem::temp_directory_path(error).string();
    if (error || temporary.empty()) temporary = "/tmp";
    const std::string candidates[] = {
        runtimeFolder,
        settingsFolder.empty() ? std::string() : settingsFolder + "/.instance",
        temporary + "/" + appName + "-" + std::to_string(::geteuid()),
    };
    for (size_t index = 0; index < std::size(candidates); ++index) {
        const std::string& folder = candidates[index];
        if (folder.empty() || folder[0] != '/' || !fits(folder)) continue;
        if (index == 0 ? !IsPrivateFolder(folder) : !MakePrivateFolder(folder)) continue;
        address.folder = folder;
        address.socketPath = folder + socketName;
        break;
    }
    return address;
}

bool RemoveStaleLock(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // An open file description's probe sees the holder's lock even where the holder is this
    // process; a per-process probe would not.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_pid = 0;
    const bool stale = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                       std::time(nullptr) - info.st_mtime >= kLockCreationSeconds &&
                       ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
    // Only the file that was examined goes: not one a new instance has made in its place since.
    struct stat now {};
    const bool removed = stale && ::stat(lockPath.c_str(), &now) == 0 && now.st_ino == info.st_ino &&
                         now.st_dev == info.st_dev && ::unlink(lockPath.c_str()) == 0;
    // Closing drops every lock this process holds on the file: this is for a process that holds
    // none (it runs before the lock is taken).
    ::close(fd);
    return removed;
}
