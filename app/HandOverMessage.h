#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The message in which a later launch hands its files to the running instance: a tag that names
// the message and its version, then each file's absolute path followed by a zero byte. A path on
// this system holds any byte but zero, so every name arrives as it left, whatever its letters.

/// The message for `files` (none: the running window only comes to the front).
std::string EncodeHandOver(const std::vector<std::string>& files);

/// The files of a message, leaving out any name that is not an absolute path; false (and `files`
/// empty) when `size` bytes at `data` are not a message of this kind.
bool DecodeHandOver(const void* data, size_t size, std::vector<std::string>& files);
