/*
 * Checks the start-up helpers against small inputs built on the spot. They cover where the bundle
 * lies given an executable path, how a bundle's UserLanguage maps to a language name, and what
 * product record a plist yields. They also cover how an INI file fills the record when the plist
 * has none, which display name and language are picked, and how command-line paths are resolved.
 * Plists are written into a temporary folder and loaded through LoadPlist. Tests that read files
 * relative to the working folder first switch into that folder with ScopedCwd, and several share
 * the global g_pref after setting its app name.
 */
#include "app/AppStartup.h"
#include "lang/ZemLanguage.h"
#include "settings/AppPref.h"
#include "settings/BundleInfo.h"
#include "settings/BundleLocation.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/intl.h>

#include <filesystem>
#include <sstream>

using qmtest::ScopedCwd;
using qmtest::TempDir;

namespace {

// Turns a toolkit language id into the English name wxLocale reports, as UTF-8, so the expected
// file names below are tied to the names the toolkit itself hands to the language picker.
std::string FromWxName(int language) { return std::string(wxLocale::GetLanguageName(language).utf8_str()); }

// Wraps dictionary entries in the plist header and a top-level dict, so
// Plist("<key>A</key><string>b</string>") yields a whole document whose only entry is A.
std::string Plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

// One entry of the ProductInfo array: the package's CurrentUsedPackage state, "selected" or
// "unselected" in the rows below, followed by the package's own fields.
std::string Package(const std::string& state, const std::string& fields) {
    return "<dict><key>CurrentUsedPackage</key><string>" + state + "</string>" + fields + "</dict>";
}

// The five product fields; when their package is selected, the tests expect each one to land in
// the matching member of the record.
const char* const kAllFields =
    "<key>FeedBack</key><string>mailto:team@example.org</string>"
    "<key>Copyright</key><string>© 2026 Team</string>"
    "<key>LongCompanyName</key><string>Team</string>"
    "<key>CompanyUrl</key><string>https://example.org/</string>"
    "<key>ProductVersion</key><string>1.2.3</string>";

// Each call writes over the same Info.plist in dir, so rows sharing one TempDir never read each
// other's text.
CBundleInfo LoadPlist(const TempDir& dir, const std::string& text) {
    CBundleInfo bundle;
    bundle.Load(dir.WriteFile("Info.plist", text));
    return bundle;
}

}  // namespace

TEST(Startup, bundle_is_found_from_the_executable_path) {
    // The path holds a space and the binary is not named after the app: the folder is expected to
    // be the one holding Quillmark.app, and the name to come from the .app folder.
    const BundleLocation inside = LocateBundle("/opt/my apps/Quillmark.app/Contents/MacOS/qm-renamed");
    EXPECT_TRUE(inside.inBundle);
    EXPECT_EQ(inside.folder, "/opt/my apps");
    EXPECT_EQ(inside.appName, "Quillmark");

    // Outside a bundle the app name is expected to fall back to the executable's file name.
    const BundleLocation outside = LocateBundle("/usr/bin/quillmark");
    EXPECT_FALSE(outside.inBundle);
    EXPECT_EQ(outside.appName, "quillmark");
}

TEST(Startup, user_language_prefix_names_the_language) {
    // Expected values are language file names, not codes: de_DE gives Germany, pt_BR and the empty
    // string fall back to English, and both ja and jp give Japanese.
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE", "Germany"},   {"pt_BR", "English"}, {"ja", "Japanese"}, {"jp", "Japanese"},
        {"zh-Hans", "Chinese"}, {"fr", "French"},     {"en", "English"},  {"", "English"},
    };
    for (const auto& [value, language] : cases) EXPECT_EQ(LanguageFromUserLanguage(value), language) << value;
}

