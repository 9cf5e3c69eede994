#pragma once

#include <cstdint>
#include <string>

/// What kind of value an option takes, for checking what the user types into the option grid.
/// The converter reads each kind by fixed rules; a typed value it would not read is refused
/// rather than stored, so that the grid never shows a value the conversion ignores.
enum class OptionValueKind {
    Any,          ///< free text or a value the grid does not check
    Time,         ///< seconds or HH:MM:SS[.frac]; also "Full" / "Auto" for "to the end"
    Size,         ///< WxH, "WxH (name)" or a classic size name; "Auto" keeps the source's
    BitRate,      ///< kbit/s, with an optional k or M
    FrameRate,    ///< a number, a fraction or ntsc/pal/film
    Aspect,       ///< 16:9, 4/3 or a decimal number
    Colour,       ///< six hexadecimal digits RRGGBB
    PictureBand,  ///< crop or pad width in pixels, 0 to 8192
    SampleRate,   ///< 1000 to 768000 Hz
    Whole,        ///< a whole number of zero or more
};

/// The kind of value the option named `name` (as the converter spells it) takes.
OptionValueKind GetOptionValueKind(const std::string& name);

/// Whether the converter reads `value` for the option `name`. "Auto" and an empty value stand
/// for "not set" and pass wherever the converter accepts them.
bool IsValidOptionValue(const std::string& name, const std::string& value);

/// The language string that says what the option takes ("Please give a frame size such as
/// 640x480."); 0 for an option whose values are not checked.
uint32_t GetOptionValueHintId(const std::string& name);
