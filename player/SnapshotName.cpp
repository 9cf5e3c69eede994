/*
 * Picks snapshot paths by probing numbered names in order until one is free.
 */
#include "player/SnapshotName.h"

#include <sys/stat.h>

std::string FindSnapName(const std::string& folder, const std::string& outputName) {
    for (unsigned number = 0;; ++number) {
        const std::string name = folder + outputName + "-Snap" + std::to_string(number) + ".bmp";
        struct stat status {};
        // Any lstat failure returns the name; a dangling link still counts as taken.
        if (::lstat(name.c_str(), &status) != 0) return name;
    }
}

std::string WithTrailingSlash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}
