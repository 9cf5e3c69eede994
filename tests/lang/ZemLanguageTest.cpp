/*
 * Tests how ZemLanguage reads language files and picks a language: entry lines by kind, number and
 * quotes, duplicate numbers, the tab and newline escapes, header lines, matching of language
 * names, and falling back on the built-in English. The helpers Parse and TextOf each build a fresh
 * table from a single line. Parse finds which of the three tables the line landed in, and under
 * which number. TextOf reads that text back. LangFolder writes files under "lang/" in a temporary
 * folder, whose path is what Init takes as the resources folder.
 */
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using qmtest::TempDir;

namespace {

enum class Kind { None, String, Menu, Dialog };

struct EntryCase {
    const char* line;
    Kind kind;
    uint32_t id;
    const char* text;
};

/// Parses one line into a fresh table and reports what it added.
EntryCase Parse(const char* line, uint32_t expectedId) {
    // Only the IDs in this list can be found.
    ZemLanguage table;
    table.ParseLine(line);
    // Probe all three tables for the expected ID and the IDs the cases use.
    for (uint32_t id : {expectedId, 0u, 2u, 5u, 0x67u, 0xD2u, 0x2Au, 0x3FDu, 0x8003u, 0xABu}) {
        if (!table.GetString(id).empty()) return {line, Kind::String, id, nullptr};
        if (!table.GetSubMenuItem(id).empty()) return {line, Kind::Menu, id, nullptr};
        if (!table.GetDialogString(id).empty()) return {line, Kind::Dialog, id, nullptr};
    }
    return {line, Kind::None, 0, nullptr};
}

std::string TextOf(const char* line, Kind kind, uint32_t id) {
    // Parses the line again instead of reusing Parse's table, so each read starts from an empty
    // table.
    ZemLanguage table;
    table.ParseLine(line);
    switch (kind) {
    case Kind::String: return table.GetString(id);
    case Kind::Menu: return table.GetSubMenuItem(id);
    case Kind::Dialog: return table.GetDialogString(id);
    case Kind::None: break;
    }
    return std::string();
}

}  // namespace

TEST(LanguageFile, entry_lines_are_read_by_kind_id_and_quotes) {
    // The cases show how a line is read. The text runs to the last quote, so inner quotes stay. A
    // name after the closing quote is dropped. A missing closing quote takes the rest of the line.
    // "/t", "/n" and "/r" become control characters even inside words, so "/usr/local/not/here"
    // turns "/n" into a newline. Surrounding blanks are skipped.
    const EntryCase cases[] = {
        {"#67#\"Add files\"", Kind::String, 0x67, "Add files"},
        {"#M8003#\"&Add.../tCtrl+O\"", Kind::Menu, 0x8003, "&Add...\tCtrl+O"},
        {"#D3FD#\"Browse\"", Kind::Dialog, 0x3FD, "Browse"},
        // Kind letters are upper case only: "d" is a hex digit, "m" is no ID at all.
        {"#d3fd#\"lower case kind\"", Kind::String, 0xD3FD, "lower case kind"},
        {"#m8003#\"lower case kind\"", Kind::None, 0, nullptr},
        {"#3fd#\"lower-case hex digits\"", Kind::String, 0x3FD, "lower-case hex digits"},
        // A one-character general-string ID is dropped; a leading zero keeps it.
        {"#5#\"five\"", Kind::None, 0, nullptr},
        {"#05#\"five\"", Kind::String, 5, "five"},
        {"#M5#\"menu five\"", Kind::Menu, 5, "menu five"},
        {"#D5#\"dialog five\"", Kind::Dialog, 5, "dialog five"},
        // A general string whose hexadecimal ID begins with D reads as a dialog entry.
        {"#D2#\"meant as string 210\"", Kind::Dialog, 2, "meant as string 210"},
        {"#0D2#\"string 210\"", Kind::String, 0xD2, "string 210"},
        {"#2A#\"She said \"stop\" twice\"", Kind::String, 0x2A, "She said \"stop\" twice"},
        // The name an English entry carries after its text is not part of the text.
        {"#2A#\"She said \"stop\"\" QuoteName", Kind::String, 0x2A, "She said \"stop\""},
        {"#M8003#\"&Add.../tCtrl+O\" AddFiles", Kind::Menu, 0x8003, "&Add...\tCtrl+O"},
        {"#2A#\"rest of the line", Kind::String, 0x2A, "rest of the line"},
        {"#2A#\"Track #1 of #2\"", Kind::String, 0x2A, "Track #1 of #2"},
        {"#2A#\"two/nlines/tand a tab\"", Kind::String, 0x2A, "two\nlines\tand a tab"},
        {"#2A#\"/usr/local/not/here\"", Kind::String, 0x2A, "/usr/local\not/here"},
        {"  #AB#  \"indented\"  ", Kind::String, 0xAB, "indented"},
        {"#2A#no quotes", Kind::None, 0, nullptr},
        {"#2A#", Kind::None, 0, nullptr},
        {"#ZZ#\"no hex digit\"", Kind::None, 0, nullptr},
        {"just a comment line", Kind::None, 0, nullptr},
        {"", Kind::None, 0, nullptr},
    };
    for (const EntryCase& expected : cases) {
        const EntryCase found = Parse(expected.line, expected.id);
        EXPECT_EQ(found.kind, expected.kind) << expected.line;
        // Expected-None cases have no ID or text to compare.
        if (expected.kind == Kind::None) continue;
        EXPECT_EQ(found.id, expected.id) << expected.line;
        EXPECT_EQ(TextOf(expected.line, expected.kind, expected.id), expected.text) << expected.line;
    }
}

