/*
 * Derives the bundle's folder and application name from an executable path, and finds that path
 * through the /proc/self/exe link.
 */
#include "settings/BundleLocation.h"

#include <filesystem>

namespace fs = std::filesystem;

BundleLocation LocateBundle(const std::string& executablePath) {
    BundleLocation location;
    const fs::path executable(executablePath);
    const fs::path macos = executable.parent_path();
    const fs::path contents = macos.parent_path();
    const fs::path bundle = contents.parent_path();
    const std::string bundleName = bundle.filename().string();
    const std::string suffix = ".app";
    // Example: /opt/x/Foo.app/Contents/MacOS/foo gives folder /opt/x, name Foo and inBundle;
    // /usr/bin/foo gives /usr/bin and foo. A bundle named just ".app" fails the size test.
    if (macos.filename() == "MacOS" && contents.filename() == "Contents" && bundleName.size() > suffix.size() &&
        bundleName.compare(bundleName.size() - suffix.size(), suffix.size(), suffix) == 0) {
        location.folder = bundle.parent_path().string();
        location.appName = bundleName.substr(0, bundleName.size() - suffix.size());
        location.inBundle = true;
    } else {
        location.folder = macos.string();
        location.appName = executable.filename().string();
    }
    return location;
}

std::string CurrentExecutablePath() {
    std::error_code error;
    // Empty when the link cannot be read.
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}