TEST(Startup, product_information_comes_from_selected_packages) {
    TempDir dir;
    // The result column is GetProductInfo's return: the rows expect 1 only where a selected
    // package was read, and 0 for unselected packages, a missing array or text that is not XML. A
    // UserLanguage entry is expected to fill the language even when the return is 0.
    struct Case {
        std::string plist;
        int result;
        const char* version;
        const char* language;
        const char* diagnostics;
    };
    // clang-format off
    const Case cases[] = {
        {Plist("<key>UserLanguage</key><string>de_DE</string><key>ProductInfo</key><array>" +
               Package("selected", kAllFields) + "</array>"),
         1, "1.2.3", "Germany", ""},
        {Plist("<key>ProductInfo</key><array>" + Package("unselected", kAllFields) + "</array>"), 0, "", "", ""},
        {Plist("<key>UserLanguage</key><string>fr</string>"), 0, "", "French", ""},
        // A later selected package wins; its missing fields are reported.
        {Plist("<key>ProductInfo</key><array>" + Package("selected", kAllFields) +
               Package("selected", "<key>Copyright</key><string>x</string>") + "</array>"),
         1, "", "",
         "\ntheInfo.feedback lose\n\ntheInfo.company_name lose\n\ntheInfo.product_version  lose\n"},
        {"this is not xml", 0, "", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A fresh record and stream for every row, so a value left by an earlier row cannot make a
        // later row pass.
        _AppInfo record;
        std::ostringstream diagnostics;
        EXPECT_EQ(GetProductInfo(LoadPlist(dir, c.plist), record, diagnostics), c.result) << c.plist;
        EXPECT_EQ(record.product_version, c.version) << c.plist;
        EXPECT_EQ(record.language, c.language) << c.plist;
        // The diagnostics are compared byte for byte, newlines and spacing included; rows without
        // a missing field expect nothing written.
        EXPECT_EQ(diagnostics.str(), c.diagnostics) << c.plist;
    }

    // Only the first row is loaded again here, to check the four text fields the table leaves out;
    // its diagnostics go to a stream nobody reads.
    _AppInfo record;
    std::ostringstream ignored;
    GetProductInfo(LoadPlist(dir, cases[0].plist), record, ignored);
    EXPECT_EQ(record.feedback, "mailto:team@example.org");
    EXPECT_EQ(record.copyright, "© 2026 Team");
    EXPECT_EQ(record.company_name, "Team");
    EXPECT_EQ(record.company_url, "https://example.org/");
}

TEST(Startup, without_product_information_the_preferences_fill_the_record) {
    TempDir dir;
    // The temp folder becomes the working folder, so the relative Quillmark.app path written below
    // resolves inside it, matching the app name set on g_pref.
    ScopedCwd cwd(dir.Path());
    g_pref.SetAppName("Quillmark");
    // The INI supplies three fields; company_name has no key there and is expected to stay empty,
    // while the language still comes from the plist's ja_JP.
    dir.WriteFile("Quillmark.app/Contents/Resources/config.ini",
                  "[PloverInfo]\nCopyRight=Old copyright\nFeedBack=mailto:a@b.c\nProductVersion=0.9\n");
    std::ostringstream ignored;
    InitAppInfo(LoadPlist(dir, Plist("<key>UserLanguage</key><string>ja_JP</string>")), g_pref, ignored);
    EXPECT_EQ(g_pref.GetAppInfo().copyright, "Old copyright");
    EXPECT_EQ(g_pref.GetAppInfo().feedback, "mailto:a@b.c");
    EXPECT_EQ(g_pref.GetAppInfo().product_version, "0.9");
    EXPECT_EQ(g_pref.GetAppInfo().company_name, "");
    EXPECT_EQ(g_pref.GetAppInfo().language, "Japanese");
}

TEST(Startup, display_name_is_the_bundles_only_on_a_japanese_system) {
    TempDir dir;
    const CBundleInfo bundle = LoadPlist(dir, Plist("<key>BundleDisplayName</key><string>クイルマーク</string>"));
    // "JAPANESE" in capitals still counts as a Japanese system, so the match is expected to ignore
    // case. Any other system name, or a bundle with no BundleDisplayName, gives the fallback
    // passed last.
    EXPECT_EQ(GetDisplayName(bundle, "JAPANESE", "Quillmark"), "クイルマーク");
    EXPECT_EQ(GetDisplayName(bundle, "English (U.S.)", "Quillmark"), "Quillmark");
    EXPECT_EQ(GetDisplayName(CBundleInfo(), "Japanese", "Quillmark"), "Quillmark");
}

TEST(Startup, language_comes_from_preferences_then_bundle_then_system_and_is_stored) {
    struct Case {
        const char* stored;          // "Preferences"/"language" before start
        const char* bundleLanguage;  // from "UserLanguage"
        const char* systemName;
        const char* chosen;
    };
    // The rows walk down the order. A stored name beats the bundle, and the bundle beats the
    // system name. A system name like "French (France)" reaches the French file, and with nothing
    // known the choice is English. A stored name with no .lang file also ends at English, and the
    // check below expects the chosen name, not the stored one, to be written back.
    const Case cases[] = {
        {"French", "Germany", "English (U.S.)", "French"},
        {"", "Germany", "French (France)", "Germany"},
        {"", "", "French (France)", "French"},
        {"", "", "", "English"},
        {"Klingon", "", "", "English"},  // no such file: English, which is what gets stored
    };
    for (const Case& c : cases) {
        TempDir dir;
        ScopedCwd cwd(dir.Path());
        g_pref.SetAppName("Quillmark");
        // Only three language files exist in each fresh folder, each holding a single LANGCODE
        // line, so a choice can only land on one of them or on English.
        for (const char* name : {"English", "French", "Germany"})
            dir.WriteFile(std::string("Quillmark.app/Contents/Resources/lang/") + name + ".lang", "LANGCODE=x\n");
        if (*c.stored) g_pref.PutString("language", c.stored, "Preferences");
        _AppInfo info;
        info.language = c.bundleLanguage;
        // The bundle's language reaches InitLanguage only through the app info held by g_pref.
        g_pref.SetAppInfo(info);

        ZemLanguage language;
        InitLanguage(g_pref, language, c.systemName);
        EXPECT_EQ(language.GetLanguage(), c.chosen) << c.stored << "|" << c.bundleLanguage << "|" << c.systemName;
        EXPECT_EQ(g_pref.GetString("language", "Preferences", ""), c.chosen);
    }
}

TEST(Startup, relative_command_line_files_are_taken_from_the_callers_folder) {
    struct Case {
        const char* argument;
        const char* caller;
        const char* expected;
    };
    // Rows cover joining onto the caller's folder, dropping "." and ".." segments, keeping spaces
    // and non-ASCII bytes, leaving an absolute path alone, and an empty caller folder.
    const Case cases[] = {
        {"clips/a.mp4", "/home/me", "/home/me/clips/a.mp4"},
        {"./a b.mp4", "/home/me", "/home/me/a b.mp4"},
        {"../other/ü.mov", "/home/me/x", "/home/me/other/ü.mov"},
        {"/abs/clip.mp4", "/home/me", "/abs/clip.mp4"},
        {"clip.mp4", "", "clip.mp4"},  // no caller folder known: left as it is
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveCommandLinePath(c.argument, c.caller), c.expected) << c.argument;
}

// Reads the language files shipped in the source tree's resources folder, so the expected values
// are those files' names. The first ten rows feed the toolkit's own names for system languages,
// German and Austrian German both reaching the German file. The rest feed LanguageFromUserLanguage
// results, with nl falling back to English.
TEST(Startup, each_shipped_language_is_chosen_by_its_system_language_and_bundle_setting) {
    // The names the toolkit gives the system's language, and the bundle's two-letter settings.
    const struct {
        std::string requested;
        const char* file;
    } cases[] = {
        {FromWxName(wxLANGUAGE_ENGLISH_US), "English"},
        {FromWxName(wxLANGUAGE_GERMAN), "Deutsch (Germany)"},
        {FromWxName(wxLANGUAGE_GERMAN_AUSTRIAN), "Deutsch (Germany)"},
        {FromWxName(wxLANGUAGE_FRENCH),
         "Fran\xC3\xA7"
         "ais (French)"},
        {FromWxName(wxLANGUAGE_SPANISH), "Espa\xC3\xB1ol (Spanish)"},
        {FromWxName(wxLANGUAGE_ITALIAN), "Italiano (Italian)"},
        {FromWxName(wxLANGUAGE_PORTUGUESE_BRAZILIAN), "Portugu\xC3\xAAs do Brasil (Portuguese)"},
        {FromWxName(wxLANGUAGE_RUSSIAN), "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9 (Russian)"},
        {FromWxName(wxLANGUAGE_CHINESE_SIMPLIFIED), "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87 (Chinese)"},
        {FromWxName(wxLANGUAGE_JAPANESE), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E (Japanese)"},
        {LanguageFromUserLanguage("de_DE"), "Deutsch (Germany)"},
        {LanguageFromUserLanguage("fr"),
         "Fran\xC3\xA7"
         "ais (French)"},
        {LanguageFromUserLanguage("zh_CN"), "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87 (Chinese)"},
        {LanguageFromUserLanguage("ja"), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E (Japanese)"},
        {LanguageFromUserLanguage("jp"), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E (Japanese)"},
        {LanguageFromUserLanguage("nl"), "English"},
    };
    // One ZemLanguage serves every row, so each Init must replace the previous choice rather than
    // build on it.
    ZemLanguage language;
    for (const auto& c : cases) {
        language.Init(qmtest::SourceDir() + "/resources", c.requested);
        EXPECT_EQ(language.GetLanguage(), c.file) << c.requested;
        // A name chosen once is found again by itself at the next start.
        language.Init(qmtest::SourceDir() + "/resources", language.GetLanguage());
        EXPECT_EQ(language.GetLanguage(), c.file);
    }
}