TEST(LanguageFile, first_of_duplicate_ids_wins_and_unknown_ids_are_empty) {
    ZemLanguage table;
    table.ParseLine("#67#\"first\"");
    table.ParseLine("#67#\"second\"");
    table.ParseLine("#M67#\"menu\"");
    // The second line for string 0x67 was ignored. The menu entry under the same number is a
    // separate table.
    EXPECT_EQ(table.GetString(0x67), "first");
    EXPECT_EQ(table.GetSubMenuItem(0x67), "menu");
    EXPECT_EQ(table.GetDialogString(0x67), "");
    EXPECT_EQ(table.GetString(0x68), "");
}

TEST(LanguageFile, escapes_round_trip) {
    std::string text = "a/tb/nc/rd";
    // Both are static and change the string in place. EncodeTab undoes TranslateTab exactly for
    // these three escapes.
    ZemLanguage::TranslateTab(text);
    EXPECT_EQ(text, "a\tb\nc\rd");
    ZemLanguage::EncodeTab(text);
    EXPECT_EQ(text, "a/tb/nc/rd");
}

namespace {

/// A Resources folder with language files.
struct LangFolder {
    explicit LangFolder(std::initializer_list<std::pair<const char*, const char*>> files) {
        // Each file goes under "lang/", the folder Init looks in below the path it is given.
        for (const auto& [name, content] : files) dir.WriteFile(std::string("lang/") + name, content);
    }
    TempDir dir;
};

}  // namespace

TEST(LanguageFile, header_lines_set_values_and_survive_a_file_without_them) {
    LangFolder folder({
        {"English.lang", "CODEPAGE=1252\r\nLANGUAGE= 9x\r\nSUBLANG=1\rLANGCODE=enu \nREVISION=7\n#067#\"Hello\"\n"},
        {"Plain.lang", "#067#\"Plain hello\"\n"},
        {"README.txt", "not a language"},
    });
    ZemLanguage table;
    table.Init(folder.dir.Path(), "English");
    EXPECT_EQ(table.GetCodePage(), 1252);
    EXPECT_EQ(table.GetLanguageNumber(), 9);
    EXPECT_EQ(table.GetSubLanguage(), 1);
    EXPECT_EQ(table.GetLangCode(), "enu ");
    EXPECT_EQ(table.GetString(0x67), "Hello");
    EXPECT_EQ(ZemLanguage::MakeLangString(table, "iPod"), "iPod_enu ");

    // Plain.lang has no header lines, so the header values loaded from English stay in place.
    table.SetLanguage("Plain");
    EXPECT_EQ(table.GetString(0x67), "Plain hello");
    EXPECT_EQ(table.GetLangCode(), "enu ") << "kept from the previous file";
    EXPECT_EQ(table.GetCodePage(), 1252);
}

