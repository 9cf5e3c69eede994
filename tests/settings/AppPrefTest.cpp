/*
 * Tests the global preference store g_pref against a bundle folder tree built inside a fresh
 * working directory. The tests cover the derived folders, typed reads with defaults, writes that
 * reach config.ini at once, environment expansion, rejection of malformed numbers, and failed
 * reads or writes that yield only defaults. The fixture creates Contents/Resources and sets the
 * application name before each test, so every path the store derives lands inside the temporary
 * folder. The last test counts parses through GetConfigLoads to check that many reads share one
 * parse until the file on disk changes.
 */
#include "settings/AppPref.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;

namespace {

/// A bundle folder layout in a fresh folder, with the store pointed at it.
class PrefTest : public ::testing::Test {
protected:
    // m_dir is declared before m_cwd, so the temporary folder exists before m_cwd takes its path,
    // and the bundle folders are made inside it before any test reads the store.
    PrefTest() : m_cwd(m_dir.Path()) {
        std::filesystem::create_directories(m_dir.Path() + "/Quillmark.app/Contents/Resources");
        // The name given here is the bundle folder name that every path checked below is built
        // from.
        g_pref.SetAppName("Quillmark");
    }
    // Returns the full path of the written file; the last test keeps it for renaming and changing
    // timestamps.
    std::string WriteConfig(const std::string& text) {
        return m_dir.WriteFile("Quillmark.app/Contents/Resources/config.ini", text);
    }
    std::string ReadConfig() { return m_dir.ReadFile("Quillmark.app/Contents/Resources/config.ini"); }

    TempDir m_dir;
    ScopedCwd m_cwd;
};

}  // namespace

TEST_F(PrefTest, folders_follow_the_working_directory_and_bundle_name) {
    const std::string resources = m_dir.Path() + "/Quillmark.app/Contents/Resources";
    // The bundle folder is Resources; the run folder is its sibling MacOS, and skin, profile, lang
    // and help sit inside Resources.
    EXPECT_EQ(g_pref.GetAppBuddleDir(), resources);
    EXPECT_EQ(g_pref.GetAppRunDir(), m_dir.Path() + "/Quillmark.app/Contents/MacOS");
    EXPECT_EQ(g_pref.GetAppSkinDir(), resources + "/skin");
    EXPECT_EQ(g_pref.GetAppProfileDir(), resources + "/profile");
    EXPECT_EQ(g_pref.GetAppLangDir(), resources + "/lang");
    EXPECT_EQ(g_pref.GetAppHelpDir(), resources + "/help");
    // The application folder is the one that holds the bundle, here the working directory itself.
    EXPECT_EQ(g_pref.GetAppDir(), m_dir.Path());
}

TEST_F(PrefTest, missing_file_gives_every_default) {
    // No config.ini has been written, so each typed getter returns the default it is passed.
    EXPECT_EQ(g_pref.GetString("ProgressNum", "Preferences", "2"), "2");
    EXPECT_EQ(g_pref.GetInt("Overwrite", "Preferences", 0), 0);
    EXPECT_EQ(g_pref.GetInt("WinX", "Preferences", 17), 17);
    EXPECT_DOUBLE_EQ(g_pref.GetDouble("Ratio", "Preferences", 1.5), 1.5);
    // Reading alone creates no file.
    EXPECT_FALSE(std::filesystem::exists(g_pref.GetConfigPath()));
}

TEST_F(PrefTest, empty_value_reads_as_missing) {
    WriteConfig("[Preferences]\nOutputDir=\nlanguage=French\n");
    // A key that is present with an empty value counts as absent, so the default wins.
    EXPECT_EQ(g_pref.GetString("OutputDir", "Preferences", "/fallback"), "/fallback");
    EXPECT_EQ(g_pref.GetString("language", "Preferences", ""), "French");
    // Keys are looked up per section: language exists only under Preferences.
    EXPECT_EQ(g_pref.GetString("language", "Other", "none"), "none");
}

TEST_F(PrefTest, put_is_on_disk_and_read_back_at_once) {
    // The value holds a non-ASCII letter and a space, to check that both round-trip unchanged.
    EXPECT_TRUE(g_pref.PutString("OutputDir", "/home/ann/Vidéos/out put", "Preferences"));
    EXPECT_TRUE(g_pref.PutInt("WinX", -40, "Preferences"));
    EXPECT_TRUE(g_pref.PutDWord("Big", 1234567890L, "Numbers"));
    EXPECT_TRUE(g_pref.PutDouble("Ratio", 0.25, "Numbers"));
    // Each read follows its write with no reload step in between.
    EXPECT_EQ(g_pref.GetString("OutputDir", "Preferences", ""), "/home/ann/Vidéos/out put");
    EXPECT_EQ(g_pref.GetInt("WinX", "Preferences", 0), -40);
    EXPECT_EQ(g_pref.GetDWord("Big", "Numbers", 0), 1234567890L);
    EXPECT_DOUBLE_EQ(g_pref.GetDouble("Ratio", "Numbers", 0), 0.25);
    const std::string text = ReadConfig();
    EXPECT_NE(text.find("[Preferences]"), std::string::npos);
    // The integer is written as key=value in plain decimal with its sign.
    EXPECT_NE(text.find("WinX=-40"), std::string::npos);
    EXPECT_NE(text.find("Vidéos"), std::string::npos) << "stored as UTF-8";
}

