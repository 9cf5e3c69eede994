// Every text the program asks for must have a text in every language file that ships.
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Ordered by kind and id only, so `where` plays no part in lookups or duplicates. A set keeps the
// first description inserted for a number, and count() can probe with an empty `where`.
struct TextRef {
    char kind;  // 'S' general string, 'M' menu text, 'D' control text
    uint32_t id;
    std::string where;
    bool operator<(const TextRef& other) const { return std::tie(kind, id) < std::tie(other.kind, other.id); }
};

// Reads in binary mode so the bytes, "\r\n" endings included, reach the regex searches unchanged.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The texts code asks for by name: every entry the build named from English.lang.
std::set<TextRef> NamedTexts() {
    std::set<TextRef> refs;
    // Each entry keeps its own name as the description shown when a language lacks it.
    for (const NamedText& text : kNamedTexts) refs.insert({text.kind, text.id, text.name});
    return refs;
}

/// The option catalogue's titles and comments, which it holds by number.
std::set<TextRef> CatalogueTexts() {
    std::set<TextRef> refs;
    // Every option row's title is required, whatever its number.
    for (int index = 0; index < ARG_OPTION_COUNT; ++index) {
        const _ArgOption& row = arg_opt[index];
        refs.insert({'S', row.titleId, std::string("title of option ") + row.name});
        // A commentId of 0 is taken as "no comment" and adds nothing to the wanted set.
        if (row.commentId != 0) refs.insert({'S', row.commentId, std::string("comment of option ") + row.name});
    }
    return refs;
}

// Any kind letter other than 'M' and 'D', 'S' included, reads the general-string table.
std::string TextOf(const ZemLanguage& table, const TextRef& ref) {
    switch (ref.kind) {
    case 'M': return table.GetSubMenuItem(ref.id);
    case 'D': return table.GetDialogString(ref.id);
    default: return table.GetString(ref.id);
    }
}

}  // namespace

TEST(LanguageCoverage, every_text_asked_for_exists_in_every_shipped_language) {
    // The wanted set is the named texts plus the option catalogue. Each loaded language must give
    // a non-empty text for every member.
    std::set<TextRef> wanted = NamedTexts();
    // The names come from the English file's entries, all of them.
    ASSERT_GT(wanted.size(), 400u);
    // A sanity check that the named list really holds menu entries. The empty description is
    // ignored by the ordering.
    ASSERT_TRUE(wanted.count({'M', kMenuText_AddFiles, ""}));
    const std::set<TextRef> catalogue = CatalogueTexts();
    // Where a catalogue number is also a named text, the set keeps the named entry's description.
    wanted.insert(catalogue.begin(), catalogue.end());

    const std::string resources = qmtest::SourceDir() + "/resources";
    ZemLanguage table;
    table.Init(resources, "English");
    ASSERT_GT(table.GetLanguageCount(), 0u);
    for (size_t index = 0; index < table.GetLanguageCount(); ++index) {
        const std::string language = table.GetLanguageString(index);
        table.SetLanguage(language);
        // Guards against a name SetLanguage did not match, which would otherwise check a different
        // language's texts.
        ASSERT_EQ(table.GetLanguage(), language);
        // Per ZemLanguageTest, a table fills texts its file lacks from the built-in English. So an
        // empty result means the text is missing from English too, or the number is unknown.
        for (const TextRef& ref : wanted)
            EXPECT_FALSE(TextOf(table, ref).empty())
                << language << ".lang lacks " << ref.kind << " " << ref.id << " (" << ref.where << ")";
    }
}

namespace {

/// The entry lines of a language file in file order, each as its kind letter and number as
/// written ("M8003", "D3FD", "6C").
std::vector<std::string> EntryKeys(const fs::path& file) {
    std::vector<std::string> keys;
    std::istringstream lines(ReadAll(file));
    // The kind letters are upper case only, and hex digits of either case follow. The key is kept
    // exactly as written, so "#067#" and "#67#" give different keys. An indented entry line does
    // not match here, although ParseLine accepts one.
    const std::regex entry(R"(^#([MD]?[0-9A-Fa-f]+)#)");
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_search(line, match, entry)) keys.push_back(match[1]);
    return keys;
}

/// What a translation must keep of a text: its placeholders in order, and the key after a tab.
std::string Fixed(const std::string& text) {
    // Collects each "%s", "%d" or "{word}" in order, then "|" and everything after the first tab.
    // For example, "Saved %d of {name}\tCtrl+S" gives "%d{name}|Ctrl+S". A text with neither
    // placeholders nor a tab gives "", so any translation of it passes.
    std::string fixed;
    const std::regex placeholder(R"(%[sd]|\{[a-z]+\})");
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) fixed += it->str();
    const size_t tab = text.find('\t');
    if (tab != std::string::npos) fixed += "|" + text.substr(tab + 1);
    return fixed;
}

