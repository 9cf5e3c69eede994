#pragma once

#include <cstdint>
#include <string>

// What the option grid takes from the user: exactly the values the converter reads for the
// option, by the converter's own option registry (vemto/OptionRegistry.h). A typed value the
// converter would refuse is refused rather than stored, so that the grid never shows a value
// the conversion cannot use.

/// Whether the converter reads `value` for the option `name`. "Auto" and an empty value stand
/// for "not set" and pass wherever the converter accepts them; options the converter does not
/// check pass whatever they hold.
bool IsValidOptionValue(const std::string& name, const std::string& value);

/// The language string that says what the option takes ("Please give a frame size such as
/// 640x480."); 0 for an option whose values are not checked.
uint32_t GetOptionValueHintId(const std::string& name);

/// That string in the current language with the option's range and choices filled in (main
/// thread only); empty for an option whose values are not checked.
std::string GetOptionValueHint(const std::string& name);
