/*
 * Turns option text into values. Every reader trims the value first and most lower-case it.
 * ReadDecimal reads the digits and fraction that LeadingNumber, BitRate and TimeSeconds build on.
 * Each public reader gives none (or false) for text it cannot use rather than a guess. Bounds are
 * checked on the value meant, so callers get only rates, sizes, frame rates and ratios inside the
 * ranges stated here.
 */
#include "vemto/ValueParsing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vemto {

namespace {

// A classic size name and the picture size it stands for. Values are lower-cased before they are
// matched, so the table holds the names in lower case.
struct NamedSize {
    const char* name;
    int width;
    int height;
};

// The classic size names, as older converters knew them.
// clang-format off
const NamedSize kNamedSizes[] = {
    {"ntsc", 720, 480},     {"pal", 720, 576},       {"qntsc", 352, 240},   {"qpal", 352, 288},
    {"sntsc", 640, 480},    {"spal", 768, 576},      {"film", 352, 240},    {"ntsc-film", 352, 240},
    {"sqcif", 128, 96},     {"qcif", 176, 144},      {"cif", 352, 288},     {"4cif", 704, 576},
    {"16cif", 1408, 1152},  {"qqvga", 160, 120},     {"qvga", 320, 240},    {"vga", 640, 480},
    {"svga", 800, 600},     {"xga", 1024, 768},      {"hd480", 852, 480},   {"hd720", 1280, 720},
    {"hd1080", 1920, 1080}, {"uhd2160", 3840, 2160},
};
// clang-format on

/// Far beyond any encoder; also keeps every rate well inside an int64_t.
constexpr double kMostBitsPerSecond = 1e10;

/// Display aspect ratios outside 1:100 .. 100:1 fit no picture.
constexpr double kFlattestAspect = 0.01;
constexpr double kTallestAspect = 100;

/// Reads digits with an optional fraction at `at`; false without a digit.
bool ReadDecimal(const std::string& text, size_t& at, double& number) {
    // No sign is read here; callers handle it. The number is built digit by digit, so "012" gives
    // 12.
    const size_t start = at;
    number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        number = number * 10 + (text[at++] - '0');
    bool digits = at > start;
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        size_t fraction = at + 1;
        while (fraction < text.size() && std::isdigit(static_cast<unsigned char>(text[fraction]))) {
            number += (text[fraction++] - '0') * scale;
            scale /= 10;
        }
        // The point is consumed only when a digit stands on either side of it. ".5" reads 0.5,
        // "5." reads 5 with `at` past the point, and "." alone leaves `at` on the point and gives
        // false.
        if (fraction > at + 1 || digits) {
            digits = digits || fraction > at + 1;
            at = fraction;
        }
    }
    return digits;
}

}  // namespace

bool IsAuto(const std::string& value) {
    const std::string text = AsciiLower(Trimmed(value));
    return text.empty() || text == "auto";
}

bool IsTrue(const std::string& value) {
    const std::string text = AsciiLower(Trimmed(value));
    return text == "1" || text == "true" || text == "yes" || text == "on";
}

// A sign counts only as the first character after trimming. Whatever follows the number is
// ignored, so "-2 (x)" gives -2.
std::optional<double> LeadingNumber(const std::string& value) {
    const std::string text = Trimmed(value);
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) ++at;
    double number = 0;
    if (!ReadDecimal(text, at, number)) return std::nullopt;
    return negative ? -number : number;
}

std::optional<int64_t> LeadingInteger(const std::string& value) {
    const std::string text = Trimmed(value);
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) ++at;
    // A lone "+" or "-", or text with no digit, gives none instead of 0.
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
    int64_t number = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        const int digit = text[at] - '0';
        // The check comes before the multiplication, so the value never passes the int64_t
        // maximum. A longer number gives none instead of wrapping, and a negative number is held
        // to the same maximum.
        if (number > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    return negative ? -number : number;
}

std::optional<int64_t> BitRate(const std::string& value) {
    if (IsAuto(value)) return std::nullopt;
    const std::string text = AsciiLower(Trimmed(value));
    size_t at = 0;
    double number = 0;
    if (!ReadDecimal(text, at, number)) return std::nullopt;
    at = std::min(text.find_first_not_of(kAsciiBlanks, at), text.size());
    // Blanks between the number and the suffix are skipped and anything after the suffix letter is
    // ignored. For example, "128" gives 128000, "2 M" gives 2000000, "192000" stays 192000 and "0"
    // gives none.
    const char suffix = at < text.size() ? text[at] : '\0';
    // Plain numbers are kbit/s; only a number too large for that is already in bit/s.
    const double bitsPerSecond = suffix == 'm'                      ? number * 1e6
                                 : suffix == 'k' || number < 100000 ? number * 1e3
                                                                    : number;
    // The bounds apply to the rate meant, however it was written.
    if (!(bitsPerSecond >= 1) || bitsPerSecond > kMostBitsPerSecond) return std::nullopt;
    return static_cast<int64_t>(std::llround(bitsPerSecond));
}