std::vector<std::string> ShippedLanguageFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(qmtest::SourceDir()) / "resources/lang"))
        if (entry.path().extension() == ".lang") names.push_back(entry.path().stem().string());
    // directory_iterator order is unspecified, so the names are sorted to make the test order
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(LanguageCoverage, every_language_has_every_english_entry_with_its_placeholders_and_keys) {
    const fs::path folder = fs::path(qmtest::SourceDir()) / "resources/lang";
    // The English key list serves twice: as the lookups to make, and as the exact list every other
    // file must repeat.
    const std::vector<std::string> english = EntryKeys(folder / "English.lang");
    ASSERT_GT(english.size(), 400u);
    ZemLanguage table;
    table.Init(qmtest::SourceDir() + "/resources", "English");
    // Every entry of the English file, looked up as the program looks it up.
    std::vector<TextRef> entries;
    for (const std::string& key : english) {
        // "M8003" becomes menu 0x8003, "D3FD" becomes dialog 0x3FD, and "6C" becomes string 0x6C.
        // This matches the parser, which also reads a leading D as the dialog kind.
        const bool marked = key[0] == 'M' || key[0] == 'D';
        entries.push_back(
            {marked ? key[0] : 'S', static_cast<uint32_t>(std::stoul(key.substr(marked ? 1 : 0), nullptr, 16)), key});
    }
    std::vector<std::string> fixedInEnglish;
    // Computed once from the English table, before the loop switches the table to other languages.
    for (const TextRef& ref : entries) fixedInEnglish.push_back(Fixed(TextOf(table, ref)));

    const std::vector<std::string> languages = ShippedLanguageFiles();
    EXPECT_GE(languages.size(), 9u);
    std::set<std::string> codes;
    for (const std::string& language : languages) {
        // Same entries, same order, same spelling of each key.
        EXPECT_EQ(EntryKeys(folder / (language + ".lang")), english) << language << ": entries differ from English";
        table.SetLanguage(language);
        ASSERT_EQ(table.GetLanguage(), language);
        // insert() reports false when another language already used this code.
        EXPECT_TRUE(codes.insert(table.GetLangCode()).second) << language << " repeats code " << table.GetLangCode();
        for (size_t index = 0; index < entries.size(); ++index)
            EXPECT_EQ(Fixed(TextOf(table, entries[index])), fixedInEnglish[index])
                << language << ": entry " << entries[index].where << " keeps other placeholders or keys";
    }
}

TEST(LanguageCoverage, every_profile_and_skin_is_named_in_every_language) {
    ZemLanguage table;
    table.Init(qmtest::SourceDir() + "/resources", "English");
    std::vector<std::string> codes;
    for (const std::string& language : ShippedLanguageFiles()) {
        table.SetLanguage(language);
        // Only English is left out, so the eight codes are those of the translations.
        if (table.GetLangCode() != "enu") codes.push_back(table.GetLangCode());
    }
    ASSERT_EQ(codes.size(), 8u);

    // The regex needs a newline before "name_<code>=", so a key on a profile's very first line
    // would not count. The value must be non-empty.
    for (const auto& entry : fs::directory_iterator(fs::path(qmtest::SourceDir()) / "resources/profile")) {
        const std::string text = ReadAll(entry.path());
        for (const std::string& code : codes)
            EXPECT_TRUE(std::regex_search(text, std::regex("\nname_" + code + "=[^\r\n]+")))
                << entry.path().filename() << " has no name_" << code;
    }

    // The table the build writes each skin's descriptions from.
    const std::string names = ReadAll(fs::path(qmtest::SourceDir()) / "tools/skins/skin_names.json");
    for (const auto& entry : fs::directory_iterator(fs::path(qmtest::SourceDir()) / "resources/skin")) {
        const std::string skin = entry.path().filename().string();
        std::smatch block;
        // The block ends at the first '}', so a skin's translations must sit in a flat object.
        ASSERT_TRUE(std::regex_search(names, block, std::regex("\"" + skin + "\"\\s*:\\s*\\{([^}]*)\\}")))
            << skin << " is not in skin_names.json";
        const std::string translations = block[1];
        for (const std::string& code : codes)
            EXPECT_TRUE(std::regex_search(translations, std::regex("\"" + code + "\"\\s*:\\s*\"[^\"]+\"")))
                << skin << " has no name in " << code;
    }
}
