#pragma once

#include <string>

/// Where the application runs from: the folder that holds the bundle "<name>.app", and the
/// bundle's name without ".app".
struct BundleLocation {
    std::string folder;
    std::string appName;
    bool inBundle = false;  ///< false when the executable does not sit in <name>.app/Contents/MacOS
};

/// Works out the bundle from an executable path ".../<name>.app/Contents/MacOS/<exe>". Outside
/// a bundle the folder is the executable's own and the name its file name.
BundleLocation LocateBundle(const std::string& executablePath);

/// The running executable's own path, with symbolic links resolved.
std::string CurrentExecutablePath();