bool ParseSize(const std::string& value, int& width, int& height) {
    const std::string text = AsciiLower(Trimmed(value));
    // A name must match the whole trimmed, lower-cased value.
    for (const NamedSize& named : kNamedSizes) {
        if (text == named.name) {
            width = named.width;
            height = named.height;
            return true;
        }
    }
    size_t at = 0;
    // readInt fails on a missing digit and as soon as the number passes 16384. Because of that
    // limit, a long run of digits can never overflow `long`.
    const auto readInt = [&text, &at](int& out) {
        if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
        long number = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            number = number * 10 + (text[at++] - '0');
            if (number > 16384) return false;
        }
        out = static_cast<int>(number);
        return true;
    };
    int w = 0;
    int h = 0;
    // The separator may be x, * or :. Text after the height is not examined, so "640x480 (VGA)"
    // reads as 640x480.
    if (!readInt(w) || at >= text.size() || (text[at] != 'x' && text[at] != '*' && text[at] != ':')) return false;
    ++at;
    // Zero sides are refused. Width and height are written only on success, so on failure they
    // keep whatever they held.
    if (!readInt(h) || w < 1 || h < 1) return false;
    width = w;
    height = h;
    return true;
}

std::optional<AVRational> FrameRate(const std::string& value) {
    if (IsAuto(value)) return std::nullopt;
    const std::string text = AsciiLower(Trimmed(value));
    if (text == "ntsc") return AVRational{30000, 1001};
    if (text == "pal") return AVRational{25, 1};
    if (text == "film") return AVRational{24, 1};
    if (text == "ntsc-film") return AVRational{24000, 1001};
    // "30000/1001" as a fraction.
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        const auto numerator = LeadingInteger(text.substr(0, slash));
        const auto denominator = LeadingInteger(text.substr(slash + 1));
        // Both parts must be whole numbers from 1 to 1000000 so that they fit an int; "30000/1001"
        // is kept exactly as written.
        if (numerator && denominator && *numerator > 0 && *denominator > 0 && *numerator <= 1000000 &&
            *denominator <= 1000000)
            return AVRational{static_cast<int>(*numerator), static_cast<int>(*denominator)};
        return std::nullopt;
    }
    const auto number = LeadingNumber(text);
    // Decimal rates must lie above 0 and at most 1000.
    if (!number || *number <= 0 || *number > 1000) return std::nullopt;
    // Rates written with two decimals stand for the NTSC fractions.
    for (int base : {24, 30, 48, 60, 120}) {
        const double ntsc = base * 1000.0 / 1001.0;
        // For example, 29.97 lies within 0.006 of 30000/1001 (29.97003), so it becomes exactly
        // 30000/1001, and 23.976 becomes 24000/1001.
        if (std::fabs(*number - ntsc) < 0.006) return AVRational{base * 1000, 1001};
    }
    // Any other rate becomes the nearest fraction whose parts are at most 100000, so 25 gives
    // 25/1.
    return av_d2q(*number, 100000);
}

std::optional<double> TimeSeconds(const std::string& value) {
    const std::string text = Trimmed(value);
    if (text.empty()) return std::nullopt;
    size_t at = 0;
    // Only one leading minus is taken, and it applies to the whole time.
    const bool negative = text[0] == '-';
    if (negative) ++at;
    double parts[3] = {0, 0, 0};
    int count = 0;
    for (;;) {
        double number = 0;
        if (!ReadDecimal(text, at, number)) return std::nullopt;
        // A fourth colon-separated part makes the value no time.
        if (count == 3) return std::nullopt;
        parts[count++] = number;
        if (at < text.size() && text[at] == ':') {
            ++at;
            continue;
        }
        break;
    }
    // Unlike LeadingNumber, trailing text is refused here. "Full" and "Auto" already fail at the
    // first ReadDecimal.
    if (at != text.size()) return std::nullopt;
    double seconds = 0;
    // The parts are weighed from the right as seconds, minutes and hours. "1:02:03.5" gives
    // (1*60+2)*60+3.5 = 3723.5 and "1:30" gives 90. No part is limited to 0–59, and any part may
    // carry a fraction.
    for (int index = 0; index < count; ++index) seconds = seconds * 60 + parts[index];
    return negative ? -seconds : seconds;
}

std::optional<AVRational> AspectRatio(const std::string& value) {
    if (IsAuto(value)) return std::nullopt;
    const std::string text = Trimmed(value);
    std::optional<double> ratio;
    // The first ':' or '/' splits the value, and LeadingNumber ignores trailing text on either
    // side.
    const size_t separator = text.find_first_of(":/");
    if (separator != std::string::npos) {
        const auto width = LeadingNumber(text.substr(0, separator));
        const auto height = LeadingNumber(text.substr(separator + 1));
        if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
        ratio = *width / *height;
    } else {
        ratio = LeadingNumber(text);
    }
    // The same bounds for both forms: a ratio beyond them would reach the output clipped to
    // whatever the libraries can store, or not at all.
    if (!ratio || !(*ratio >= kFlattestAspect) || *ratio > kTallestAspect) return std::nullopt;
    // For example, "16:9" gives 1.777…, which comes back as 16/9; neither part of the fraction
    // exceeds 10000.
    return av_d2q(*ratio, 10000);
}

std::optional<uint32_t> Colour(const std::string& value) {
    std::string text = AsciiLower(Trimmed(value));
    // The prefixes are stripped in order, so "#0xff8000" is accepted as well.
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() > 2 && text[0] == '0' && text[1] == 'x') text.erase(0, 2);
    if (text.size() != 6) return std::nullopt;
    uint32_t colour = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        // The text is already lower-cased, so 'a' to 'f' covers every hexadecimal letter;
        // "#FF8000" gives 0xFF8000.
        colour =
            colour * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10);
    }
    return colour;
}

}  // namespace vemto