TEST_F(PrefTest, environment_references_expand_in_stored_and_default_values) {
    ScopedEnv home("QMTEST_BASE", "/srv/media");
    // Both the $NAME and ${NAME} forms are used, so the expected read is
    // /srv/media/snaps//srv/media, with the literal slash kept before the second expansion.
    g_pref.PutString("SnapPath", "$QMTEST_BASE/snaps/${QMTEST_BASE}", "Preferences");
    EXPECT_EQ(g_pref.GetString("SnapPath", "Preferences", ""), "/srv/media/snaps//srv/media");
    // The default is expanded as well, not only stored values.
    EXPECT_EQ(g_pref.GetString("Missing", "Preferences", "${QMTEST_BASE}/x"), "/srv/media/x");
    // Expansion happens on read, so the file keeps the reference text.
    EXPECT_NE(ReadConfig().find("$QMTEST_BASE"), std::string::npos) << "stored unexpanded";
}

TEST_F(PrefTest, bad_numbers_read_as_the_default) {
    // Each value must be rejected as a whole: trailing junk, letters, a fraction, a number beyond
    // int range, a lone sign and hex notation.
    const char* values[] = {"2x", "abc", "1.5", "99999999999", "-", "0x10"};
    for (const char* value : values) {
        WriteConfig(std::string("[Preferences]\nProgressNum=") + value + "\n");
        EXPECT_EQ(g_pref.GetInt("ProgressNum", "Preferences", 2), 2) << value;
    }
    WriteConfig("[Preferences]\nProgressNum=4\n");
    // A well-formed value after the bad ones shows that each rewrite of the file is seen.
    EXPECT_EQ(g_pref.GetInt("ProgressNum", "Preferences", 2), 4);
}

TEST_F(PrefTest, unwritable_or_unreadable_file_only_means_defaults) {
    // The Resources folder is gone: nothing can be written there.
    std::filesystem::remove_all(m_dir.Path() + "/Quillmark.app");
    // With Resources gone the write returns false, and the following read gives the default.
    EXPECT_FALSE(g_pref.PutString("language", "English", "Preferences"));
    EXPECT_EQ(g_pref.GetString("language", "Preferences", "none"), "none");

    // config.ini is a folder: neither readable nor writable as a file.
    std::filesystem::create_directories(m_dir.Path() + "/Quillmark.app/Contents/Resources/config.ini");
    // A folder named config.ini defeats both the write and the read, and each gives only false or
    // the default.
    EXPECT_FALSE(g_pref.PutInt("WinX", 3, "Preferences"));
    EXPECT_EQ(g_pref.GetInt("WinX", "Preferences", 9), 9);
}

TEST_F(PrefTest, a_large_file_is_parsed_once_for_many_reads_and_again_when_it_changes) {
    // 200 filler sections of 100 keys each make a file of about 20,000 lines, so a parse on every
    // read would show in the load count.
    std::string text = "[Preferences]\nProgressNum=3\n";
    for (int section = 0; section < 200; ++section) {
        text += "[Filler" + std::to_string(section) + "]\n";
        for (int key = 0; key < 100; ++key) text += "key" + std::to_string(key) + "=some value of a few words\n";
    }
    const std::string path = WriteConfig(text);
    // The load counter is compared with its starting value, because earlier tests have already
    // parsed other files.
    const int before = g_pref.GetConfigLoads();
    for (int read = 0; read < 300; ++read) ASSERT_EQ(g_pref.GetInt("ProgressNum", "Preferences", 2), 3);
    // 300 reads cost exactly one parse.
    EXPECT_EQ(g_pref.GetConfigLoads(), before + 1);

    // Our own write is on disk and needs no parse to be read back.
    ASSERT_TRUE(g_pref.PutInt("ProgressNum", 4, "Preferences"));
    EXPECT_NE(ReadConfig().find("ProgressNum=4"), std::string::npos);
    EXPECT_EQ(g_pref.GetInt("ProgressNum", "Preferences", 2), 4);
    // The count is unchanged after the write, so the store updates its parsed copy without parsing
    // the file again.
    EXPECT_EQ(g_pref.GetConfigLoads(), before + 1);

    // Another program's change is seen, whether it replaces the file or rewrites it in place
    // with the same size.
    const std::string replaced = m_dir.Path() + "/replacement.ini";
    // The copy keeps ProgressNum=4 so that it can later replace the original.
    std::filesystem::copy_file(path, replaced);
    {
        std::string changed = ReadConfig();
        // The 13 characters are replaced by 13, which keeps the file size the same, so only the
        // content and the timestamp differ.
        changed.replace(changed.find("ProgressNum=4"), 13, "ProgressNum=5");
        WriteConfig(changed);
    }
    // The modification time is moved two seconds ahead so that the in-place rewrite shows in the
    // file's timestamp.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    EXPECT_EQ(g_pref.GetInt("ProgressNum", "Preferences", 2), 5);
    // Renaming the copy over the path replaces the file with a different one that still holds 4.
    std::filesystem::rename(replaced, path);
    EXPECT_EQ(g_pref.GetInt("ProgressNum", "Preferences", 2), 4);
    std::filesystem::remove(path);
    // Once the file is removed, the default returns.
    EXPECT_EQ(g_pref.GetInt("ProgressNum", "Preferences", 2), 2);
}
