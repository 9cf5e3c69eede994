// Every text number the program asks for must have a text in every language file that ships.
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct TextRef {
    char kind;  // 'S' general string, 'M' menu text, 'D' control text
    uint32_t id;
    std::string where;
    bool operator<(const TextRef& other) const { return std::tie(kind, id) < std::tie(other.kind, other.id); }
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> SourceFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"app", "lang", "profile", "player", "joblist", "process", "dvd", "skin", "ui"}) {
        const fs::path root = fs::path(qmtest::SourceDir()) / folder;
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".cpp" || extension == ".h") files.push_back(entry.path());
        }
    }
    return files;
}

/// The numbers asked for in the sources: lookups with a number written out or with a named
/// constant in capitals defined as `NAME = number` (also `NAME = SomeMacro(number)`).
std::set<TextRef> TextsAskedForBySources() {
    const std::vector<fs::path> files = SourceFiles();
    std::map<std::string, uint32_t> constants;
    const std::regex definition(R"(\b([A-Z][A-Z0-9_]*)\s*=\s*(?:\w+\(\s*)?(\d+)\s*\)?\s*[,;])");
    for (const fs::path& file : files) {
        const std::string text = ReadAll(file);
        for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it)
            constants.emplace((*it)[1], static_cast<uint32_t>(std::stoul((*it)[2])));
    }

    const std::pair<std::regex, char> lookups[] = {
        {std::regex(R"(\b(?:GetString|LangString)\(\s*(\w+)\s*\))"), 'S'},
        {std::regex(R"(\b(?:GetSubMenuItem|LangMenu)\(\s*(\w+)\s*\))"), 'M'},
        {std::regex(R"(\bAppendCommand\(\s*\w+\s*,\s*(\w+)\s*\))"), 'M'},
        {std::regex(R"(\b(?:GetDialogString|LangDialog)\(\s*(\w+)\s*\))"), 'D'},
    };
    std::set<TextRef> refs;
    for (const fs::path& file : files) {
        const std::string text = ReadAll(file);
        for (const auto& [pattern, kind] : lookups) {
            for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
                const std::string argument = (*it)[1];
                if (std::isdigit(static_cast<unsigned char>(argument[0])))
                    refs.insert({kind, static_cast<uint32_t>(std::stoul(argument)), file.filename().string()});
                else if (const auto found = constants.find(argument); found != constants.end())
                    refs.insert({kind, found->second, file.filename().string() + " " + argument});
            }
        }
    }
    return refs;
}

/// Every text of the product, listed by kind and number with its place of use.
std::set<TextRef> TextsOfTheProduct() {
    std::set<TextRef> refs;
    std::istringstream list(ReadAll(fs::path(qmtest::SourceDir()) / "tests/lang/english_ids.txt"));
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        TextRef ref{};
        if (fields >> ref.kind >> ref.id) {
            std::getline(fields, ref.where);
            refs.insert(ref);
        }
    }
    return refs;
}

std::set<TextRef> CatalogueTexts() {
    std::set<TextRef> refs;
    for (int index = 0; index < ARG_OPTION_COUNT; ++index) {
        const _ArgOption& row = arg_opt[index];
        refs.insert({'S', row.titleId, std::string("title of option ") + row.name});
        if (row.commentId != 0) refs.insert({'S', row.commentId, std::string("comment of option ") + row.name});
    }
    return refs;
}

std::string TextOf(const ZemLanguage& table, const TextRef& ref) {
    switch (ref.kind) {
    case 'M': return table.GetSubMenuItem(ref.id);
    case 'D': return table.GetDialogString(ref.id);
    default: return table.GetString(ref.id);
    }
}

}  // namespace

TEST(LanguageCoverage, every_text_asked_for_exists_in_every_shipped_language) {
    const std::set<TextRef> fromSources = TextsAskedForBySources();
    // The scan must see the menus, or it sees nothing at all.
    ASSERT_TRUE(fromSources.count({'M', 32771, ""})) << "the source scan found no menu lookups";
    ASSERT_TRUE(fromSources.count({'M', 28672, ""}));

    std::set<TextRef> wanted = fromSources;
    for (const std::set<TextRef>& more : {TextsOfTheProduct(), CatalogueTexts()})
        wanted.insert(more.begin(), more.end());

    const std::string resources = qmtest::SourceDir() + "/resources";
    ZemLanguage table;
    table.Init(resources, "English");
    ASSERT_GT(table.GetLanguageCount(), 0u);
    for (size_t index = 0; index < table.GetLanguageCount(); ++index) {
        const std::string language = table.GetLanguageString(index);
        table.SetLanguage(language);
        ASSERT_EQ(table.GetLanguage(), language);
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
    const std::regex entry(R"(^#([MD]?[0-9A-Fa-f]+)#)");
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_search(line, match, entry)) keys.push_back(match[1]);
    return keys;
}

/// What a translation must keep of a text: its placeholders in order, and the key after a tab.
std::string Fixed(const std::string& text) {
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
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(LanguageCoverage, every_language_has_every_english_entry_with_its_placeholders_and_keys) {
    const fs::path folder = fs::path(qmtest::SourceDir()) / "resources/lang";
    const std::vector<std::string> english = EntryKeys(folder / "English.lang");
    ASSERT_GT(english.size(), 400u);
    ZemLanguage table;
    table.Init(qmtest::SourceDir() + "/resources", "English");
    // Every entry of the English file, looked up as the program looks it up.
    std::vector<TextRef> entries;
    for (const std::string& key : english) {
        const bool marked = key[0] == 'M' || key[0] == 'D';
        entries.push_back(
            {marked ? key[0] : 'S', static_cast<uint32_t>(std::stoul(key.substr(marked ? 1 : 0), nullptr, 16)), key});
    }
    std::vector<std::string> fixedInEnglish;
    for (const TextRef& ref : entries) fixedInEnglish.push_back(Fixed(TextOf(table, ref)));

    const std::vector<std::string> languages = ShippedLanguageFiles();
    EXPECT_GE(languages.size(), 9u);
    std::set<std::string> codes;
    for (const std::string& language : languages) {
        EXPECT_EQ(EntryKeys(folder / (language + ".lang")), english) << language << ": entries differ from English";
        table.SetLanguage(language);
        ASSERT_EQ(table.GetLanguage(), language);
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
        if (table.GetLangCode() != "enu") codes.push_back(table.GetLangCode());
    }
    ASSERT_EQ(codes.size(), 8u);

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
        ASSERT_TRUE(std::regex_search(names, block, std::regex("\"" + skin + "\"\\s*:\\s*\\{([^}]*)\\}")))
            << skin << " is not in skin_names.json";
        const std::string translations = block[1];
        for (const std::string& code : codes)
            EXPECT_TRUE(std::regex_search(translations, std::regex("\"" + code + "\"\\s*:\\s*\"[^\"]+\"")))
                << skin << " has no name in " << code;
    }
}
