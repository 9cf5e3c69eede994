/*
 * Builds a throwaway bundle in a temporary folder, links in the build's executables and shipped
 * data, and points the global preferences, language table and skin catalogue at it.
 */
#include "tests/support/TestBundle.h"

#include "lang/ZemLanguage.h"
#include "settings/AppPref.h"
#include "skin/SkinMgr.h"
#include "tests/support/TestPaths.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace qmtest {

// m_dir must be declared before m_home and m_cwd, because their initializers read its path.
TestBundle::TestBundle() : m_home("HOME", m_dir.Path() + "/home"), m_cwd(m_dir.Path()) {
    const fs::path contents = fs::path(m_dir.Path()) / "Quillmark.app/Contents";
    // Resources is a real folder, so files written into it stay inside the temporary folder.
    fs::create_directories(contents / "Resources");
    fs::create_directories(Home());
    fs::create_directory_symlink(fs::path(qmtest::BundleDir()) / "Contents/MacOS", contents / "MacOS");
    for (const char* folder : {"lang", "skin", "profile"})
        fs::create_directory_symlink(fs::path(qmtest::BundleDir()) / "Contents/Resources" / folder,
                                     contents / "Resources" / folder);
    g_pref.SetAppName("Quillmark");
    g_pref.SetDisplayName("Quillmark");
    g_language.Init(g_pref.GetAppBuddleDir(), "English");
    g_skinMgr.SetSkinLibPath(g_pref.GetAppSkinDir());
}

}  // namespace qmtest
