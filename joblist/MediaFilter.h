#pragma once

#include <string>
#include <vector>

// Which files the job list takes by their names: the open dialog's filter and the test for
// dropped files and files named on the command line share one list of extensions.

/// The open dialog's filter text: every supported kind together first, then each kind, then
/// all files.
const char* GetOpenFilter();

/// The extensions of the supported kinds, in lower case, without the dot.
std::vector<std::string> GetSupportedExtensions();

/// Whether the file's extension (in any letter case) is one of the supported ones. A file inside
/// an application bundle (".app" in its path) never is.
bool IsSupportedMediaName(const std::string& path);
