#pragma once

#include <string>

// Where the running instance of one settings folder is found: the lock file whose holder is that
// instance and the local socket on which it takes the files of later launches. Both lie in a
// folder that only this user may enter, so that no other user's process can hand files over.

struct InstanceAddress {
    std::string folder;      // private to the user; empty when none could be found or made
    std::string lockName;    // file name of the lock inside `folder`
    std::string socketPath;  // full path of the socket inside `folder`
    std::string LockPath() const { return folder + "/" + lockName; }
};

/// The address for `settingsFolder` (two spellings of one folder give one address). The folder is
/// the first of these that is a folder of this user's with no rights for others and short enough
/// for a socket's path: `runtimeFolder` (the value of XDG_RUNTIME_DIR, used only when absolute;
/// never created), `settingsFolder` + "/.instance", then the system's temporary folder +
/// "/<appName>-<user id>" (both made when missing). The names are `<appName>-<key>.lock` and
/// `.socket`, the key being drawn from the settings folder's path.
InstanceAddress LocateInstance(const std::string& settingsFolder, const std::string& appName,
                               const std::string& runtimeFolder);

/// True when `folder` is a folder (not a link to one) owned by this user that gives its group
/// and others no rights.
bool IsPrivateFolder(const std::string& folder);

/// Removes the lock file at `lockPath` when it is left from an instance that has ended: no process
/// holds a lock on it and it is older than a moment (a lock file being made is locked at once).
/// The toolkit's own check only asks whether the process named in the file lives, which a
/// different process that was given the same number later would pass. True when it was removed.
/// Not for a process that holds the lock: closing the file it opens would release it.
bool RemoveStaleLock(const std::string& lockPath);
