/*
 * Decides whether a typed option value is one the converter accepts. It maps the option name to a
 * value kind and checks the value with that kind's parser. Kinds holds the fixed name-to-kind
 * table, built once on first use. Names not in the table are of kind Any and accept everything.
 * IsValidOptionValue and GetOptionValueHintId both go through GetOptionValueKind, so the check and
 * the hint for an option come from the same kind.
 */
#include "profile/OptionValueCheck.h"

#include "lang/TextIds.h"
#include "vemto/ValueParsing.h"

#include <cctype>
#include <map>

namespace {

const std::map<std::string, OptionValueKind>& Kinds() {
    // clang-format off
    static const std::map<std::string, OptionValueKind> kinds = {
        {"t", OptionValueKind::Time},            {"ss", OptionValueKind::Time},
        {"itsoffset", OptionValueKind::Time},
        {"s", OptionValueKind::Size},
        {"b", OptionValueKind::BitRate},         {"ab", OptionValueKind::BitRate},
        {"maxrate", OptionValueKind::BitRate},   {"minrate", OptionValueKind::BitRate},
        {"bufsize", OptionValueKind::BitRate},   {"bt", OptionValueKind::BitRate},
        {"r", OptionValueKind::FrameRate},
        {"aspect", OptionValueKind::Aspect},
        {"padcolor", OptionValueKind::Colour},
        {"croptop", OptionValueKind::PictureBand},  {"cropbottom", OptionValueKind::PictureBand},
        {"cropleft", OptionValueKind::PictureBand}, {"cropright", OptionValueKind::PictureBand},
        {"padtop", OptionValueKind::PictureBand},   {"padbottom", OptionValueKind::PictureBand},
        {"padleft", OptionValueKind::PictureBand},  {"padright", OptionValueKind::PictureBand},
        {"ar", OptionValueKind::SampleRate},
        {"g", OptionValueKind::Whole},
    };
    // clang-format on
    return kinds;
}

// Both bounds are included: with 0 to 8192, '8192' passes and '8193' fails. A value with no
// leading integer fails.
bool InRange(const std::string& value, int64_t low, int64_t high) {
    const auto number = vemto::LeadingInteger(value);
    return number && *number >= low && *number <= high;
}

}  // namespace

OptionValueKind GetOptionValueKind(const std::string& name) {
    const auto found = Kinds().find(name);
    return found == Kinds().end() ? OptionValueKind::Any : found->second;
}

bool IsValidOptionValue(const std::string& name, const std::string& value) {
    const OptionValueKind kind = GetOptionValueKind(name);
    if (kind == OptionValueKind::Any) return true;
    // Whatever vemto::IsAuto accepts passes every checked kind before that kind's parser runs.
    if (vemto::IsAuto(value)) return true;
    int width = 0, height = 0;
    switch (kind) {
    case OptionValueKind::Time: {
        // 'full' is compared trimmed and lowercased, so ' FULL ' passes. The seconds are still
        // parsed from the untrimmed value.
        const std::string lower = vemto::Lower(vemto::Trimmed(value));
        const auto seconds = vemto::TimeSeconds(value);
        // A start or a length before the file's beginning means nothing; an offset may not be
        // negative either.
        return lower == "full" || (seconds && *seconds >= 0);
    }
    case OptionValueKind::Size: return vemto::ParseSize(value, width, height);
    case OptionValueKind::BitRate: return vemto::BitRate(value).has_value();
    case OptionValueKind::FrameRate: return vemto::FrameRate(value).has_value();
    case OptionValueKind::Aspect: return vemto::AspectRatio(value).has_value();
    case OptionValueKind::Colour: return vemto::Colour(value).has_value();
    case OptionValueKind::PictureBand: return InRange(value, 0, 8192);
    // Sample rates from 1000 to 768000 inclusive pass, so 500 fails.
    case OptionValueKind::SampleRate: return InRange(value, 1000, 768000);
    case OptionValueKind::Whole: return InRange(value, 0, 100000);  // the key frame interval's bounds
    case OptionValueKind::Any: break;
    }
    return true;
}

uint32_t GetOptionValueHintId(const std::string& name) {
    switch (GetOptionValueKind(name)) {
    case OptionValueKind::Time: return kText_TakesTime;
    case OptionValueKind::Size: return kText_TakesFrameSize;
    case OptionValueKind::BitRate: return kText_TakesBitRate;
    case OptionValueKind::FrameRate: return kText_TakesFrameRate;
    case OptionValueKind::Aspect: return kText_TakesAspect;
    case OptionValueKind::Colour: return kText_TakesColour;
    case OptionValueKind::PictureBand: return kText_TakesPictureBand;
    case OptionValueKind::SampleRate: return kText_TakesSampleRate;
    case OptionValueKind::Whole: return kText_TakesWholeNumber;
    case OptionValueKind::Any: break;
    }
    // 0 means no hint, matching an option whose values are not checked.
    return 0;
}
