#pragma once

#include <string>

// The destination folder of all conversions, kept as "Preferences"/"OutputDir". Window-free so
// that the rules can be checked without a display.

/// The folder used when none is stored: the desktop's Videos folder (XdgUserDir("VIDEOS")), or the
/// home folder + "/Movies" where the desktop names none, + "/" + the application name.
std::string DefaultOutputDir();

/// The stored folder, or DefaultOutputDir() when none is stored.
std::string LoadOutputDir();

/// Stores `folder` as the output folder; a failed write is ignored.
void StoreOutputDir(const std::string& folder);

/// Creates `folder` with every missing parent (permissions 0775 before the umask). True when
/// the folder exists afterwards; false for an empty path or when a part of it cannot be made
/// (a file in the way, no permission).
bool CreateOutputDir(const std::string& folder);
