#pragma once

#include "joblist/ZemFileInfo.h"
#include "lang/ZemLanguage.h"

#include <functional>
#include <string>

/// Receives the file description one piece at a time, in order.
using FileInfoTextSink = std::function<void(const std::string& piece)>;

/// Describes `info` for the file information window: the folder and the file name, the
/// container's duration and bit rate, then every video, audio and data stream. Each piece goes
/// to `append` in a call of its own, line breaks included, because the window indents every
/// piece it receives; the caller clears the window before and shows the text after. Labels are
/// the texts of `language`. A bit rate that is not known (0 or less) reads as that language's
/// "unknown"; a video stream's is then left out.
void DescribeFileInfo(const _ZemFileInfo& info, const FileInfoTextSink& append,
                      const ZemLanguage& language = g_language);
