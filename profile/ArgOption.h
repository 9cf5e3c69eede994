#pragma once

#include <cstdint>
#include <string>

// Flag bits of a catalogue row. The values are fixed: profiles and the option grid test them by
// value, and ARG_READONLY is also what a profile file's "readonly" word sets.

/// On/off option: takes no value on the converter's command line; the grid offers True/False.
constexpr uint32_t ARG_BOOL = 0x00000001;
/// The value is a whole number (describes the value; no code tests it).
constexpr uint32_t ARG_INTEGER = 0x00000002;
/// The value is free text (describes the value; no code tests it).
constexpr uint32_t ARG_TEXT = 0x00000080;
/// Hidden by the grid unless the option is also an audio, time or metadata option.
constexpr uint32_t ARG_EXPERT = 0x00001000;
/// Video category (only when ARG_EXPERT is not set too).
constexpr uint32_t ARG_VIDEO = 0x00002000;
/// Audio category.
constexpr uint32_t ARG_AUDIO = 0x00004000;
/// A time option; the grid files it under the general category.
constexpr uint32_t ARG_TIME = 0x00008000;
/// Metadata (tag) category.
constexpr uint32_t ARG_META = 0x00010000;
/// Not editable. No catalogue row carries it; profile files set it per option.
constexpr uint32_t ARG_READONLY = 0x00100000;
/// The value is chosen from the row's list.
constexpr uint32_t ARG_LIST = 0x00200000;
/// The value is chosen from the row's list or typed in as a custom entry.
constexpr uint32_t ARG_EDITLIST = 0x00400000;
/// Never written into a profile's option string.
constexpr uint32_t ARG_NOPASS = 0x10000000;
/// The value keeps its letter case in the option string and is compared with its default
/// case-sensitively.
constexpr uint32_t ARG_KEEPCASE = 0x20000000;

/// Most list values an option may have; readers of a list stop at the first empty slot or
/// after this many, whichever comes first.
constexpr int ARG_LIST_SLOTS = 200;

/// One row of the option catalogue: a converter option that a profile may set.
struct _ArgOption {
    /// Option name as the converter spells it, without the dash; null in the end row only.
    const char* name;
    uint32_t flags;
    /// String IDs of the option's title and comment in the language table.
    uint32_t titleId;
    uint32_t commentId;
    /// Value assumed when a profile gives no default of its own; null when there is none.
    const char* defVal;
    /// Allowed values, ending at a null slot. Never null itself: a row without values points at
    /// an empty list, so "no values" and "unknown option" stay distinguishable.
    const char* const* listVals;
};

/// Number of option rows in `arg_opt`, not counting the end row.
constexpr int ARG_OPTION_COUNT = 142;

/// The catalogue: ARG_OPTION_COUNT rows and then the end row (null name).
///
/// Row order is part of the contract: profiles are loaded and their option strings are written
/// in this order, so rows are only ever appended, never reordered.
extern const _ArgOption arg_opt[ARG_OPTION_COUNT + 1];

/// Lookups on `arg_opt`. Names compare case-sensitively; every lookup by name is a linear scan
/// from the first row (142 rows need no index). The table is never modified, so the lookups may
/// run on any thread, except the title and comment texts, which read the language table.
class CArgOption {
public:
    CArgOption() = delete;

    /// The row at `index` (from 0), or null when `index` is negative or not below
    /// ARG_OPTION_COUNT.
    static const _ArgOption* GetArgOption(int index);
    /// The row named `name`, or null.
    static const _ArgOption* GetArgOption(const std::string& name);

    /// Name of row `index`; empty for the end row and for any index outside the rows, so a
    /// caller can walk the catalogue by counting up from 0 until the name is empty.
    static std::string GetOptionName(int index);
    /// Title text in the current language (main thread only); empty for an unknown name.
    static std::string GetOptionTitle(const std::string& name);
    /// Comment text in the current language (main thread only); empty for an unknown name.
    static std::string GetOptionComments(const std::string& name);
    /// The row's default; empty when it has none or the name is unknown.
    static std::string GetOptionDefVal(const std::string& name);
    /// True when the row exists and its flags share a bit with `mask`.
    static bool HasFlag(const std::string& name, uint32_t mask);
    /// The row's list values, ending at a null slot (at most ARG_LIST_SLOTS values); an empty
    /// list (first slot null) for a row without values, null for an unknown name.
    static const char* const* GetListVal(const std::string& name);
    /// The row index, or -1 for an unknown name.
    static int GetOptionID(const std::string& name);
};
