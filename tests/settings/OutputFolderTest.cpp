/*
 * Tests the output folder helpers: the default folder named after the application under the home
 * Movies folder, storing and loading a choice through g_pref, and creating a folder together with
 * its missing parents. The fixture points HOME and XDG_CONFIG_HOME into the temporary folder and
 * creates the bundle, so the preference file belongs to the test alone.
 */
#include "settings/AppPref.h"
#include "settings/OutputFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

/// A working directory with an empty bundle, so that preferences go to a config.ini of its own.
class OutputFolder : public ::testing::Test {
protected:
    // Members start in declaration order, so m_dir exists before the working directory and both
    // environment overrides take its path.
    OutputFolder() : m_cwd(m_dir.Path()), m_home("HOME", m_dir.Path() + "/home"),
          m_configHome("XDG_CONFIG_HOME", m_dir.Path() + "/config") {
        g_pref.SetAppName("Quillmark");
        fs::create_directories(g_pref.GetAppBuddleDir());
    }

    TempDir m_dir;
    ScopedCwd m_cwd;
    ScopedEnv m_home;
    ScopedEnv m_configHome;  // no user-dirs.dirs there: the fallback folders
};

mode_t Permissions(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Keeps only the permission bits, so the result compares with 0775 without the file type bits;
    // a failed stat leaves info zeroed.
    return info.st_mode & 0777;
}

}  // namespace

TEST_F(OutputFolder, defaults_to_the_movies_folder_named_after_the_application_until_one_is_stored) {
    const std::string home = m_dir.Path() + "/home";
    EXPECT_EQ(DefaultOutputDir(), home + "/Movies/Quillmark");
    EXPECT_EQ(LoadOutputDir(), home + "/Movies/Quillmark");

    StoreOutputDir("/media/disk/Converted films");
    EXPECT_EQ(LoadOutputDir(), "/media/disk/Converted films");
    // Storing an empty string brings the default back on load.
    StoreOutputDir("");
    EXPECT_EQ(LoadOutputDir(), home + "/Movies/Quillmark") << "an empty folder reads as none";
}

TEST_F(OutputFolder, is_created_with_all_missing_parents_and_fails_only_where_it_cannot_be) {
    // With umask 0, the mode that the helper itself asks for shows unchanged, and the checks below
    // expect 0775 on the new parent and on the leaf.
    const mode_t previousMask = ::umask(0);
    // The doubled and trailing slashes check that odd separators still yield a/b/c.
    const std::string deep = m_dir.Path() + "/a/b//c/";
    EXPECT_TRUE(CreateOutputDir(deep));
    EXPECT_TRUE(fs::is_directory(m_dir.Path() + "/a/b/c"));
    EXPECT_EQ(Permissions(m_dir.Path() + "/a"), 0775u);
    EXPECT_EQ(Permissions(m_dir.Path() + "/a/b/c"), 0775u);
    ::umask(previousMask);
    EXPECT_TRUE(CreateOutputDir(deep)) << "an existing folder is fine";

    const std::string file = m_dir.WriteFile("plain", "not a folder");
    // A regular file at the path or in the way, or an empty path, makes creation return false.
    EXPECT_FALSE(CreateOutputDir(file));
    EXPECT_FALSE(CreateOutputDir(file + "/below"));
    EXPECT_FALSE(CreateOutputDir(""));
}
