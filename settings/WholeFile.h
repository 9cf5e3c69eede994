#pragma once

#include <string>

/// Writes `text` as the whole new content of the file at `path`: into a file of its own beside
/// it, flushed to the disk, then renamed over it, so that the name never points at a half-written
/// file and no other file is ever written over. The new file gets the usual permissions (0666
/// less the umask). False, with nothing changed, when any step fails.
bool WriteWholeFile(const std::string& path, const std::string& text);

/// Writes all of `text` to the open descriptor `fd`; false on a write error.
bool WriteAllTo(int fd, const std::string& text);