TEST(LanguageSelection, names_are_matched_as_the_menu_and_start_up_expect) {
    // Files are created out of order. The list comes back sorted by name, and an index past the
    // end gives "".
    LangFolder folder({{"German.lang", ""}, {"English.lang", ""}, {"EnglishUK.lang", ""}, {"Chinese.lang", ""}});
    ZemLanguage table;
    table.Init(folder.dir.Path(), "");
    ASSERT_EQ(table.GetLanguageCount(), 4u);
    EXPECT_EQ(table.GetLanguageString(0), "Chinese");
    EXPECT_EQ(table.GetLanguageString(1), "English");
    EXPECT_EQ(table.GetLanguageString(2), "EnglishUK");
    EXPECT_EQ(table.GetLanguageString(3), "German");
    EXPECT_EQ(table.GetLanguageString(9), "");

    struct Case {
        const char* requested;
        // AutoSelectLang only returns a list name; SetLanguage in the next field actually loads a
        // file.
        const char* autoSelected;  // AutoSelectLang
        const char* loaded;        // SetLanguage with the requested name
    };
    // For SetLanguage, "EnglishUK" loads English, " English" loads English, and a name it cannot
    // match reports "english" in lower case.
    const Case cases[] = {
        {"English (U.S.)", "English", "English"}, {"German (Austria)", "German", "German"},
        {"EnglishUK", "EnglishUK", "English"},  // the shorter name first in the list wins
        {" English", "Chinese", "English"},     // empty key: the first language
        {"Klingon", "English", "english"},      // nothing matches
        {"Engl", "English", "English"},         // the entry contains the name
        {"english", "English", "english"},      // case-sensitive
    };
    for (const Case& c : cases) {
        // AutoSelectLang is checked first. Each SetLanguage then runs on the table left by the
        // previous case.
        EXPECT_EQ(table.AutoSelectLang(c.requested), c.autoSelected) << c.requested;
        table.SetLanguage(c.requested);
        EXPECT_EQ(table.GetLanguage(), c.loaded) << c.requested;
    }
}

TEST(LanguageSelection, without_language_files_every_lookup_is_empty) {
    TempDir empty;
    ZemLanguage table;
    // Init succeeds without any file. The language reads "english", the code is empty, and
    // MakeLangString gives just the prefix and "_".
    EXPECT_TRUE(table.Init(empty.Path(), "English (U.S.)"));
    EXPECT_EQ(table.GetLanguageCount(), 0u);
    EXPECT_EQ(table.GetLanguage(), "english");
    EXPECT_EQ(table.GetString(0x67), "");
    EXPECT_EQ(ZemLanguage::MakeLangString(table, "iPod"), "iPod_");
}

TEST(LanguageFile, texts_a_file_lacks_come_from_the_built_in_english) {
    // The length is given explicitly because the literal holds NUL bytes.
    const std::string binary(
        "\x7f"
        "ELF\x02\x01\x01\0\0#\x01\xff\"\x80",
        16);
    LangFolder folder({{"Empty.lang", ""}, {"Binary.lang", binary.c_str()}, {"Partial.lang", "#M8003#\"&Ajouter\"\n"}});
    ZemLanguage english;
    // A table filled only through ParseContent has no fallback, so the menu text stays empty.
    english.ParseContent("");  // a bare table falls back on nothing
    EXPECT_EQ(english.GetSubMenuItem(kMenuText_AddFiles), "");

    const ZemLanguage& builtIn = ZemLanguage::BuiltInEnglish();
    ASSERT_FALSE(builtIn.GetSubMenuItem(kMenuText_Remove).empty()) << "the shipped English file is built in";
    // "Missing" has no file at all. Empty, unreadable, partial and absent files must all give the
    // built-in text for numbers the file lacks.
    for (const char* name : {"Empty", "Binary", "Partial", "Missing"}) {
        ZemLanguage table;
        table.Init(folder.dir.Path(), name);
        EXPECT_EQ(table.GetSubMenuItem(kMenuText_Remove), builtIn.GetSubMenuItem(kMenuText_Remove)) << name;
        EXPECT_EQ(table.GetString(kText_StatusWaiting), builtIn.GetString(kText_StatusWaiting)) << name;
        EXPECT_EQ(table.GetDialogString(kDialogText_Add), builtIn.GetDialogString(kDialogText_Add)) << name;
        // The fallback supplies only numbers the built-in English knows.
        EXPECT_EQ(table.GetString(0xFFFFF), "") << name << ": a number nobody knows";
    }
    ZemLanguage partial;
    partial.Init(folder.dir.Path(), "Partial");
    // Ties the Partial file's one entry, M8003, to the named menu text checked below.
    static_assert(kMenuText_AddFiles == 0x8003, "the partial file's one entry");
    EXPECT_EQ(partial.GetSubMenuItem(kMenuText_AddFiles), "&Ajouter") << "what the file has, it gives";
}
