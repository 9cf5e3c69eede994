#pragma once

#include <string>

// The user's own folders as the desktop names them (Videos, Pictures, ...), read from
// `$XDG_CONFIG_HOME/user-dirs.dirs` (`~/.config/user-dirs.dirs` when that variable is unset, empty
// or relative), the file that `xdg-user-dirs-update` writes and `xdg-user-dir` reads.

/// The folder the file gives for `type` ("VIDEOS" for the line `XDG_VIDEOS_DIR="..."`), or an
/// empty string when it gives none. The value is quoted, either an absolute path or one that
/// starts with "$HOME/"; a backslash takes the next character as it is; of several lines for the
/// same folder the last counts. Other values are passed over, and a value that is the home folder
/// itself means the folder is not set (the desktop's way to switch a folder off).
std::string XdgUserDir(const std::string& type);
