#include "settings/OutputFolder.h"

#include "settings/AppPref.h"
#include "settings/SettingsFolder.h"
#include "settings/XdgUserDir.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string DefaultOutputDir() {
    // The desktop's Videos folder; the fallback is the folder of the same use on other systems.
    std::string folder = XdgUserDir("VIDEOS");
    if (folder.empty()) folder = HomeFolder() + "/Movies";
    return folder + "/" + g_pref.GetAppName();
}

std::string LoadOutputDir() {
    // GetString gives the default for a missing or empty value alike.
    return g_pref.GetString("OutputDir", "Preferences", DefaultOutputDir());
}

void StoreOutputDir(const std::string& folder) { g_pref.PutString("OutputDir", folder, "Preferences"); }

bool CreateOutputDir(const std::string& folder) {
    if (folder.empty()) return false;
    if (IsFolder(folder)) return true;
    // Every prefix that ends before a "/" is a parent to make first; repeated slashes give
    // prefixes that exist already.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string parent = folder.substr(0, slash);
        if (::mkdir(parent.c_str(), 0775) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(folder.c_str(), 0775) != 0 && errno != EEXIST) return false;
    return IsFolder(folder);
}
