/*
 * Loads a user-interface language from a .lang file into three tables of numbered texts and
 * answers lookups from them. Init lists the files of the "lang" folder and narrows the requested
 * name to one of them; SetLanguage clears the tables and passes the file through ParseContent and
 * ParseLine. ParseLine puts each line holding '#' into the string, menu or dialog table, chosen by
 * the letter right after the first '#'. A lookup takes the first entry with the ID asked for; for
 * a language chosen by name, a missing entry comes from the English table, which is parsed once
 * from bytes built into the program.
 */
#include "lang/ZemLanguage.h"

#include "settings/WholeFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>

ZemLanguage g_language;

const char* const ZemLanguage::LANGCODETAG = "LANGCODE=";
const char* const ZemLanguage::REVISIONTAG = "REVISION=";
const char* const ZemLanguage::SUBLANGTAG = "SUBLANG=";
const char* const ZemLanguage::LANGTAG = "LANGUAGE=";
const char* const ZemLanguage::CODEPAGETAG = "CODEPAGE=";
const char* const ZemLanguage::DEFAULT_LANG_SELECTION = "english";
const char* const ZemLanguage::m_strLangFileExt = ".lang";

namespace {

// A text shorter than the prefix compares unequal, so an empty or cut-off line never matches a
// tag.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

/// `atoi` reading of what follows a header tag.
int32_t HeaderNumber(const std::string& line, const char* tag) {
    // atoi stops at the first non-digit: "LANGUAGE=12x" gives 12, and a tag followed by nothing
    // numeric gives 0.
    return static_cast<int32_t>(std::atoi(line.c_str() + std::char_traits<char>::length(tag)));
}

// The search resumes after the inserted text, so that text is never scanned again and a
// replacement containing `from` cannot loop.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// With duplicate IDs the earliest entry in file order wins; later ones are never seen.
const CLangElement* FirstWithId(const ElementArray& table, uint32_t id) {
    for (const CLangElement& element : table)
        if (element.m_id == id) return &element;
    return nullptr;
}

}  // namespace

extern const unsigned char kBuiltInEnglish[];
extern const std::size_t kBuiltInEnglish_SIZE;

// Parsed on the first call only. Its m_fallsBackToEnglish stays false, so a lookup it cannot
// answer returns empty instead of consulting itself again.
const ZemLanguage& ZemLanguage::BuiltInEnglish() {
    static const ZemLanguage english = [] {
        ZemLanguage table;
        table.ParseContent(std::string(reinterpret_cast<const char*>(kBuiltInEnglish), kBuiltInEnglish_SIZE));
        return table;
    }();
    return english;
}

// The member pointer picks the same kind of table in this language and in the built-in English
// one.
std::string ZemLanguage::Lookup(const ElementArray ZemLanguage::*table, uint32_t id) const {
    if (const CLangElement* element = FirstWithId(this->*table, id)) return element->m_text;
    // A text the file lacks (an old, partial or broken file) is shown in English rather than not
    // at all.
    if (!m_fallsBackToEnglish) return std::string();
    const CLangElement* english = FirstWithId(BuiltInEnglish().*table, id);
    return english ? english->m_text : std::string();
}

// An empty request becomes "English". AutoSelectLang and then SetLanguage narrow it to a listed
// file.
bool ZemLanguage::Init(const std::string& folder, std::string requested) {
    m_folder = folder;
    m_languages.clear();
    SearchLanguageFiles();
    if (requested.empty()) requested = "English";
    requested = AutoSelectLang(requested);
    return SetLanguage(requested);
}

