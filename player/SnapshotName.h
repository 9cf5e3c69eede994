#pragma once

#include <string>

/// The first free snapshot name in `folder` (which ends with "/"): `outputName` + "-Snap" + N +
/// ".bmp" with the smallest N from 0 upwards that no file has.
std::string FindSnapName(const std::string& folder, const std::string& outputName);

/// `folder` with a "/" after it unless it has one already.
std::string WithTrailingSlash(const std::string& folder);
