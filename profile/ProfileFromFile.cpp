/*
 * Loads a profile either from a key-value file with sections "Main" and "Parameter" or from entry
 * lists in the same form, keeping each section in its own map with ASCII-case-insensitive keys.
 * The "Main" map answers the name, short name, format, extension and system-profile queries.
 * "Parameter" entries are parsed only for catalogue options, in catalogue order, into records that
 * InitVals turns into the profile's values. FormatEntry writes a value back in the syntax
 * ParseEntry reads, so GetParameterEntries and SetProfileEntries round-trip a profile with its
 * edits. Reload and Clone read the file at the stored path again.
 */
#include "profile/ProfileFromFile.h"

#include "base/AsciiCase.h"
#include "base/Trim.h"
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "profile/QStringParser.h"
#include "settings/WholeFile.h"
#include "text/WxText.h"

#include <wx/fileconf.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>

CProfileFromFile::CProfileFromFile(const std::string& path) { SetProfileFile(path); }

CProfileFromFile::~CProfileFromFile() { Cleanup(); }

// Empties only the two section maps; the option values are cleared separately through ClearValues.
void CProfileFromFile::Cleanup() {
    m_main.clear();
    m_parameters.clear();
}

std::string CProfileFromFile::MainValue(const std::string& key) const {
    const auto found = m_main.find(key);
    return found == m_main.end() ? std::string() : found->second;
}

bool CProfileFromFile::SetProfileFile(const std::string& path) {
    m_path = path;
    Cleanup();
    // Cleared before any check, so a failed load leaves a profile with no name and no options
    // rather than the previous file's.
    ClearValues();
    // A FIFO or a huge file in the profile folder is no profile.
    if (CheckFileToRead(path, kTextFileLimit) != FileCheck::usable) return false;
    {
        // Entries are taken as written: a profile author's backslashes and quotes are the
        // author's, so the reader's escape processing stays off.
        wxLogNull quiet;
        wxFileConfig file(wxEmptyString, wxEmptyString, ToWx(path), wxEmptyString,
                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS, wxConvUTF8);
        file.DisableAutoSave();
        for (const char* section : {"Main", "Parameter"}) {
            auto& target = std::string(section) == "Main" ? m_main : m_parameters;
            file.SetPath(wxString("/") + section);
            wxString key;
            long cookie = 0;
            // emplace keeps the first of keys that differ only in ASCII case, since the map
            // compares keys without case.
            for (bool more = file.GetFirstEntry(key, cookie); more; more = file.GetNextEntry(key, cookie))
                target.emplace(FromWx(key), FromWx(file.Read(key, wxString())));
        }
    }
    // A file with neither the language's name key nor "Name" counts as no profile; its values stay
    // empty.
    if (GetProfileName(false).empty()) return false;

    std::vector<_ArgOptionVal> table;
    LoadVals(table);
    InitVals(table);
    return true;
}

bool CProfileFromFile::SetProfileEntries(const std::string& path, const Entries& main, const Entries& parameters) {
    m_path = path;
    Cleanup();
    ClearValues();
    m_main.insert(main.begin(), main.end());
    m_parameters.insert(parameters.begin(), parameters.end());
    if (GetProfileName(false).empty()) return false;

    std::vector<_ArgOptionVal> table;
    LoadVals(table);
    InitVals(table);
    // Loading completes an empty value from the default; a job's own empty value stays empty.
    for (const _ArgOptionVal& record : table) SetVal(record.name, record.value);
    return true;
}

namespace {

/// A field as the entry parser reads it back: quoted when it holds a separator or starts with
/// the quote, so that separators stay inside.
std::string QuoteField(const std::string& text, char separator) {
    // For example "1,2" becomes "\"1,2\"" and "\"x" becomes "\"x\"", which the parser reads back
    // as x; other text is returned unchanged.
    if (text.find(separator) == std::string::npos && (text.empty() || text.front() != '"')) return text;
    std::string quoted = "\"";
    for (char c : text)
        if (c != '"') quoted += c;
    return quoted + "\"";
}

}  // namespace

