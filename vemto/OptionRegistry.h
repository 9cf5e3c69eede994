#pragma once

#include <cstdint>
#include <limits>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

// Every option the converter takes, declared once: how its value is read, the range or the
// choices it must keep to, the text the option grid shows when a typed value is refused, and
// what the conversion does with it. The converter's command line, its settings, its --help and
// the option grid's checks all read this table, so none of them can take a value another
// refuses.
namespace vemto {

struct Settings;

/// How a value is read. "Auto" (any case) or nothing means "not set" for every kind but Flag
/// and Text; a Time is also not set as "Full", a Text only when blank.
enum class ValueKind {
    Flag,         ///< on/off: takes no value
    Text,         ///< free text, kept exactly as written
    Setting,      ///< a value handed to an encoder or decoder as written
    Name,         ///< a name the conversion looks up when it is set up (encoder, format)
    Whole,        ///< a whole number ("2 (Stereo)" reads as 2) within the range
    Decimal,      ///< a decimal number within the range
    Time,         ///< seconds or HH:MM:SS[.frac] within the range
    BitRate,      ///< kbit/s with an optional k or M (see BitRate in ValueParsing.h)
    Size,         ///< WxH, "WxH (name)" or a classic size name
    FrameRate,    ///< a number, a fraction or ntsc/pal/film, frames a second within the range
    Aspect,       ///< 16:9, 4/3 or a decimal number
    Colour,       ///< six hexadecimal digits RRGGBB
    PixelFormat,  ///< a pixel format name the libraries know
    Choice,       ///< one of the choices (any letter case), optionally after one of the prefixes
};

/// What the conversion does with an option.
enum class OptionUse {
    Stored,         ///< the value goes into the settings through `store`
    Resolved,       ///< read by name where the conversion is set up (input, format, encoders)
    VideoEncoder,   ///< set on the video encoder as the library option `codecOption`
    VideoFlag,      ///< on/off: sets `codecOption` ("option=+flag" or "option=value") on the video encoder
    DecoderOption,  ///< set on the decoders as the library option `codecOption`
    NoEffect,       ///< accepted with a warning: today's libraries have nothing it could change
    Accepted,       ///< accepted and left alone (the application never sends it)
};

/// A value as read, in the field its kind fills.
struct OptionValue {
    /// Text: the value as written; Setting, Name, Choice, PixelFormat: without outer blanks.
    std::string text;
    int64_t whole = 0;
    double number = 0;  ///< Decimal; Time in seconds
    int64_t bitsPerSecond = 0;
    int width = 0, height = 0;
    AVRational ratio{0, 1};  ///< FrameRate, Aspect
    uint32_t colour = 0;     ///< 0xRRGGBB
};

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

struct OptionInfo {
    const char* name;  ///< as on the command line, without the dash
    ValueKind kind;
    /// The range a Whole, Decimal, Time or FrameRate value must lie in (both ends allowed);
    /// -kUnbounded / kUnbounded where there is no bound.
    double low;
    double high;
    /// Choice: the values, ending at a null slot; prefixes (null when there are none) that may
    /// stand before a value. The grid's text names them as {choices} and {prefixes}.
    const char* const* choices;
    const char* const* prefixes;
    /// What the value is, for --help and the option table ("pixels", "path", "kbit/s").
    const char* noun;
    /// One line on what the option does.
    const char* help;
    OptionUse use;
    const char* codecOption;
    /// Stored: puts the value read into the settings; a Flag's is called when it is given.
    void (*store)(Settings& settings, const OptionValue& value);
    /// The language text the option grid adds when it refuses a typed value; {low}, {high},
    /// {choices} and {prefixes} in it stand for the range and the choices. 0 for an option the grid never
    /// shows or whose values it does not check.
    uint32_t hintId;
    /// False for the options that only the application itself adds to a command line (the
    /// input, the output format, today's spellings); true for every option a profile may hold.
    bool inProfiles;
};

/// Every option, ending with a row whose name is null. A later row that sets the same field
/// as an earlier one wins over it (today's spellings follow the old ones).
const OptionInfo* AllOptions();

/// The option named `name` (case-sensitive), or null.
const OptionInfo* FindOption(const std::string& name);

/// True when the kind has a range to keep to.
bool HasRange(const OptionInfo& option);

/// True when `value` means "not set" for the option: the conversion then keeps its own choice.
bool IsUnset(const OptionInfo& option, const std::string& value);

/// Reads a value that is set; false when the option cannot take it. Values that are not set
/// are read as false too: ask IsUnset first.
bool ReadOptionValue(const OptionInfo& option, const std::string& value, OptionValue& out);

/// True when the option takes `value`, set or not. Unknown options take anything.
bool AcceptsValue(const std::string& name, const std::string& value);

/// A bound as text: whole numbers without a fraction ("8192", "-1"), others as short as they
/// read exactly ("0.01").
std::string BoundText(double bound);

/// A list for reading ("vcd, svcd, dvd, dv, dv50"); empty for a null list.
std::string ListText(const char* const* values);

/// What the option takes, from its kind, range and choices: "on/off", "pixels, 0 to 8192",
/// "vcd, svcd, dvd, dv, dv50; optionally after pal-, ntsc- or film-".
std::string ValueText(const OptionInfo& option);

/// The converter's refusal of `value` for the option, naming what it takes.
std::string RefusalText(const OptionInfo& option, const std::string& value);

/// The converter's --help: its usage and one line per option.
std::string HelpText();

}  // namespace vemto
