/*
 * Keeps a profile's option records, each with its value, default, flags and choices, and turns
 * them into the converter's command-line text. Records stay in catalogue order: AddOption inserts
 * before the first record with a higher catalogue ID, while InitVals appends table rows as given.
 * GetOptionString also fills the cached start time, duration, frame size and frame rate.
 * GetStartTime, GetDuration, GetSize and GetFrameRate therefore call it first, and GetSizeDirect
 * returns whatever the last call left. The static List functions apply a lookup or a write to a
 * whole ProfileList.
 */
#include "profile/Profile.h"

#include "base/AsciiCase.h"
#include "profile/ArgOption.h"
#include "text/Utils.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

/// The number at the start of a frame-rate value ("25", "29.97 (NTSC)"); 0 without one.
double LeadingNumber(const std::string& text) {
    // Digits before and after one dot are read, and anything else stops the read: '29.97 (NTSC)'
    // gives 29.97, '.5' gives 0.5, and 'x25' gives 0.
    double number = 0;
    size_t at = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        number = number * 10 + (text[at] - '0');
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, scale /= 10)
            number += (text[at] - '0') * scale;
    }
    return number;
}

/// The value as the converter's command line carries it inside double quotes: a double quote
/// becomes the byte 0x0B (the converter turns it back), and a backslash is doubled because the
/// command line is split with backslash escapes, so the converter receives exactly the value.
std::string QuotedValueText(const std::string& value, bool keepCase) {
    std::string text;
    text.reserve(value.size() + 8);
    for (char c : value) {
        if (c == '"') {
            text += '\x0B';
        } else if (c == '\\') {
            text += "\\\\";
        } else if (!keepCase && c >= 'A' && c <= 'Z') {
            text += static_cast<char>(c - 'A' + 'a');
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace

std::string CProfile::GetProfileShortName() const {
    // Capitalises only ASCII letters of the format string, so 'mp4' becomes 'MP4'.
    std::string name = GetFormatString();
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// The base class treats no two profiles as equal.
bool CProfile::IsEqual(const CProfile&) const { return false; }

_ArgOptionVal* CProfile::FindVal(const std::string& name) {
    // A linear search where the first record with the name wins, so a repeated name hides the
    // later record.
    for (_ArgOptionVal& record : m_values)
        if (record.name == name) return &record;
    return nullptr;
}

const _ArgOptionVal* CProfile::GetArgOptionVal(const std::string& name) const {
    // The const lookup reuses the non-const search but hands the record out only as const.
    return const_cast<CProfile*>(this)->FindVal(name);
}

bool CProfile::HasOption(const std::string& name) const { return GetArgOptionVal(name) != nullptr; }

std::string CProfile::GetVal(const std::string& name) const {
    const _ArgOptionVal* record = GetArgOptionVal(name);
    return record ? record->value : std::string();
}

std::string CProfile::GetDefVal(const std::string& name) const {
    const _ArgOptionVal* record = GetArgOptionVal(name);
    return record ? record->defVal : std::string();
}

uint32_t CProfile::GetFlags(const std::string& name) const {
    const _ArgOptionVal* record = GetArgOptionVal(name);
    return record ? record->flags : 0;
}

bool CProfile::HasFlag(const std::string& name, uint32_t mask) const { return (GetFlags(name) & mask) != 0; }

// An unknown name is not added: SetVal returns false and the profile is unchanged.
bool CProfile::SetVal(const std::string& name, const std::string& value) {
    _ArgOptionVal* record = FindVal(name);
    if (!record) return false;
    record->value = value;
    return true;
}

bool CProfile::AddOption(const std::string& name, const std::vector<std::string>& choices) {
    // A name missing from the catalogue is refused before anything changes.
    const int id = CArgOption::GetOptionID(name);
    if (id < 0) return false;
    _ArgOptionVal* record = FindVal(name);
    if (!record) {
        _ArgOptionVal added;
        added.name = name;
        added.defVal = added.value = CArgOption::GetOptionDefVal(name);
        // The new record goes before the first held record with a larger catalogue ID. With IDs 2
        // and 7 held, ID 5 lands between them.
        const auto later = std::find_if(m_values.begin(), m_values.end(), [id](const _ArgOptionVal& held) {
            return CArgOption::GetOptionID(held.name) > id;
        });
        record = &*m_values.insert(later, std::move(added));
    }
    // Empty choices keep the choices already held. An existing record's value is left alone.
    if (!choices.empty()) record->listVals = choices;
    return true;
}

size_t CProfile::GetListVal(const std::string& name, std::vector<std::string>& out) const {
    // At most ARG_LIST_SLOTS choices are copied. They are appended to whatever `out` already
    // holds, and the return value counts those too.
    if (const _ArgOptionVal* record = GetArgOptionVal(name))
        for (size_t index = 0; index < record->listVals.size() && index < ARG_LIST_SLOTS; ++index)
            out.push_back(record->listVals[index]);
    return out.size();
}

std::string CProfile::GetOptionString() {
    std::string text;
    for (_ArgOptionVal& record : m_values) {
        const std::string& name = record.name;
        // Empty values and options marked not to be passed write nothing.
        if (!record.value.empty() && !CArgOption::HasFlag(name, ARG_NOPASS)) {
            if (CArgOption::HasFlag(name, ARG_BOOL)) {
                // A switch is written bare, as '-name', only for 'true' or 'yes' in any case. Its
                // separating blank comes from the end of the loop.
                if (EqualsIgnoringAsciiCase(record.value, "true") || EqualsIgnoringAsciiCase(record.value, "yes"))
                    text += "-" + name;
            } else {
                const bool keepCase = CArgOption::HasFlag(name, ARG_KEEPCASE);
                bool derived = false;
                bool written = true;
                // 'ss', 't' and 'r' are parsed into numbers and never written. 's' is parsed too,
                // and is written only when both sides come out at least 1.
                if (EqualsIgnoringAsciiCase(name, "ss")) {
                    m_startTime = Utils::parse_date(record.value.c_str(), 1);
                    derived = true;
                } else if (EqualsIgnoringAsciiCase(name, "t")) {
                    m_duration = Utils::parse_date(record.value.c_str(), 1);
                    derived = true;
                } else if (EqualsIgnoringAsciiCase(name, "s")) {
                    m_frameWidth = m_frameHeight = 0;
                    Utils::parse_image_size(&m_frameWidth, &m_frameHeight, record.value.c_str());
                    derived = m_frameWidth < 1 || m_frameHeight < 1;
                } else if (EqualsIgnoringAsciiCase(name, "r")) {
                    m_frameRate = LeadingNumber(record.value);
                    written = false;
                }
                // Only values that differ from the default are written; case matters only for
                // keep-case options.
                const bool differs =
                    keepCase ? record.value != record.defVal : !EqualsIgnoringAsciiCase(record.value, record.defVal);
                if (written && !derived && differs) {
                    while (!record.value.empty() && IsBlank(record.value.back())) record.value.pop_back();
                    // For example, option 'b' with '800k' adds '-b "800k" '.
                    text += "-" + name + " \"" + QuotedValueText(record.value, keepCase) + "\" ";
                }
            }
        }
        // Once any text exists, every later record adds a blank, whether it wrote something or
        // not.
        if (!text.empty()) text += ' ';
    }
    return text;
}

// Each of these getters rebuilds the whole option string to refresh its cached number, which can
// also trim stored values.
int64_t CProfile::GetStartTime() {
    GetOptionString();
    return m_startTime;
}

int64_t CProfile::GetDuration() {
    GetOptionString();
    return m_duration;
}

std::pair<int, int> CProfile::GetSize() {
    GetOptionString();
    return {m_frameWidth, m_frameHeight};
}

std::pair<int, int> CProfile::GetSizeDirect() const { return {m_frameWidth, m_frameHeight}; }

double CProfile::GetFrameRate() {
    GetOptionString();
    return m_frameRate;
}

// Base-class defaults: a plain profile counts as a system profile, has no file, always reloads and
// accepts every value change.
bool CProfile::IsSysProfile() const { return true; }
std::string CProfile::GetFilename() const { return std::string(); }
bool CProfile::Reload() { return true; }
bool CProfile::OnOptionValChanged(const std::string&, const std::string&) { return true; }

void CProfile::ClearValues() { m_values.clear(); }

void CProfile::InitVals(const std::vector<_ArgOptionVal>& table) {
    for (const _ArgOptionVal& entry : table) {
        // An entry with an empty name ends the table, and later entries are ignored.
        if (entry.name.empty()) break;
        _ArgOptionVal record = entry;
        const std::string catalogueDefault = CArgOption::GetOptionDefVal(record.name);
        // The table's default wins. The catalogue default fills only an empty one, and an empty
        // value then takes the default.
        if (record.defVal.empty() && !catalogueDefault.empty()) record.defVal = catalogueDefault;
        if (!record.defVal.empty() && record.value.empty()) record.value = record.defVal;
        if (record.listVals.empty()) {
            // Catalogue choices are read up to ARG_LIST_SLOTS or the first null entry, whichever
            // comes first.
            if (const char* const* list = CArgOption::GetListVal(record.name))
                for (int index = 0; index < ARG_LIST_SLOTS && list[index]; ++index)
                    record.listVals.emplace_back(list[index]);
        }
        m_values.push_back(std::move(record));
    }
}

bool CProfile::ListHasOption(const ProfileList& list, const std::string& name) {
    // An empty list has every option, because all_of over no elements is true.
    return std::all_of(list.begin(), list.end(), [&](const CProfile* profile) { return profile->HasOption(name); });
}

bool CProfile::ListHasFlag(const ProfileList& list, const std::string& name, uint32_t mask, bool all) {
    auto has = [&](const CProfile* profile) { return profile->HasFlag(name, mask); };
    // `all` picks all_of or any_of. For an empty list, all=true gives true and all=false gives
    // false.
    return all ? std::all_of(list.begin(), list.end(), has) : std::any_of(list.begin(), list.end(), has);
}

bool CProfile::ListSetVal(const ProfileList& list, const std::string& name, const std::string& value) {
    for (CProfile* profile : list) {
        // A profile that refuses the value is skipped. The first profile lacking the option stops
        // the loop with false, and earlier profiles stay changed.
        if (!profile->OnOptionValChanged(name, value)) continue;
        if (!profile->SetVal(name, value)) return false;
    }
    return true;
}

size_t CProfile::ListGetListVal(const ProfileList& list, const std::string& name, std::vector<std::string>& out) {
    // The first profile's choices are offered for all of them.
    if (!list.empty()) list.front()->GetListVal(name, out);
    return out.size();
}

bool CProfile::ListGetArrayVal(const ProfileList& list, const std::string& name, std::vector<std::string>& array) {
    std::vector<std::string> values;
    ListGetListVal(list, name, values);
    // Empty choices are dropped and the rest appended to `array`; the result is always true.
    for (std::string& value : values)
        if (!value.empty()) array.push_back(std::move(value));
    return true;
}
