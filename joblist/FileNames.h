#pragma once

#include <string>

// Splitting of file paths for the job list. Paths are UTF-8 with "/" between folders; every
// function works on the text alone and never touches the file system.

/// The path up to, not including, its last "."; the whole path when it has no ".".
std::string GetFilePathNoExt(const std::string& path);

/// The file name (after the last "/") without its extension. The text from the name's last "."
/// on counts as an extension only when at most four characters follow the dot, so "clip.mpeg"
/// gives "clip" but "clip.backup" stays whole.
std::string GetFileNameNoExt(const std::string& path);

/// The part after the last "/"; the whole path when it has none.
std::string GetFileName(const std::string& path);

/// The text after the last "."; the whole argument when it has no "."; empty when the last "."
/// is the first character.
std::string GetFileExt(const std::string& path);

/// The name a job shows and its output is named after: the file name without its extension;
/// for a DVD title set's file ".../<disc>/VIDEO_TS/VTS_nn_0.IFO", any letter case) the disc's
/// folder, with "VTS_nn" after it for title sets other than the first ("<disc> VTS_02").
std::string JobTitleOf(const std::string& path);
