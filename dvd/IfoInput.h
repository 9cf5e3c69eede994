#pragma once

#include "dvd/IfoFormat.h"

#include <string>

/// True for a path the "ifo" reader takes: its extension is "ifo" in any letter case.
bool IsIfoPath(const std::string& path);

/// True for a file the "ifo" reader reads rather than libavformat: named as `IsIfoPath` says
/// and holding a DVD information file (a title set's, or the disc's own, which the reader
/// refuses with a reason). Other content under such a name is left to libavformat, which may
/// know it.
bool IsDvdInformationFile(const std::string& path);

/// Parameters for reading a title whole and as authored, as the media probe and the converter
/// do: the first program chain, angle and sound track, sound at the title's own rate, pictures
/// at the title's own rate (25 or 30000/1001), no deinterlacing, the sound's level unchanged.
/// False with `error` set when the IFO file cannot be read.
bool AuthoredIfoParameters(const std::string& path, IfoParameters& parameters, std::string& error);

/// Points `parameters` at program chain `chain`, camera angle `angle` and sound track `track` of
/// the title set whose IFO file is `path`, each numbered from 1 (0 keeps the first). False with
/// `error` saying how many there are when the title set has fewer. Reads the title set through
/// the DVD library, which holds one title set at a time: not while a title is open.
bool ChooseIfoTitle(const std::string& path, int chain, int angle, int track, IfoParameters& parameters,
                    std::string& error);

/// Opens the title of the IFO file at `path` into a new format context (`*context`), to be read
/// with ifo_read_packet and closed with `CloseIfoTitle`. False with `error` set (and no context)
/// when it cannot.
bool OpenIfoTitle(const std::string& path, const IfoParameters& parameters, AVFormatContext** context,
                  std::string& error);

/// Closes a title opened by `OpenIfoTitle` and frees its context; null is allowed.
void CloseIfoTitle(AVFormatContext** context);
