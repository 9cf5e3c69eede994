#include "settings/SnapFolder.h"

#include "settings/AppPref.h"
#include "settings/SettingsFolder.h"
#include "settings/XdgUserDir.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

std::string DefaultSnapPath() {
    // The desktop's Pictures folder; the fallback is the folder of the same use on other systems.
    std::string folder = XdgUserDir("PICTURES");
    if (folder.empty()) folder = HomeFolder() + "/Pictures";
    return folder + "/" + g_pref.GetAppName();
}

std::string LoadSnapPath() {
    // GetString gives the default for a missing or empty value alike.
    const std::string folder = g_pref.GetString("SnapPath", "Preferences", DefaultSnapPath());
    std::error_code error;
    if (!folder.empty() && !fs::exists(folder, error)) {
        // Permissions 0777 less the user's umask, for the folder and every parent made.
        fs::create_directories(folder, error);
    }
    return folder;
}

void StoreSnapPath(const std::string& folder) { g_pref.PutString("SnapPath", folder, "Preferences"); }

bool IsSnapFolderAccepted(const std::string& folder) {
    // Asks the system rather than reading the owner's permission bit, so that group and other
    // rights, access lists, read-only mounts and the super-user are all judged as they apply.
    std::error_code error;
    return !folder.empty() && folder != "/Network" && fs::is_directory(folder, error) &&
           ::access(folder.c_str(), W_OK) == 0;
}
