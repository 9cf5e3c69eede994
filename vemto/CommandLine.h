#pragma once

#include <map>
#include <string>
#include <vector>

namespace vemto {

/// The converter's command line, read: options with their values (the last of a repeated option
/// wins; on/off options have an empty value), the input and the output.
struct CommandLine {
    std::map<std::string, std::string> options;
    std::string input;
    std::string output;
    /// An `-r` given before `-i`: the input's frame rate as well as the output's (an `-r` after
    /// `-i` sets the output's alone). Empty when none.
    std::string inputFrameRate;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    /// The option's value, or an empty text.
    std::string Get(const std::string& name) const;

    /// Reads the arguments (without the program name). The byte 0x0B inside a value stands for
    /// a double quote. False with a message for an unknown option, a missing value, a missing
    /// input or output, or more than one of either.
    static bool Parse(const std::vector<std::string>& arguments, CommandLine& result, std::string& error);
};

}  // namespace vemto
