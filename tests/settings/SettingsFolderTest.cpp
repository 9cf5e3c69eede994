#include "settings/AppPref.h"
#include "settings/SettingsFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;

namespace fs = std::filesystem;

namespace {

/// A bundle in a fresh folder that is the working directory, with a home folder of its own.
/// An installed bundle is one whose Resources folder its user cannot write: made read-only
/// here (its permission bits decide for the super-user as well).
class SettingsFolderTest : public ::testing::Test {
protected:
    SettingsFolderTest() : m_home("HOME", m_dir.Path() + "/home"), m_cwd(m_dir.Path()) {
        fs::create_directories(Resources());
        fs::create_directories(m_dir.Path() + "/home");
        g_pref.SetAppName("Quillmark");
    }
    std::string Resources() const { return m_dir.Path() + "/Quillmark.app/Contents/Resources"; }
    void MakeResourcesReadOnly() {
        fs::permissions(Resources(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    TempDir m_dir;
    ScopedEnv m_home;
    ScopedCwd m_cwd;
};

}  // namespace

TEST_F(SettingsFolderTest, writable_bundle_keeps_its_files_in_resources) {
    ScopedEnv config("XDG_CONFIG_HOME", m_dir.Path() + "/config");
    EXPECT_FALSE(IsReadOnlyFolder(Resources()));
    EXPECT_EQ(g_pref.GetSettingsDir(), Resources());
    EXPECT_TRUE(g_pref.PutString("language", "English", "Preferences"));
    EXPECT_TRUE(fs::exists(Resources() + "/config.ini"));
    EXPECT_FALSE(fs::exists(m_dir.Path() + "/config")) << "nothing made outside the bundle";
}

TEST_F(SettingsFolderTest, read_only_bundle_uses_the_user_configuration_folder) {
    struct Case {
        const char* name;
        const char* configHome;  // relative to the test folder; nullptr: unset
        bool absolute;
        const char* expected;  // relative to the test folder
    };
    const Case cases[] = {
        {"set", "config", true, "config/Quillmark"},
        {"set, parents missing", "a/b c/é", true, "a/b c/é/Quillmark"},
        {"unset", nullptr, true, "home/.config/Quillmark"},
        {"empty", "", false, "home/.config/Quillmark"},
        {"relative, ignored", "config", false, "home/.config/Quillmark"},
    };
    MakeResourcesReadOnly();
    ASSERT_TRUE(IsReadOnlyFolder(Resources()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string value = c.configHome && c.absolute ? m_dir.Path() + "/" + c.configHome
                                  : c.configHome             ? c.configHome
                                                             : "";
        ScopedEnv config("XDG_CONFIG_HOME", value, c.configHome == nullptr);
        const std::string expected = m_dir.Path() + "/" + c.expected;
        EXPECT_EQ(UserSettingsFolder("Quillmark"), expected);
        EXPECT_EQ(g_pref.GetSettingsDir(), expected);
        EXPECT_TRUE(fs::is_directory(expected)) << "created when chosen";
    }
}

TEST_F(SettingsFolderTest, read_only_bundle_keeps_settings_outside_it) {
    ScopedEnv config("XDG_CONFIG_HOME", m_dir.Path() + "/config");
    MakeResourcesReadOnly();
    EXPECT_EQ(g_pref.GetConfigPath(), m_dir.Path() + "/config/Quillmark/config.ini");
    EXPECT_TRUE(g_pref.PutInt("WinX", 12, "Preferences"));
    EXPECT_EQ(g_pref.GetInt("WinX", "Preferences", 0), 12);
    EXPECT_NE(m_dir.ReadFile("config/Quillmark/config.ini").find("WinX=12"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(Resources()));
}

TEST_F(SettingsFolderTest, missing_or_unusable_folders_never_fail) {
    // A bundle without a Resources folder is not an installed one: nothing moves elsewhere.
    EXPECT_FALSE(IsReadOnlyFolder(m_dir.Path() + "/nowhere"));
    EXPECT_FALSE(IsReadOnlyFolder(""));
    EXPECT_EQ(ChooseSettingsFolder(m_dir.Path() + "/nowhere", "Quillmark"), m_dir.Path() + "/nowhere");
    // A configuration folder that cannot be made (a file in its way): the settings are not
    // remembered, and reads give the defaults.
    m_dir.WriteFile("blocked", "a file");
    ScopedEnv config("XDG_CONFIG_HOME", m_dir.Path() + "/blocked");
    MakeResourcesReadOnly();
    EXPECT_EQ(g_pref.GetSettingsDir(), m_dir.Path() + "/blocked/Quillmark");
    EXPECT_FALSE(g_pref.PutString("language", "English", "Preferences"));
    EXPECT_EQ(g_pref.GetString("language", "Preferences", "none"), "none");
}
