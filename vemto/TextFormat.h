#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace vemto {

/// printf-style formatting into a string (messages and filter descriptions are short).
inline std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char* pattern, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

}  // namespace vemto
