#include "settings/AppPref.h"
#include "settings/SnapFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

/// A working directory with an empty bundle, so that preferences go to a config.ini of its own.
class SnapFolder : public ::testing::Test {
protected:
    SnapFolder() : m_cwd(m_dir.Path()), m_home("HOME", m_dir.Path() + "/home"),
          m_configHome("XDG_CONFIG_HOME", m_dir.Path() + "/config") {
        g_pref.SetAppName("Quillmark");
        fs::create_directories(g_pref.GetAppBuddleDir());
    }

    std::string Home() const { return m_dir.Path() + "/home"; }

    TempDir m_dir;
    ScopedCwd m_cwd;
    ScopedEnv m_home;
    ScopedEnv m_configHome;  // no user-dirs.dirs there: the fallback folders
};

}  // namespace

TEST_F(SnapFolder, the_stored_folder_or_the_pictures_folder_is_made_when_missing) {
    EXPECT_EQ(DefaultSnapPath(), Home() + "/Pictures/Quillmark");
    EXPECT_EQ(LoadSnapPath(), Home() + "/Pictures/Quillmark");
    EXPECT_TRUE(fs::is_directory(Home() + "/Pictures/Quillmark"));

    StoreSnapPath(m_dir.Path() + "/shots/deep");
    EXPECT_EQ(LoadSnapPath(), m_dir.Path() + "/shots/deep");
    EXPECT_TRUE(fs::is_directory(m_dir.Path() + "/shots/deep"));

    // Something in the way is not reported: the path is still the snapshot folder.
    m_dir.WriteFile("file", "x");
    StoreSnapPath(m_dir.Path() + "/file/below");
    EXPECT_EQ(LoadSnapPath(), m_dir.Path() + "/file/below");
    EXPECT_FALSE(fs::exists(m_dir.Path() + "/file/below"));

    StoreSnapPath("");
    EXPECT_EQ(LoadSnapPath(), Home() + "/Pictures/Quillmark");
}

TEST_F(SnapFolder, a_chosen_folder_is_accepted_when_this_process_may_write_into_it) {
    const std::string readOnly = m_dir.Path() + "/readonly";
    fs::create_directories(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_all);
    const std::string file = m_dir.WriteFile("plain.txt", "x");
    // The super-user may write where the permission bits say no; the system decides, not the
    // owner's bit.
    const bool superUser = ::geteuid() == 0;
    struct Case {
        std::string folder;
        bool accepted;
    };
    const Case cases[] = {
        {m_dir.Path(), true},
        {readOnly, superUser},
        {"/Network", false},
        {"", false},
        {m_dir.Path() + "/missing", false},
        {file, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSnapFolderAccepted(c.folder), c.accepted) << c.folder;
}
