#pragma once

#include <string>

// The folder where the player saves snapshots, kept as "Preferences"/"SnapPath". Window-free so
// that the rules can be checked without a display.

/// The folder used when none is stored: the desktop's Pictures folder (XdgUserDir("PICTURES")), or
/// the home folder + "/Pictures" where the desktop names none, + "/" + the application name.
std::string DefaultSnapPath();

/// The stored folder, or DefaultSnapPath() when none is stored. The folder is created with every
/// missing parent when nothing of that name exists; a failure is not reported.
std::string LoadSnapPath();

/// Stores `folder` as the snapshot folder; a failed write is ignored.
void StoreSnapPath(const std::string& folder);

/// Whether a folder the user chose may take snapshots: it is a folder this process can write
/// into, and it is not "/Network" itself.
bool IsSnapFolderAccepted(const std::string& folder);