void ZemLanguage::SearchLanguageFiles() {
    namespace fs = std::filesystem;
    const std::string extension = m_strLangFileExt;
    std::error_code error;
    // Errors end the loop instead of throwing: a missing or unreadable "lang" folder just leaves
    // the list empty.
    for (fs::directory_iterator it(m_folder + "/lang", error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        // The extension must match exactly, case included: "French.lang" is listed as "French",
        // but "French.LANG" is skipped.
        if (name.size() < extension.size() ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        m_languages.push_back(name.substr(0, name.size() - extension.size()));
    }
    // Ascending byte order: it decides the order of the Language menu and which of several
    // matching files a requested name selects.
    std::sort(m_languages.begin(), m_languages.end());
}

std::string ZemLanguage::AutoSelectLang(const std::string& name) const {
    // Only the text before the first space is matched, case-sensitively: "Portuguese (Brazil)"
    // finds the first sorted file name containing "Portuguese". A name starting with a space gives
    // an empty key, which every name contains, so the first file is chosen.
    const std::string key = name.substr(0, name.find(' '));
    for (const std::string& language : m_languages)
        if (language.find(key) != std::string::npos) return language;
    return "English";
}

bool ZemLanguage::SetLanguage(const std::string& name) {
    // The default stays when no name matches, so "lang/english.lang" is tried; if it cannot be
    // read, every text comes from the built-in English. Otherwise the first name in sorted order
    // that equals the request, contains it, or is contained in it wins.
    m_language = DEFAULT_LANG_SELECTION;
    for (const std::string& language : m_languages) {
        if (language == name || language.find(name) != std::string::npos || name.find(language) != std::string::npos) {
            m_language = language;
            break;
        }
    }
    // The header values are deliberately kept: a file without a LANGCODE= line goes on using
    // the previous file's code.
    m_menuTable.clear();
    m_stringTable.clear();
    m_dialogTable.clear();
    // Set before parsing, so a file that loads nothing still answers every ID in English.
    m_fallsBackToEnglish = true;
    ParseLanguageFile(m_language);
    return true;
}

void ZemLanguage::ParseLanguageFile(const std::string& name) {
    std::string content;
    // Any result other than usable leaves the tables empty.
    if (ReadWholeFile(m_folder + "/lang/" + name + m_strLangFileExt, kTextFileLimit, content) != FileCheck::usable)
        return;
    ParseContent(content);
}

void ZemLanguage::ParseContent(const std::string& content) {
    // Lines end with LF, CR LF or a lone CR.
    size_t start = 0;
    // "a\r\nb" gives the lines "a" and "b", but "a\r\rb" gives "a", an empty line and "b"; empty
    // lines have no '#' and no tag and add nothing. A final line without a break is parsed too.
    while (start < content.size()) {
        const size_t end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            ParseLine(content.substr(start));
            break;
        }
        ParseLine(content.substr(start, end - start));
        start = end + 1;
        if (content[end] == '\r' && start < content.size() && content[start] == '\n') ++start;
    }
}

void ZemLanguage::ParseLine(std::string line) {
    // Escapes are translated before the search for '#', header lines included.
    TranslateTab(line);

    const size_t hash = line.find('#');
    if (hash == std::string::npos) {
        if (StartsWith(line, CODEPAGETAG))
            m_codePage = HeaderNumber(line, CODEPAGETAG);
        else if (StartsWith(line, LANGTAG))
            m_languageNumber = HeaderNumber(line, LANGTAG);
        else if (StartsWith(line, SUBLANGTAG))
            m_subLanguage = HeaderNumber(line, SUBLANGTAG);
        else if (StartsWith(line, LANGCODETAG))
            m_langCode = line.substr(std::char_traits<char>::length(LANGCODETAG));
        return;  // REVISION= and every other line carry nothing
    }

    ElementArray* table = &m_stringTable;
    size_t kindEnd = hash;
    // Example: in `#M8003# "Add files"` the first '#' is at 0 and the 'M' at 1, so the entry goes
    // to the menu table and its ID starts at 2.
    if (line.find('M') == hash + 1) {
        table = &m_menuTable;
        kindEnd = hash + 1;
    } else if (line.find('D') == hash + 1) {
        table = &m_dialogTable;
        kindEnd = hash + 1;
    }

    const size_t lastHash = line.rfind('#');
    // An entry needs a second '#' with at least one character between it and the kind: "#M#" and a
    // line with a single '#' are skipped.
    if (lastHash <= 2 || lastHash <= kindEnd + 1) return;
    // The ID is read as far as its hexadecimal digits go, so a '#' inside the text (which
    // moves the last '#' into the text) does no harm.
    const std::string idText = line.substr(kindEnd + 1, lastHash - kindEnd - 1);
    const char* digits = idText.c_str();
    char* stop = nullptr;
    const unsigned long long id = std::strtoull(digits, &stop, 16);
    if (stop == digits) return;  // no hexadecimal digit: the entry has no ID and is skipped

    // The text runs from the first quote to the last, so inner quotes are kept: the example gives
    // `Add files`. With a single quote it runs to the end of the line.
    const size_t firstQuote = line.find('"');
    const size_t lastQuote = line.rfind('"');
    if (firstQuote == std::string::npos || lastQuote <= 2) return;
    std::string text =
        firstQuote == lastQuote ? line.substr(firstQuote + 1) : line.substr(firstQuote + 1, lastQuote - firstQuote - 1);
    // Duplicates are appended as well, but lookups return only the first.
    table->emplace_back(static_cast<uint32_t>(id), std::move(text));
}

void ZemLanguage::TranslateTab(std::string& text) {
    ReplaceAll(text, "/t", "\t");
    ReplaceAll(text, "/n", "\n");
    ReplaceAll(text, "/r", "\r");
}

// Reverses TranslateTab: tab, newline and carriage return become the two-character escapes of the
// file format.
void ZemLanguage::EncodeTab(std::string& text) {
    ReplaceAll(text, "\t", "/t");
    ReplaceAll(text, "\n", "/n");
    ReplaceAll(text, "\r", "/r");
}

std::string ZemLanguage::GetString(uint32_t id) const { return Lookup(&ZemLanguage::m_stringTable, id); }
std::string ZemLanguage::GetSubMenuItem(uint32_t id) const { return Lookup(&ZemLanguage::m_menuTable, id); }
std::string ZemLanguage::GetDialogString(uint32_t id) const { return Lookup(&ZemLanguage::m_dialogTable, id); }

// The index follows the sorted order of the list; an index past the end gives an empty name.
std::string ZemLanguage::GetLanguageString(size_t index) const {
    return index < m_languages.size() ? m_languages[index] : std::string();
}

// "help" with the code "de" gives "help_de". With no LANGCODE= line read so far, the result ends
// in a bare "_".
std::string ZemLanguage::MakeLangString(const ZemLanguage& table, const std::string& base) {
    return base + "_" + table.GetLangCode();
}

std::string FillPlaceholder(std::string text, const std::string& placeholder, const std::string& value) {
    const size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
    return text;
}
