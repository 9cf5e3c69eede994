#pragma once

#include <string>
#include <vector>

namespace vemto {

/// Exit codes of the converter: 0 only when the whole output was written and closed.
enum ExitCode {
    kExitSuccess = 0,
    kExitFailed = 1,       ///< the conversion failed (input, encoder, output)
    kExitBadCommand = 2,   ///< the command line cannot be used
    kExitInterrupted = 3,  ///< stopped by SIGINT or SIGTERM, or the application that started it ended
};

/// Runs one conversion for the arguments (without the program name) and returns the exit code.
int RunConversion(const std::vector<std::string>& arguments);

}  // namespace vemto
