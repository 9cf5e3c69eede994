/*
 * Splits the argument list into the input, the single output and a map of named options, checking
 * each name against the option registry and taking the next argument as its value unless the
 * option is a flag.
 */
#include "vemto/CommandLine.h"

#include "vemto/OptionRegistry.h"

#include <algorithm>

namespace vemto {

std::string CommandLine::Get(const std::string& name) const {
    const auto found = options.find(name);
    return found == options.end() ? std::string() : found->second;
}

bool CommandLine::Parse(const std::vector<std::string>& arguments, CommandLine& result, std::string& error) {
    // result is reset first, so nothing from an earlier parse survives, even when this one fails.
    result = CommandLine();
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // Anything not starting with '-' or only one character long, a lone "-" included, is taken
        // as the output file.
        if (argument.size() < 2 || argument[0] != '-') {
            if (!result.output.empty()) {
                error = "more than one output file given: \"" + result.output + "\" and \"" + argument + "\"";
                return false;
            }
            result.output = argument;
            continue;
        }
        const std::string name = argument.substr(1);
        const OptionInfo* option = FindOption(name);
        if (!option) {
            error = "unknown option -" + name;
            return false;
        }
        std::string value;
        if (option->kind != ValueKind::Flag) {
            if (index + 1 >= arguments.size()) {
                error = "option -" + name + " needs a value";
                return false;
            }
            // The next argument is taken as the value even when it starts with '-'.
            value = arguments[++index];
            std::replace(value.begin(), value.end(), '\x0B', '"');
        }
        // -i fills input and is kept out of options.
        if (name == "i") {
            if (!result.input.empty()) {
                error = "only one input file can be converted at a time";
                return false;
            }
            result.input = value;
            continue;
        }
        if (name == "r" && result.input.empty()) result.inputFrameRate = value;
        result.options[name] = value;
    }
    if (result.input.empty()) {
        error = "no input file given (-i)";
        return false;
    }
    if (result.output.empty()) {
        error = "no output file given";
        return false;
    }
    return true;
}

}  // namespace vemto
