#include "text/Utils.h"

#include "base/TimeUnits.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

namespace Utils {

// clang-format off
const FrameSizeAbbreviation frame_abvs[FRAME_ABV_COUNT] = {
    {"ntsc", 720, 480, 30000, 1001},
    {"pal", 720, 576, 25, 1},
    {"qntsc", 352, 240, 30000, 1001},
    {"qpal", 352, 288, 25, 1},
    {"sntsc", 640, 480, 30000, 1001},
    {"spal", 768, 576, 25, 1},
    {"film", 352, 240, 24, 1},
    {"ntsc-film", 352, 240, 24000, 1001},
    {"sqcif", 128, 96, 0, 0},
    {"qcif", 176, 144, 0, 0},
    {"cif", 352, 288, 0, 0},
    {"4cif", 704, 576, 0, 0},
};
// clang-format on

namespace {

// The largest whole-second count that, in microseconds and with a full six-digit fraction added,
// still fits in a signed 64-bit value (and so may also be negated).
constexpr int64_t kMaxWholeSeconds = INT64_MAX / kMicrosecondsPerSecond - 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int64_t FloorDiv(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

std::string FormatHoursMinutesSeconds(int64_t seconds) {
    // Formatted from the magnitude, so even the most negative value has one sign, in front.
    const uint64_t magnitude = seconds < 0 ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%02llu:%02llu:%02llu", seconds < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 3600),
                  static_cast<unsigned long long>(magnitude % 3600 / 60),
                  static_cast<unsigned long long>(magnitude % 60));
    return buffer;
}

int64_t NowMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Microseconds of an optional "." and up to six digits at `text`; digits past the sixth add
// nothing.
int64_t ReadFraction(const char* text) {
    if (*text != '.') {
        return 0;
    }
    ++text;
    int64_t value = 0;
    for (int64_t weight = kMicrosecondsPerSecond / 10; weight > 0 && IsDigit(*text); weight /= 10, ++text) {
        value += weight * (*text - '0');
    }
    return value;
}

// Reads all leading digits; false when there is none. The value saturates at `limit`.
bool ReadLeadingNumber(const char** text, int64_t limit, int64_t& value) {
    const char* position = *text;
    value = 0;
    while (IsDigit(*position)) {
        const int digit = *position - '0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
        ++position;
    }
    if (position == *text) {
        return false;
    }
    *text = position;
    return true;
}

int64_t ParseDuration(const char* text) {
    const bool negative = *text == '-';
    if (negative) {
        ++text;
    }
    struct tm fields {};
    int64_t seconds = 0;
    const char* rest = small_strptime(text, "%H:%M:%S", &fields);
    if (rest != nullptr) {
        seconds = fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    } else {
        rest = text;
        if (!ReadLeadingNumber(&rest, kMaxWholeSeconds, seconds)) {
            return 0;
        }
    }
    const int64_t microseconds = seconds * kMicrosecondsPerSecond + ReadFraction(rest);
    return negative ? -microseconds : microseconds;
}

int64_t ParseDateAndTime(const char* text) {
    const size_t length = std::strlen(text);
    const bool utc = length > 0 && (text[length - 1] == 'Z' || text[length - 1] == 'z');

    struct tm fields {};
    const char* position = text;
    const char* rest = small_strptime(position, "%Y-%m-%d", &fields);
    if (rest == nullptr) {
        rest = small_strptime(position, "%Y%m%d", &fields);
    }
    if (rest != nullptr) {
        position = rest;
    } else {
        // No date: today, in the same zone the time of day is read in.
        const time_t now = std::time(nullptr);
        const struct tm* today = utc ? gmtime_r(&now, &fields) : localtime_r(&now, &fields);
        if (now == static_cast<time_t>(-1) || today == nullptr) {
            return NowMicroseconds();
        }
        fields.tm_hour = 0;
        fields.tm_min = 0;
        fields.tm_sec = 0;
    }

    if (*position == ' ' || *position == 'T' || *position == 't') {
        ++position;
    }
    rest = small_strptime(position, "%H:%M:%S", &fields);
    if (rest == nullptr) {
        rest = small_strptime(position, "%H%M%S", &fields);
    }
    if (rest == nullptr) {
        return NowMicroseconds();
    }

    int64_t seconds = 0;
    if (utc) {
        seconds = mktimegm(&fields);
    } else {
        fields.tm_isdst = -1;  // let the C library decide whether summer time applies
        errno = 0;
        const time_t local = std::mktime(&fields);
        if (local == static_cast<time_t>(-1) && errno != 0) {
            return NowMicroseconds();
        }
        seconds = static_cast<int64_t>(local);
    }
    // Years 0 to 9999 keep this far inside the 64-bit range.
    return seconds * kMicrosecondsPerSecond + ReadFraction(rest);
}

}  // namespace

std::string ToTime(wxLongLong microseconds) {
    return FormatHoursMinutesSeconds(WholeSecondsFromMicroseconds(static_cast<int64_t>(microseconds.GetValue())));
}

std::string ToTimeEx(int seconds) { return FormatHoursMinutesSeconds(seconds); }

std::string ToShortTime(int seconds) {
    const int whole = std::max(seconds, 0);
    char buffer[32];
    if (whole < 3600)
        std::snprintf(buffer, sizeof buffer, "%d:%02d", whole / 60, whole % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", whole / 3600, whole % 3600 / 60, whole % 60);
    return buffer;
}

int64_t parse_date(const char* text, int isDuration) {
    if (isDuration != 0) {
        return text != nullptr ? ParseDuration(text) : 0;
    }
    return text != nullptr ? ParseDateAndTime(text) : NowMicroseconds();
}

int parse_image_size(int* width, int* height, const char* text) {
    if (width == nullptr || height == nullptr || text == nullptr) {
        return -1;
    }
    for (const FrameSizeAbbreviation& size : frame_abvs) {
        if (std::strcmp(size.abbreviation, text) == 0) {
            *width = size.width;
            *height = size.height;
            return 0;
        }
    }
    // Saturating one above INT_MAX marks a number too large for an int as a failure below.
    constexpr int64_t tooLarge = static_cast<int64_t>(INT_MAX) + 1;
    const char* position = text;
    int64_t parsedWidth = 0;
    int64_t parsedHeight = 0;
    ReadLeadingNumber(&position, tooLarge, parsedWidth);
    if (*position != '\0') {
        ++position;  // the separator, whatever it is
    }
    ReadLeadingNumber(&position, tooLarge, parsedHeight);
    if (parsedWidth <= 0 || parsedHeight <= 0 || parsedWidth >= tooLarge || parsedHeight >= tooLarge) {
        return -1;
    }
    *width = static_cast<int>(parsedWidth);
    *height = static_cast<int>(parsedHeight);
    return 0;
}

const char* small_strptime(const char* text, const char* format, struct tm* fields) {
    if (text == nullptr || format == nullptr || fields == nullptr) {
        return nullptr;
    }
    // Fields are collected in a copy so that a partial match leaves the caller's untouched.
    struct tm parsed = *fields;
    const char* position = text;
    for (const char* directive = format; *directive != '\0'; ++directive) {
        if (*directive != '%') {
            if (*position != *directive) {
                return nullptr;
            }
            ++position;
            continue;
        }
        ++directive;
        int value = 0;
        switch (*directive) {
        case 'H':
            if ((value = date_get_num(&position, 0, 23, 2)) < 0) return nullptr;
            parsed.tm_hour = value;
            break;
        case 'M':
            if ((value = date_get_num(&position, 0, 59, 2)) < 0) return nullptr;
            parsed.tm_min = value;
            break;
        case 'S':
            if ((value = date_get_num(&position, 0, 59, 2)) < 0) return nullptr;
            parsed.tm_sec = value;
            break;
        case 'Y':
            if ((value = date_get_num(&position, 0, 9999, 4)) < 0) return nullptr;
            parsed.tm_year = value - 1900;
            break;
        case 'd':
            if ((value = date_get_num(&position, 1, 31, 2)) < 0) return nullptr;
            parsed.tm_mday = value;
            break;
        case 'm':
            if ((value = date_get_num(&position, 1, 12, 2)) < 0) return nullptr;
            parsed.tm_mon = value - 1;
            break;
        case '%':
            if (*position != '%') return nullptr;
            ++position;
            break;
        default:
            // An unknown directive, or a "%" that ends the format (the loop must not step
            // past the terminator).
            return nullptr;
        }
    }
    *fields = parsed;
    return position;
}

int date_get_num(const char** text, int minValue, int maxValue, int maxDigits) {
    if (text == nullptr || *text == nullptr) {
        return -1;
    }
    const char* position = *text;
    int64_t value = 0;
    int digits = 0;
    while (digits < maxDigits && IsDigit(*position)) {
        if (value <= INT_MAX) {  // past this the number is out of range anyway
            value = value * 10 + (*position - '0');
        }
        ++position;
        ++digits;
    }
    if (digits == 0 || value < minValue || value > maxValue) {
        return -1;
    }
    *text = position;
    return static_cast<int>(value);
}

int64_t mktimegm(const struct tm* fields) {
    if (fields == nullptr) {
        return 0;
    }
    // Months outside 0-11 carry into the year first.
    int64_t year = static_cast<int64_t>(fields->tm_year) + 1900 + FloorDiv(fields->tm_mon, 12);
    const int64_t month = fields->tm_mon - FloorDiv(fields->tm_mon, 12) * 12 + 1;  // 1-12

    // Days from the civil date, counting years from March so that the leap day ends a year;
    // whole 400-year cycles of 146097 days keep the arithmetic exact for any year.
    if (month <= 2) {
        --year;
    }
    const int64_t cycle = FloorDiv(year, 400);
    const int64_t yearOfCycle = year - cycle * 400;   // 0-399
    const int64_t monthFromMarch = (month + 9) % 12;  // March 0 ... February 11
    const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + fields->tm_mday - 1;
    const int64_t dayOfCycle = yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfYear;
    const int64_t days = cycle * 146097 + dayOfCycle - 719468;  // 1970-01-01 is day 0

    return days * 86400 + static_cast<int64_t>(fields->tm_hour) * 3600 + static_cast<int64_t>(fields->tm_min) * 60 +
           fields->tm_sec;
}

}  // namespace Utils
