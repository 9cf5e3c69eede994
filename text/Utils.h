#pragma once

#include <wx/longlong.h>

#include <cstdint>
#include <ctime>
#include <string>

/// Time formatting and parsing shared by the trim dialog, the player and profiles, and the
/// frame-size names a profile's "s" option may use. Plain functions without state: each result
/// is returned by value, so they may run on any thread (the engine's callback formats its time
/// label on the engine thread while the main thread formats others).
namespace Utils {

/// A named frame size with its usual frame rate (0/0 where the name implies none).
struct FrameSizeAbbreviation {
    const char* abbreviation;
    int width;
    int height;
    int frameRate;
    int frameRateBase;
};

constexpr int FRAME_ABV_COUNT = 12;
extern const FrameSizeAbbreviation frame_abvs[FRAME_ABV_COUNT];

/// "HH:MM:SS" of the whole seconds in `microseconds` (the fraction is dropped). Hours grow past
/// two digits when needed; a negative time is written with a leading "-".
std::string ToTime(wxLongLong microseconds);
/// "HH:MM:SS" of `seconds`, by the same rules as ToTime.
std::string ToTimeEx(int seconds);
/// `seconds` as spoken: "M:SS" under an hour ("0:42", "3:10"), "H:MM:SS" from an hour on; a
/// negative time counts as 0.
std::string ToShortTime(int seconds);

/// Parses `text` into microseconds.
///
/// With `isDuration` non-zero: an optional "-", then "H:M:S" (hours 0-23, minutes and seconds
/// 0-59, one or two digits each) or else a whole number of seconds, then an optional "." and up
/// to six digits of fraction. Text that is neither gives 0. Seconds too many for 64-bit
/// microseconds are held at the largest count that fits.
///
/// Otherwise a date and time: "Y-M-D" or "YYYYMMDD" (today when absent), an optional " ", "T" or
/// "t", then "H:M:S" or "HHMMSS", then an optional fraction; microseconds since 1970-01-01 UTC,
/// the fields read as UTC when the text ends in "Z" or "z" and as local time otherwise. Text
/// whose time of day does not parse gives the current time.
int64_t parse_date(const char* text, int isDuration);

/// Reads a frame size: one of the names in `frame_abvs` (exact match), or a width and a height
/// as decimal numbers with any one character between them ("320x240"; text after the height is
/// ignored). Returns 0 and sets both when width and height are above 0; otherwise returns -1 and
/// leaves both untouched.
int parse_image_size(int* width, int* height, const char* text);

/// Matches `text` against `format`, which may hold "%H" (0-23), "%M" (0-59), "%S" (0-59),
/// "%Y" (0-9999, at most four digits), "%d" (1-31), "%m" (1-12), "%%" and literal characters.
/// Returns the position just after the matched text, or null when it does not match (or an
/// unknown directive is used). `fields` is written only on a match: tm_year counts from 1900
/// and tm_mon from 0, as in the C library.
const char* small_strptime(const char* text, const char* format, struct tm* fields);

/// Reads a decimal number of at most `maxDigits` digits at `*text`. Returns it and moves `*text`
/// past the digits, or returns -1 and leaves `*text` alone when there is no digit or the number
/// lies outside `minValue` to `maxValue`.
int date_get_num(const char** text, int minValue, int maxValue, int maxDigits);

/// Seconds since 1970-01-01 00:00:00 UTC of the broken-down UTC time in `fields` (proleptic
/// Gregorian calendar; months outside 0-11 and days past the month's end roll over).
int64_t mktimegm(const struct tm* fields);

}  // namespace Utils
