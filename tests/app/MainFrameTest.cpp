#include "app/MainFrame.h"
#include "lang/CommandIds.h"
#include "lang/ZemLanguage.h"
#include "settings/AppPref.h"
#include "tests/support/TempDir.h"
#include "text/WxText.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <filesystem>
#include <vector>

using qmtest::ScopedCwd;
using qmtest::TempDir;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> MenuTitles(wxMenuBar* bar) {
    std::vector<std::string> titles;
    for (size_t index = 0; index < bar->GetMenuCount(); ++index) titles.push_back(FromWx(bar->GetMenuLabelText(index)));
    return titles;
}

std::string ItemLabel(wxMenuBar* bar, int id) {
    wxMenuItem* item = bar->FindItem(MenuCommand(id));
    return item ? FromWx(item->GetItemLabelText()) : "<missing>";
}

}  // namespace

TEST(MainFrameWindow, menus_show_the_language_and_switch_with_the_language_menu) {
    TempDir dir;
    ScopedCwd cwd(dir.Path());
    const fs::path langFolder = dir.Path() + "/Quillmark.app/Contents/Resources/lang";
    fs::create_directories(langFolder);
    fs::copy_file(QM_SOURCE_DIR "/resources/lang/English.lang", langFolder / "English.lang");
    fs::copy_file(QM_SOURCE_DIR "/tests/fixtures/lang/Français.lang", langFolder / "Français.lang");

    g_pref.SetAppName("Quillmark");
    g_pref.SetDisplayName("Quillmark");
    g_language.Init(g_pref.GetAppBuddleDir(), "English (U.S.)");
    ASSERT_EQ(g_language.GetLanguage(), "English");

    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    EXPECT_EQ(frame->GetTitle(), "Quillmark");
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);

    EXPECT_EQ(MenuTitles(bar), (std::vector<std::string>{"File", "Edit", "Convert", "Options", "Help"}));
    EXPECT_EQ(ItemLabel(bar, ID_ADD), "Add Files...");
    EXPECT_EQ(ItemLabel(bar, ID_ABOUT), "About Quillmark");
    EXPECT_EQ(ItemLabel(bar, ID_LANGUAGE_FIRST), "English");
    EXPECT_EQ(ItemLabel(bar, ID_LANGUAGE_FIRST + 1), "Français");
    EXPECT_TRUE(bar->FindItem(MenuCommand(ID_LANGUAGE_FIRST))->IsChecked());

    wxCommandEvent choose(wxEVT_MENU, MenuCommand(ID_LANGUAGE_FIRST + 1));
    frame->ProcessWindowEvent(choose);

    EXPECT_EQ(g_language.GetLanguage(), "Français");
    EXPECT_EQ(MenuTitles(bar), (std::vector<std::string>{"Fichier", "Édition", "Conversion", "Options", "Aide"}));
    EXPECT_EQ(ItemLabel(bar, ID_ADD), "Ajouter des fichiers…");
    EXPECT_EQ(ItemLabel(bar, ID_ABOUT), "À propos de Quillmark");
    EXPECT_EQ(ItemLabel(bar, ID_PREFERENCES), "Préférences…");
    EXPECT_EQ(ItemLabel(bar, ID_LANGUAGE_FIRST + 1), "Français") << "language entries keep their names";
    EXPECT_TRUE(bar->FindItem(MenuCommand(ID_LANGUAGE_FIRST + 1))->IsChecked());
    EXPECT_EQ(g_pref.GetString("language", "Preferences", ""), "Français");

    frame->Move(123, 77);
    const wxPoint position = frame->GetPosition();
    delete frame;
    EXPECT_EQ(GetMainFrm(), nullptr);
    EXPECT_EQ(g_pref.GetInt("WinX", "Preferences", -1), position.x);
    EXPECT_EQ(g_pref.GetInt("WinY", "Preferences", -1), position.y);
}

TEST(MainFrameWindow, help_and_feedback_addresses_point_into_the_resources_folder) {
    EXPECT_EQ(CMainFrame::HelpUrl("/home/ann/My Apps/Quillmark.app/Contents/Resources"),
              "file:///home/ann/My%20Apps/Quillmark.app/Contents/Resources/readme.htm");
    EXPECT_EQ(CMainFrame::HelpUrl("/tmp/a#b%c/Résumé"), "file:///tmp/a%23b%25c/R%C3%A9sum%C3%A9/readme.htm");
    EXPECT_EQ(CMainFrame::ResolveAddress("readme.htm#feedback", "/x y"), "file:///x%20y/readme.htm#feedback");
    EXPECT_EQ(CMainFrame::ResolveAddress("mailto:team@example.org", "/x"), "mailto:team@example.org");
    EXPECT_EQ(CMainFrame::ResolveAddress("", "/x"), "");
}
