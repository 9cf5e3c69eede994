#pragma once

#include "base/AsciiCase.h"
#include "base/Trim.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

extern "C" {
#include <libavutil/rational.h>
}

// How the converter reads option values. Values come from profiles written for an older
// converter: "Auto" (any case) or nothing means "not set", a number may be followed by a
// description ("2 (Stereo)"), bit rates are in kbit/s and sizes may be names.
namespace vemto {

/// True for an empty value or "Auto" in any letter case (blanks around it ignored).
bool IsAuto(const std::string& value);

/// The decimal number at the start of the value ("2 (Stereo)" gives 2); none without one.
std::optional<double> LeadingNumber(const std::string& value);

/// The whole number at the start of the value; none without one or when it does not fit.
std::optional<int64_t> LeadingInteger(const std::string& value);

/// A bit rate given in kbit/s, in bit/s; "k" and "M" suffixes are understood, a value of
/// 100000 or more is taken as bit/s already. None for "Auto", no number, or a rate below
/// 1 bit/s or above 10 Gbit/s.
std::optional<int64_t> BitRate(const std::string& value);

/// A frame size: WxH, "WxH (name)" or one of the classic names (ntsc, pal, qcif, cif, hd720,
/// ...). None for "Auto" or text that is no size.
bool ParseSize(const std::string& value, int& width, int& height);

/// A frame rate; the rounded NTSC rates (23.98, 29.97, 59.94 and their longer forms) are read
/// as the exact 1000/1001 fractions, and "ntsc"/"pal"/"film" are understood.
std::optional<AVRational> FrameRate(const std::string& value);

/// A time as seconds: "[-]S[.frac]" or "[-]HH:MM:SS[.frac]" or "MM:SS". None for text that is
/// no time; "Full" and "Auto" also give none.
std::optional<double> TimeSeconds(const std::string& value);

/// A display aspect ratio: "16:9", "4/3" or a decimal number, from 1:100 to 100:1.
std::optional<AVRational> AspectRatio(const std::string& value);

/// A colour as six hexadecimal digits RRGGBB (an optional "#" or "0x" in front); none otherwise.
std::optional<uint32_t> Colour(const std::string& value);

/// True for "1", "true", "yes", "on" (any case).
bool IsTrue(const std::string& value);

}  // namespace vemto
