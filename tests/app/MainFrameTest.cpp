/*
 * Tests the main window built over a copy of the application's resources. Most tests put the
 * working directory in a temporary folder, make a bundle folder there, set up the preferences and
 * language, and open a CMainFrame. Language and skin changes are sent as menu events, and menu
 * labels are read through MenuCommand ids. CMainFrame::s_showModal and CStaticLink::s_open are
 * replaced by lambdas, so dialogs and the browser opener run without user input, and are reset at
 * the end. Stored preferences are checked after the frame is deleted.
 */
#include "app/MainFrame.h"
#include "lang/CommandIds.h"
#include "lang/ZemLanguage.h"
#include "profilepanel/AdvPropCtrl.h"
#include "profilepanel/DRMListCtrl.h"
#include "profilepanel/PropfileSet.h"
#include "settings/AppPref.h"
#include "skin/SkinMgr.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "text/WxText.h"
#include "ui/About.h"
#include "ui/ChooseDlg.h"
#include "ui/StaticLink.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <filesystem>
#include <vector>

using qmtest::ScopedCwd;
using qmtest::TempDir;

namespace fs = std::filesystem;

namespace {

// Gives the menu titles in menu bar order, with mnemonics removed by GetMenuLabelText.
std::vector<std::string> MenuTitles(wxMenuBar* bar) {
    std::vector<std::string> titles;
    for (size_t index = 0; index < bar->GetMenuCount(); ++index) titles.push_back(FromWx(bar->GetMenuLabelText(index)));
    return titles;
}

// Finds the item by the command id that MenuCommand maps to. A missing item gives "<missing>", so
// the comparison fails with a readable value.
std::string ItemLabel(wxMenuBar* bar, int id) {
    wxMenuItem* item = bar->FindItem(MenuCommand(id));
    return item ? FromWx(item->GetItemLabelText()) : "<missing>";
}

}  // namespace

TEST(MainFrameWindow, menus_show_the_language_and_switch_with_the_language_menu) {
    TempDir dir;
    // The bundle folder below is made relative to this working directory.
    ScopedCwd cwd(dir.Path());
    const fs::path langFolder = dir.Path() + "/Quillmark.app/Contents/Resources/lang";
    fs::create_directories(langFolder);
    fs::copy_file(qmtest::SourceDir() + "/resources/lang/English.lang", langFolder / "English.lang");
    fs::copy_file(qmtest::SourceDir() + "/tests/fixtures/lang/Français.lang", langFolder / "Français.lang");

    g_pref.SetAppName("Quillmark");
    g_pref.SetDisplayName("Quillmark");
    // Asking for "English (U.S.)" must give English, the only English file copied.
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
    // The language menu has one item per copied file, from ID_LANGUAGE_FIRST on, with the current
    // language checked.
    EXPECT_TRUE(bar->FindItem(MenuCommand(ID_LANGUAGE_FIRST))->IsChecked());

    wxCommandEvent choose(wxEVT_MENU, MenuCommand(ID_LANGUAGE_FIRST + 1));
    // ProcessWindowEvent runs the menu handler at once, as choosing the item would.
    frame->ProcessWindowEvent(choose);

    EXPECT_EQ(g_language.GetLanguage(), "Français");
    EXPECT_EQ(MenuTitles(bar), (std::vector<std::string>{"Fichier", "Édition", "Conversion", "Options", "Aide"}));
    EXPECT_EQ(ItemLabel(bar, ID_ADD), "Ajouter des fichiers…");
    EXPECT_EQ(ItemLabel(bar, ID_ABOUT), "À propos de Quillmark");
    EXPECT_EQ(ItemLabel(bar, ID_PREFERENCES), "Préférences…");
    EXPECT_EQ(ItemLabel(bar, ID_LANGUAGE_FIRST + 1), "Français") << "language entries keep their names";
    EXPECT_TRUE(bar->FindItem(MenuCommand(ID_LANGUAGE_FIRST + 1))->IsChecked());
    // The chosen language is also written to the preferences.
    EXPECT_EQ(g_pref.GetString("language", "Preferences", ""), "Français");

    // Moving and then deleting the frame must clear GetMainFrm. It must also store the position
    // read back after the move.
    frame->Move(123, 77);
    const wxPoint position = frame->GetPosition();
    delete frame;
    EXPECT_EQ(GetMainFrm(), nullptr);
    EXPECT_EQ(g_pref.GetInt("WinX", "Preferences", -1), position.x);
    EXPECT_EQ(g_pref.GetInt("WinY", "Preferences", -1), position.y);
}

