#pragma once

#include <string>

// Where the application keeps what it writes for itself: `config.ini`, `preferences.ini` (the
// enabled profiles), `queue.ini` (the job list) and `run.log` (the log of the last runs). A
// bundle its user may write (one run from the build folder) keeps them in its Resources folder;
// an installed bundle, which its users cannot write, keeps them in the user's configuration
// folder under the application's name.

/// The user's home folder: HOME, else the password database's entry for the user; empty when
/// neither names one.
std::string HomeFolder();

/// True when `folder` exists and its user may not write into it. The super-user passes every
/// access check, so for it the folder's permission bits decide: a bundle installed read-only is
/// treated as installed for root as well. A missing folder is not read-only.
bool IsReadOnlyFolder(const std::string& folder);

/// `$XDG_CONFIG_HOME/<appName>`, or `<home>/.config/<appName>` when that variable is unset, empty
/// or not an absolute path. Nothing is created.
std::string UserSettingsFolder(const std::string& appName);

/// The folder for the application's own files: `resourcesFolder` unless it is read-only, else
/// UserSettingsFolder(), which is then created with any missing parent. When it cannot be
/// created it is returned all the same: writes there fail and the application runs on defaults.
std::string ChooseSettingsFolder(const std::string& resourcesFolder, const std::string& appName);
