#pragma once

#include "joblist/ZemFileInfo.h"

#include <string>

/// Reads the container facts (duration, overall bit rate) and one record per video, audio and
/// data stream of the media file at `path` (UTF-8) into `info`, which is emptied first and keeps
/// `path`. Returns 1 when the file could be opened as media, else 0 with every number 0 and
/// every array empty. A file whose duration is unknown still gives 1, with a zero duration.
///
/// Reads only the file's header and the first stretch libavformat needs to learn the streams
/// (and, for some containers, a little from the end to learn the duration); any path is safe to
/// hand over, including folders, pipes and files that are empty, damaged or not media at all.
/// It reads that one file and nothing else: a playlist or list of other files (HLS, ffconcat,
/// DASH, ...) gives 0 whatever its name, and a picture named like "img%03d.png" is that file.
/// Main thread; it shares nothing with the player, which opens its own contexts. The job list
/// runs it in the probe's helper program instead (CMediaProber).
int GetAVFileInfo(const std::string& path, _ZemFileInfo& info);