TEST(MainFrameWindow, help_and_feedback_addresses_point_into_the_resources_folder) {
    // Spaces, '#', '%' and non-ASCII characters in the folder are percent-encoded, one escape per
    // UTF-8 byte, so 'é' becomes %C3%A9.
    EXPECT_EQ(CMainFrame::HelpUrl("/home/ann/My Apps/Quillmark.app/Contents/Resources"),
              "file:///home/ann/My%20Apps/Quillmark.app/Contents/Resources/readme.htm");
    EXPECT_EQ(CMainFrame::HelpUrl("/tmp/a#b%c/Résumé"), "file:///tmp/a%23b%25c/R%C3%A9sum%C3%A9/readme.htm");
    // A relative address is joined to the folder with its fragment kept. An address with its own
    // scheme passes unchanged, and an empty one stays empty.
    EXPECT_EQ(CMainFrame::ResolveAddress("readme.htm#feedback", "/x y"), "file:///x%20y/readme.htm#feedback");
    EXPECT_EQ(CMainFrame::ResolveAddress("mailto:team@example.org", "/x"), "mailto:team@example.org");
    EXPECT_EQ(CMainFrame::ResolveAddress("", "/x"), "");
}

TEST(MainFrameWindow, a_skin_chosen_from_the_menu_restyles_the_window_at_once) {
    TempDir dir;
    ScopedCwd cwd(dir.Path());
    const fs::path resources = dir.Path() + "/Quillmark.app/Contents/Resources";
    fs::create_directories(resources / "lang");
    fs::create_directories(resources / "skin");
    fs::copy_file(qmtest::SourceDir() + "/resources/lang/English.lang", resources / "lang/English.lang");
    for (const char* skin : {"default", "graphite"})
        fs::copy(fs::path(qmtest::SourceDir() + "/resources/skin") / skin, resources / "skin" / skin,
                 fs::copy_options::recursive);
    g_pref.SetAppName("Quillmark");
    g_pref.SetDisplayName("Quillmark");
    g_language.Init(g_pref.GetAppBuddleDir(), "English");
    g_skinMgr.SetSkinLibPath(g_pref.GetAppSkinDir());
    const std::string graphite = g_pref.GetAppSkinDir() + "/graphite";

    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CDRMListCtrl* grid = frame->GetProfilePanel()->GetOptionGrid()->GetGrid();
    // Reads the rows colour before the change so the test can show that the change reached the
    // grid.
    const wxColour rowsBefore = grid->GetRowsBackground();

    int shown = 0;
    // The replacement for showing a modal dialog counts its calls and cancels any dialog other
    // than the skin chooser. In the chooser it selects the row whose folder is the graphite skin
    // and answers OK.
    CMainFrame::s_showModal = [&](wxDialog& dialog) {
        ++shown;
        auto* chooser = dynamic_cast<CChooseDlg*>(&dialog);
        if (!chooser) return static_cast<int>(wxID_CANCEL);
        for (long row = 0; row < chooser->GetSkinList()->GetItemCount(); ++row)
            if (chooser->GetRowFolder(row) == graphite) chooser->SelectRow(row);
        return static_cast<int>(wxID_OK);
    };
    wxCommandEvent change(wxEVT_MENU, MenuCommand(ID_CHANGE_SKIN));
    frame->ProcessWindowEvent(change);
    CMainFrame::s_showModal = nullptr;

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(g_skinMgr.GetSkinPath(), graphite);
    EXPECT_EQ(g_pref.GetString("last_skin", "Preferences", ""), graphite);
    // Closing the chooser must leave the skin manager's count at zero.
    EXPECT_EQ(g_skinMgr.GetSkinCount(), 0u) << "the chooser empties the catalogue's list when it goes";
    // The window's backdrop, and the option grid, which has no skin of its own to reload.
    const wxImage backdrop(ToWx(graphite + "/background.bmp"), wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(backdrop.IsOk());
    // The frame's background colour must equal the top-left pixel of the new skin's background
    // bitmap.
    EXPECT_EQ(frame->GetBackgroundColour(),
              wxColour(backdrop.GetRed(0, 0), backdrop.GetGreen(0, 0), backdrop.GetBlue(0, 0)));
    // The grid's rows take the colour the test expects for this skin, which differs from the
    // colour read before.
    EXPECT_EQ(grid->GetRowsBackground(), wxColour("#2A2D32"));
    EXPECT_NE(grid->GetRowsBackground(), rowsBefore);
    delete frame;
}

TEST(MainFrameWindow, about_opens_from_the_help_menu_with_the_makers_link) {
    TempDir dir;
    ScopedCwd cwd(dir.Path());
    const fs::path resources = dir.Path() + "/Quillmark.app/Contents/Resources";
    fs::create_directories(resources / "lang");
    fs::copy_file(qmtest::SourceDir() + "/resources/lang/English.lang", resources / "lang/English.lang");
    fs::copy_file(qmtest::SourceDir() + "/resources/bg_about.png", resources / "bg_about.png");
    g_pref.SetAppName("Quillmark");
    g_pref.SetDisplayName("Quillmark");
    _AppInfo info;
    info.copyright = "Copyright 2026 us";
    info.company_name = "The makers";
    info.company_url = "https://example.org/quillmark";
    info.product_version = "1.2.3";
    g_pref.SetAppInfo(info);
    g_language.Init(g_pref.GetAppBuddleDir(), "English");

    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    std::string opened;
    std::string name;
    wxSize size;
    bool background = false;
    // The About dialog is checked inside the replacement, while it still exists: its name label,
    // client size and background picture. Then a left click on its link is sent to reach the
    // opener.
    CMainFrame::s_showModal = [&](wxDialog& dialog) {
        if (auto* about = dynamic_cast<CAbout*>(&dialog)) {
            name = FromWx(about->GetNameText()->GetLabel());
            size = about->GetClientSize();
            background = about->GetBackgroundPicture().IsOk();
            wxMouseEvent click(wxEVT_LEFT_DOWN);
            click.SetEventObject(about->GetLink());
            about->GetLink()->ProcessWindowEvent(click);
        }
        return static_cast<int>(wxID_CANCEL);
    };
    const CStaticLink::Opener previous = CStaticLink::s_open;
    // Records the address instead of opening a browser, and reports success.
    CStaticLink::s_open = [&](const std::string& address) {
        opened = address;
        return true;
    };
    wxCommandEvent about(wxEVT_MENU, ID_ABOUT);
    frame->ProcessWindowEvent(about);

    EXPECT_EQ(name, "Quillmark 1.2.3");
    EXPECT_EQ(size, wxSize(440, 285));
    EXPECT_TRUE(background);
    EXPECT_EQ(opened, "https://example.org/quillmark") << "an address with its own scheme is opened as it is";

    // Only web, mail and file addresses reach the opener, from the link as from the help menu.
    info.company_url = "javascript://example.org/%0Aalert(1)";
    g_pref.SetAppInfo(info);
    opened = "none";
    frame->ProcessWindowEvent(about);
    EXPECT_EQ(opened, "none");
    EXPECT_FALSE(CMainFrame::LaunchBrowser("javascript:alert(1)"));
    EXPECT_FALSE(CMainFrame::LaunchBrowser("data:text/html,<script>alert(1)</script>"));

    CMainFrame::s_showModal = nullptr;
    // Restores the opener and the application info, so tests that run later start from the
    // defaults.
    CStaticLink::s_open = previous;
    g_pref.SetAppInfo(_AppInfo());
    delete frame;
}