std::string CProfileFromFile::FormatEntry(const _ArgOptionVal& record) {
    std::string entry = (record.flags & ARG_READONLY) ? "readonly" : "";
    entry += "," + QuoteField(record.defVal, ',') + "," + QuoteField(record.value, ',');
    // An empty list writes no braces, while a list holding one empty value writes "{}", which
    // ParseEntry reads back as that one empty value.
    if (!record.listVals.empty()) {
        entry += "{";
        for (size_t index = 0; index < record.listVals.size(); ++index)
            entry += (index ? "," : "") + QuoteField(record.listVals[index], ',');
        entry += "}";
    }
    return entry;
}

CProfileFromFile::Entries CProfileFromFile::GetMainEntries() const { return Entries(m_main.begin(), m_main.end()); }

CProfileFromFile::Entries CProfileFromFile::GetParameterEntries() const {
    Entries entries;
    for (const _ArgOptionVal& record : GetValues()) entries.emplace_back(record.name, FormatEntry(record));
    return entries;
}

bool CProfileFromFile::ParseEntry(const std::string& entry, _ArgOptionVal& record) {
    // The last brace starts the list, so for "readonly,0,5{a,b}" the head is "readonly,0,5" and
    // the list text is "a,b".
    const size_t brace = entry.rfind('{');
    const std::string head = brace == std::string::npos ? entry : entry.substr(0, brace);
    if (Trimmed(head).empty()) return false;

    const CQStringParser fields(head, ',', '"');
    // Fields missing from a short entry read as empty rather than as the parser's error text; for
    // "readonly,5" field 3 is "".
    auto field = [&fields](size_t number) {
        return number <= fields.GetCount() ? Trimmed(fields.GetFieldNoQuotes(number)) : std::string();
    };
    record.flags = 0;
    // Any '|'-separated word equal to "readonly" in any ASCII case sets ARG_READONLY; other words
    // are ignored.
    const CQStringParser flagWords(field(1), '|', '\0');
    for (size_t word = 1; word <= flagWords.GetCount(); ++word)
        if (EqualsIgnoringAsciiCase(TrimmedEnd(flagWords.GetField(word)), "readonly")) record.flags |= ARG_READONLY;
    record.defVal = field(2);
    record.value = field(3);

    record.listVals.clear();
    if (brace != std::string::npos) {
        // Without a closing brace the list runs to the end of the entry.
        const size_t close = entry.find('}', brace + 1);
        const std::string listText =
            entry.substr(brace + 1, close == std::string::npos ? std::string::npos : close - brace - 1);
        const CQStringParser values(listText, ',', '"');
        // List values beyond ARG_LIST_SLOTS are dropped.
        for (size_t number = 1; number <= values.GetCount() && number <= ARG_LIST_SLOTS; ++number)
            record.listVals.push_back(Trimmed(values.GetFieldNoQuotes(number)));
    }
    return true;
}

void CProfileFromFile::LoadVals(std::vector<_ArgOptionVal>& table) {
    // Walks the catalogue until its first empty name, so records come out in catalogue order;
    // "Parameter" keys the catalogue lacks are never read.
    for (int index = 0;; ++index) {
        const std::string name = CArgOption::GetOptionName(index);
        if (name.empty()) break;
        const auto found = m_parameters.find(name);
        if (found == m_parameters.end()) continue;
        _ArgOptionVal record;
        if (!ParseEntry(found->second, record)) continue;
        record.name = name;
        table.push_back(std::move(record));
    }
}

std::string CProfileFromFile::GetProfileName(bool raw) const {
    if (!raw) {
        const std::string localised = MainValue(ZemLanguage::MakeLangString(g_language, "name"));
        if (!localised.empty()) return localised;
    }
    return MainValue("Name");
}

std::string CProfileFromFile::GetProfileShortName() const {
    const std::string shortName = MainValue("SName");
    return shortName.empty() ? CProfile::GetProfileShortName() : shortName;
}

std::string CProfileFromFile::GetFormatString() const { return MainValue("Format"); }

std::string CProfileFromFile::GetDefExt() const { return MainValue("ExtName"); }

std::unique_ptr<CProfile> CProfileFromFile::Clone() const { return std::make_unique<CProfileFromFile>(m_path); }

bool CProfileFromFile::IsSysProfile() const {
    // Only "yes" or "true", in any ASCII case, count; a missing key gives false.
    const std::string flag = AsciiLower(MainValue("IsSysProfile"));
    return flag == "yes" || flag == "true";
}

// Rereads the stored path, discarding edits and any entries given through SetProfileEntries.
bool CProfileFromFile::Reload() { return SetProfileFile(m_path); }
