#pragma once

#include <string>
#include <vector>

// The converter writes its output under a hidden name, ".<file name>.vemto-<process id>.part",
// and gives it its final name only when it is complete. A converter that was killed before
// that (or whose application was, on a system that did not end it) leaves that file behind; it
// is of no use to anyone, as the job is converted again from the start.

/// The process id a converter's hidden output names: ".<name>.vemto-<digits>.part" with a
/// name of at least one character; 0 for any other file name.
long ConverterOfHiddenOutput(const std::string& fileName);

/// Whether process `pid` is running the converter now. A process that is there but cannot be
/// told counts as one: its file is kept.
bool IsConverterRunning(long pid);

/// Removes from each folder the hidden outputs whose converter no longer runs: regular files of
/// exactly that form only, never a file a user named alike, a folder or a link. Returns how many
/// were removed.
int RemoveStaleConverterOutputs(const std::vector<std::string>& folders);
