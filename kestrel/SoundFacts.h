#pragma once

#include "kestrel/TitleSetInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

/// The bit rate in bits per second that the frame header at the start of `data` states for a
/// sound track of `format` (AC-3, DTS or MPEG audio; the header may begin anywhere in the first
/// bytes, after a partial frame); 0 when no such header is found or it states no fixed rate.
int StatedBitRate(AudioFormat format, const uint8_t* data, size_t size);

/// Fills each sound track's `bitRate` from the first frame header of that track in the first
/// sectors of the title set's VOB files (`vobFiles`, in their numbering order); an LPCM track's
/// rate follows from its sample rate, channels and bits. A track whose header is not found
/// there keeps 0.
void ReadStatedBitRates(const std::vector<std::string>& vobFiles, std::vector<AudioStream>& tracks);

}  // namespace kestrel
