// Every reader of the application's own files (preferences, the enabled profiles, profiles,
// language files, skin descriptions) goes on with its defaults when a file is larger than
// the limit, instead of spending the start on it; the preferences file is kept, moved aside,
// when a setting is next written.
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/EnabledProfiles.h"
#include "profile/ProfileFromFile.h"
#include "settings/AppPref.h"
#include "skin/SkinInfo.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using qmtest::ScopedCwd;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

/// Comment lines enough to take a file past the 4 MB limit, after what it holds.
std::string Padded(const std::string& text) {
    std::string padded = text;
    while (padded.size() <= (4u << 20)) padded += "# " + std::string(1000, '-') + "\n";
    return padded;
}

}  // namespace

TEST(SkippedFiles, files_past_the_limit_give_the_readers_defaults) {
    TempDir dir;
    ScopedCwd cwd(dir.Path());
    const std::string resources = "Quillmark.app/Contents/Resources";
    fs::create_directories(dir.Path() + "/" + resources);
    g_pref.SetAppName("Quillmark");
    std::ifstream german(qmtest::SourceDir() + "/resources/lang/Deutsch (Germany).lang", std::ios::binary);
    const std::string germanText((std::istreambuf_iterator<char>(german)), std::istreambuf_iterator<char>());
    ASSERT_NE(germanText.find("#379#"), std::string::npos);

    struct Case {
        const char* name;
        std::string file;     // relative to the test's folder
        std::string content;  // what a reader would take, before the padding
        std::function<std::string()> read;
        std::string expected;  // the reader's default
    };
    const Case cases[] = {
        {"preferences", resources + "/config.ini", "[Preferences]\nlanguage=French\n",
         [] { return g_pref.GetString("language", "Preferences", "none"); }, "none"},
        {"enabled profiles", resources + "/preferences.ini", "a.pf\nb.pf\n",
         [&] {
             std::vector<std::string> names;
             return std::string(CEnabledProfiles::ReadList(dir.Path() + "/" + resources + "/preferences.ini", names)
                                    ? "read"
                                    : "all profiles");
         },
         "all profiles"},
        // A name of 10 MB.
        {"profile", "profile/big.pf", "[Main]\nName=" + std::string(10u << 20, 'N') + "\n[Parameter]\n",
         [&] { return CProfileFromFile(dir.Path() + "/profile/big.pf").GetProfileName(false); }, ""},
        {"language file", "lang/Deutsch (Germany).lang", germanText,
         [&] {
             ZemLanguage language;
             language.Init(dir.Path(), "Deutsch (Germany)");
             return language.GetString(kText_MessageTitle);
         },
         "Message"},
        {"skin description", "skin/big/skin_imac.ini", "[Main]\nName=Big\n",
         [&] { return CSkinInfo(dir.Path() + "/skin/big").GetName(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.WriteFile(c.file, Padded(c.content));
        EXPECT_EQ(c.read(), c.expected);
    }

    // The preferences file is not written over: it is kept as it was, beside the new one.
    const std::string config = dir.Path() + "/" + resources + "/config.ini";
    const uintmax_t size = fs::file_size(config);
    ASSERT_TRUE(g_pref.PutString("OutputDir", "/home/ann/out", "Preferences"));
    EXPECT_EQ(fs::file_size(config + ".damaged"), size);
    EXPECT_EQ(g_pref.GetString("OutputDir", "Preferences", ""), "/home/ann/out");
    EXPECT_EQ(g_pref.GetString("language", "Preferences", "none"), "none");
    EXPECT_LT(fs::file_size(config), 1000u);
}
