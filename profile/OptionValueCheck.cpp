#include "profile/OptionValueCheck.h"

#include "lang/ZemLanguage.h"
#include "vemto/OptionRegistry.h"

#include <utility>

bool IsValidOptionValue(const std::string& name, const std::string& value) { return vemto::AcceptsValue(name, value); }

uint32_t GetOptionValueHintId(const std::string& name) {
    const vemto::OptionInfo* option = vemto::FindOption(name);
    return option ? option->hintId : 0;
}

std::string GetOptionValueHint(const std::string& name) {
    const vemto::OptionInfo* option = vemto::FindOption(name);
    if (!option || option->hintId == 0) return std::string();
    // The numbers and names come from the same row the check reads, so the text cannot promise
    // what the check refuses.
    std::string text = g_language.GetString(option->hintId);
    const std::pair<const char*, std::string> fills[] = {
        {"{low}", vemto::BoundText(option->low)},
        {"{high}", vemto::BoundText(option->high)},
        {"{choices}", vemto::ListText(option->choices)},
        {"{prefixes}", vemto::ListText(option->prefixes)},
    };
    for (const auto& [token, fill] : fills) {
        const size_t at = text.find(token);
        if (at != std::string::npos) text.replace(at, std::char_traits<char>::length(token), fill);
    }
    return text;
}
