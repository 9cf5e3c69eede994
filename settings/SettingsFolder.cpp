#include "settings/SettingsFolder.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return std::string();
}

bool IsReadOnlyFolder(const std::string& folder) {
    struct stat info {};
    if (folder.empty() || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // Denied by the permissions, an access list or a read-only file system.
    if (::access(folder.c_str(), W_OK) != 0) return true;
    if (::geteuid() != 0) return false;
    const mode_t writeBit = info.st_uid == 0 ? S_IWUSR : info.st_gid == ::getegid() ? S_IWGRP : S_IWOTH;
    return (info.st_mode & writeBit) == 0;
}

std::string UserSettingsFolder(const std::string& appName) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Relative values are to be ignored, as if the variable were unset.
    const std::string base = configHome && configHome[0] == '/' ? configHome : HomeFolder() + "/.config";
    return base + "/" + appName;
}

std::string ChooseSettingsFolder(const std::string& resourcesFolder, const std::string& appName) {
    if (!IsReadOnlyFolder(resourcesFolder)) return resourcesFolder;
    const std::string folder = UserSettingsFolder(appName);
    std::error_code error;
    // Permissions 0777 less the user's umask, for the folder and every parent made.
    fs::create_directories(folder, error);
    return folder;
}
