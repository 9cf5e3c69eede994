// vemto: converts one media file as the application asks, speaking its progress protocol.
#include "vemto/Transcoder.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return vemto::RunConversion(arguments);
}
