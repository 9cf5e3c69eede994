// The desktop's own folders from user-dirs.dirs, and the default output and snapshot folders
// that follow them.
#include "settings/AppPref.h"
#include "settings/OutputFolder.h"
#include "settings/SnapFolder.h"
#include "settings/XdgUserDir.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

/// A home folder of its own, its configuration folder where XDG_CONFIG_HOME says, and an empty
/// bundle so that preferences go to a config.ini of its own.
class XdgUserDirs : public ::testing::Test {
protected:
    // m_configHome points at m_dir/config, the folder where WriteUserDirs puts user-dirs.dirs.
    XdgUserDirs()
        : m_cwd(m_dir.Path()),
          m_home("HOME", m_dir.Path() + "/home"),
          m_configHome("XDG_CONFIG_HOME", m_dir.Path() + "/config") {
        g_pref.SetAppName("Quillmark");
        fs::create_directories(g_pref.GetAppBuddleDir());
    }

    std::string Home() const { return m_dir.Path() + "/home"; }
    void WriteUserDirs(const std::string& content) const { m_dir.WriteFile("config/user-dirs.dirs", content); }

    TempDir m_dir;
    ScopedCwd m_cwd;
    ScopedEnv m_home;
    ScopedEnv m_configHome;
};

}  // namespace

TEST_F(XdgUserDirs, the_videos_line_names_the_folder_as_the_desktop_reads_it) {
    struct Case {
        std::string file;
        std::string videos;  // empty: not set
    };
    const std::string home = Home();
    // $HOME takes the value the fixture set; quotes and backslashes may be escaped inside quotes;
    // spaces around the line and a trailing slash are trimmed; the last of repeated lines wins;
    // CRLF endings are accepted.
    const Case cases[] = {
        {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", home + "/Videos"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n",
         home + "/Vidéos"},
        {"XDG_VIDEOS_DIR=\"/media/films/My \\\"best\\\" \\\\ clips\"\n", "/media/films/My \"best\" \\ clips"},
        {"  XDG_VIDEOS_DIR = \"$HOME/a b/\"  \n", home + "/a b"},
        {"XDG_VIDEOS_DIR=\"$HOME/Old\"\nXDG_VIDEOS_DIR=\"$HOME/New\"\n", home + "/New"},
        {"XDG_VIDEOS_DIR=\"$HOME/Films\"\r\nXDG_MUSIC_DIR=\"$HOME/Music\"\r\n", home + "/Films"},
        // The home folder itself switches the folder off.
        {"XDG_VIDEOS_DIR=\"$HOME\"\n", ""},
        {"XDG_VIDEOS_DIR=\"$HOME/\"\n", ""},
        {"XDG_VIDEOS_DIR=\"" + home + "\"\n", ""},
        // Values this file may not hold.
        {"XDG_VIDEOS_DIR=Videos\n", ""},
        {"XDG_VIDEOS_DIR=\"Videos\"\n", ""},
        {"XDG_VIDEOS_DIR=\"$XDG_DATA_HOME/Videos\"\n", ""},
        {"XDG_VIDEOS_DIR=\"\"\n", ""},
        {"# XDG_VIDEOS_DIR=\"$HOME/Commented\"\n", ""},
        {"XDG_VIDEOS_DIRS=\"$HOME/Other\"\nMY_XDG_VIDEOS_DIR=\"$HOME/Other\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"", ""},
    };
    // Each case rewrites the file, and only a quoted value that starts with $HOME or / on a line
    // whose key is exactly XDG_VIDEOS_DIR is taken; one naming the home folder itself reads as
    // unset.
    for (const Case& c : cases) {
        WriteUserDirs(c.file);
        EXPECT_EQ(XdgUserDir("VIDEOS"), c.videos) << c.file;
    }
    fs::remove(m_dir.Path() + "/config/user-dirs.dirs");
    // With no file the result is an empty string.
    EXPECT_EQ(XdgUserDir("VIDEOS"), "") << "no file";
}

TEST_F(XdgUserDirs, without_xdg_config_home_the_file_is_read_from_the_home_configuration_folder) {
    m_dir.WriteFile("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // An empty or a relative XDG_CONFIG_HOME is ignored, and the file is read from HOME/.config.
    for (const char* value : {"", "relative/config"}) {
        ScopedEnv configHome("XDG_CONFIG_HOME", value);
        EXPECT_EQ(XdgUserDir("PICTURES"), Home() + "/Bilder") << "XDG_CONFIG_HOME=" << value;
    }
    // The third argument true unsets the variable instead of setting it empty; the home
    // configuration folder is used then too.
    ScopedEnv unset("XDG_CONFIG_HOME", "", true);
    EXPECT_EQ(XdgUserDir("PICTURES"), Home() + "/Bilder");
}

TEST_F(XdgUserDirs, default_output_and_snapshot_folders_follow_the_desktop_and_a_stored_choice_stays) {
    // Nothing named: the fallbacks under the home folder.
    EXPECT_EQ(DefaultOutputDir(), Home() + "/Movies/Quillmark");
    // The snapshot default falls back to the Pictures folder under home.
    EXPECT_EQ(DefaultSnapPath(), Home() + "/Pictures/Quillmark");

    // The pictures line is an absolute path outside home; it is used as given, with the
    // application name appended.
    WriteUserDirs("XDG_VIDEOS_DIR=\"$HOME/Видео\"\nXDG_PICTURES_DIR=\"/data/Bilder und Fotos\"\n");
    EXPECT_EQ(DefaultOutputDir(), Home() + "/Видео/Quillmark");
    EXPECT_EQ(LoadOutputDir(), Home() + "/Видео/Quillmark");
    EXPECT_EQ(DefaultSnapPath(), "/data/Bilder und Fotos/Quillmark");

    // A stored choice overrides whatever folder the desktop names.
    StoreOutputDir(m_dir.Path() + "/chosen");
    StoreSnapPath(m_dir.Path() + "/shots");
    EXPECT_EQ(LoadOutputDir(), m_dir.Path() + "/chosen");
    EXPECT_EQ(LoadSnapPath(), m_dir.Path() + "/shots");

    // Switched off by the desktop: the fallback again.
    WriteUserDirs("XDG_VIDEOS_DIR=\"$HOME\"\nXDG_PICTURES_DIR=\"$HOME/\"\n");
    // Values equal to HOME, with or without a trailing slash, switch the desktop folders off, and
    // the Movies and Pictures fallbacks return.
    EXPECT_EQ(DefaultOutputDir(), Home() + "/Movies/Quillmark");
    EXPECT_EQ(DefaultSnapPath(), Home() + "/Pictures/Quillmark");
}
