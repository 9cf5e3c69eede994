#pragma once

#include <string>

namespace vemto {

/// How an option acts on the conversion.
enum class OptionUse {
    Special,        ///< read by name where the conversion is set up
    VideoEncoder,   ///< set on the video encoder as the named codec option
    VideoFlag,      ///< on/off: adds the named value to the video encoder's codec option
    DecoderOption,  ///< set on the decoders as the named codec option
    NoEffect,       ///< accepted; today's libraries have nothing it could change
};

/// One option the converter accepts.
struct OptionSpec {
    const char* name;  ///< without the dash
    bool takesValue;
    OptionUse use;
    const char* codecOption;  ///< VideoEncoder/DecoderOption: option name; VideoFlag: "option=+flag"
};

/// The option named `name`, or null for an unknown option.
const OptionSpec* FindOption(const std::string& name);

/// Every accepted option, ending with a row whose name is null.
const OptionSpec* AllOptions();

}  // namespace vemto
