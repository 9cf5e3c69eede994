// The skin chooser over a library of its own: which row it preselects, what choosing and
// cancelling do to the skin in use and to the remembered one.
#include "lang/ZemLanguage.h"
#include "settings/AppPref.h"
#include "skin/SkinItem.h"
#include "skin/SkinMgr.h"
#include "tests/support/AccessibleReading.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "text/WxText.h"
#include "ui/ChooseDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>

#include <filesystem>
#include <fstream>

using qmtest::ScopedCwd;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

/// Remembers every skin folder the catalogue hands it.
class SkinSpy : public CSkinItem {
public:
    // Records the folder instead of loading a skin and reports success, so tests can read which
    // skins were applied and in what order.
    bool LoadSkin(const std::string& folder) override {
        loads.push_back(folder);
        return true;
    }
    // The folders passed to LoadSkin, oldest first.
    std::vector<std::string> loads;
};

/// Five skins "Skin A" to "Skin E" in folders a to e, and a folder that is no skin.
class SkinChooser : public ::testing::Test {
protected:
    // The temporary folder is the working directory for the fixture's lifetime, so the preferences
    // the chooser writes stay inside it. m_dir is declared before m_cwd, so the folder exists
    // before it becomes the working directory.
    SkinChooser() : m_cwd(m_dir.Path()) {
        g_pref.SetAppName("Quillmark");
        fs::create_directories(g_pref.GetAppBuddleDir());  // where the choice is remembered
        g_language.Init(qmtest::SourceDir() + "/resources", "English");
        m_library = m_dir.Path() + "/skins";
        for (const char* folder : {"a", "b", "c", "d", "e"}) {
            const fs::path skin = fs::path(m_library) / folder;
            fs::create_directories(skin);
            // Name is "Skin " plus the folder's capital letter: 'a' - 32 is 'A', because
            // lower-case ASCII letters lie 32 above their capitals.
            std::ofstream(skin / "skin_imac.ini") << "[Main]\nName=Skin " << static_cast<char>(folder[0] - 32) << "\n";
            // All five skins share the shipped default preview, so each has a real picture to
            // show.
            fs::copy_file(qmtest::SourceDir() + "/resources/skin/default/preview.gif", skin / "preview.gif");
        }
        // A folder without skin_imac.ini, which the chooser must not list.
        fs::create_directories(fs::path(m_library) / "notes");
        g_skinMgr.SetSkinLibPath(m_library);
        // The spy is added after the library is set, because setting a new library leaves no items
        // registered.
        g_skinMgr.AddItem(&m_spy);
        m_frame = new wxFrame(nullptr, wxID_ANY, "test");
    }
    // g_skinMgr outlives each test, so the spy must be removed from it before the fixture destroys
    // the spy.
    ~SkinChooser() override {
        g_skinMgr.RemoveItem(&m_spy);
        delete m_frame;
    }

    std::string Folder(const char* name) const { return m_library + "/" + name; }
    // Index of the first selected row, or -1 if no row is selected.
    static long Selected(const CChooseDlg& chooser) {
        return chooser.GetSkinList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }

    TempDir m_dir;
    ScopedCwd m_cwd;
    std::string m_library;
    SkinSpy m_spy;
    wxFrame* m_frame = nullptr;
};

}  // namespace

TEST_F(SkinChooser, lists_every_skin_and_preselects_the_one_in_use) {
    // The folder in other letters is still the skin in use.
    g_skinMgr.SetSkinPath(m_library + "/C");
    {
        CChooseDlg chooser(m_frame);
        wxListCtrl* list = chooser.GetSkinList();
        // Five rows, because the notes folder has no skin_imac.ini.
        ASSERT_EQ(list->GetItemCount(), 5) << "the folder without a description is no skin";
        for (long row = 0; row < 5; ++row)
            EXPECT_EQ(FromWx(list->GetItemText(row)), std::string("Skin ") + static_cast<char>('A' + row));
        // Row 2 is Skin C, matched even though the path in use names the folder as upper-case C.
        EXPECT_EQ(Selected(chooser), 2);
        EXPECT_EQ(chooser.GetPreview()->GetSize(), wxSize(216, 150)) << "the picture, at its size on any display";
        EXPECT_TRUE(m_spy.loads.empty()) << "opening the chooser changes nothing";
        // While the chooser is open the catalogue holds the five listed skins plus the spy.
        EXPECT_EQ(g_skinMgr.GetSkinCount(), 5u + 1u);
    }
    EXPECT_EQ(g_skinMgr.GetSkinCount(), 0u) << "the catalogue's list goes with the chooser";

    g_skinMgr.SetSkinPath(m_dir.Path() + "/removed");
    CChooseDlg chooser(m_frame);
    // A path in use that matches no listed skin selects the first row.
    EXPECT_EQ(Selected(chooser), 0) << "no skin matches: the first row";
}

TEST_F(SkinChooser, screen_readers_read_the_skins_as_a_table_and_pick_one_by_selecting_its_row) {
    g_skinMgr.SetSkinPath(Folder("c"));
    CChooseDlg chooser(m_frame);
    // The accessible objects are only looked up after the dialog is shown and the toolkit has run
    // its pending work.
    chooser.Show();
    wxYield();
    AtkObject* table = qmtest::FindRole(gtk_widget_get_accessible(chooser.GetHandle()), ATK_ROLE_TABLE);
    ASSERT_NE(table, nullptr) << "no table among the chooser's accessible objects";
    EXPECT_EQ(qmtest::NameOf(table), "Choose Skin");
    EXPECT_EQ(qmtest::NameOf(atk_table_get_column_header(ATK_TABLE(table), 0)), "Choose Skin");
    EXPECT_EQ(qmtest::TableRows(table),
              (std::vector<std::vector<std::string>>{{"Skin A"}, {"Skin B"}, {"Skin C"}, {"Skin D"}, {"Skin E"}}));
    EXPECT_TRUE(atk_table_is_row_selected(ATK_TABLE(table), 2));
    EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(table)), 1);

    // Selecting row 3 through the accessibility table must work like a click: the list selection
    // moves, Skin D's folder is loaded and row 2 is no longer selected.
    ASSERT_TRUE(atk_table_add_row_selection(ATK_TABLE(table), 3));
    EXPECT_EQ(Selected(chooser), 3);
    EXPECT_EQ(m_spy.loads, std::vector<std::string>{Folder("d")}) << "a reader's pick applies the skin as a click does";
    EXPECT_FALSE(atk_table_is_row_selected(ATK_TABLE(table), 2));
    chooser.Hide();
}

TEST_F(SkinChooser, each_choice_applies_at_once_and_is_kept_for_the_next_start) {
    g_skinMgr.SetSkinPath(Folder("b"));
    CChooseDlg chooser(m_frame);
    // Each SelectRow applies its skin at once and stores it as last_skin, so after rows 0, 3 and 4
    // the spy holds a, d and e, and both the path and the preference name e.
    for (long row : {0L, 3L, 4L}) chooser.SelectRow(row);
    EXPECT_EQ(m_spy.loads, (std::vector<std::string>{Folder("a"), Folder("d"), Folder("e")}));
    EXPECT_EQ(g_skinMgr.GetSkinPath(), Folder("e"));
    EXPECT_EQ(g_pref.GetString("last_skin", "Preferences", ""), Folder("e"));

    // OK keeps the last choice in use and stored.
    wxCommandEvent ok(wxEVT_BUTTON, CChooseDlg::ID_OK);
    chooser.ProcessWindowEvent(ok);
    EXPECT_EQ(g_skinMgr.GetSkinPath(), Folder("e"));
    EXPECT_EQ(g_pref.GetString("last_skin", "Preferences", ""), Folder("e")) << "the next start uses the last choice";
}

namespace {

/// The three ways out of the chooser that take its choices back.
enum class Leave { cancel_button, escape_key, close_box };

// Sends the event each exit produces: a Cancel button command, an Escape key as a char-hook event,
// or a close request.
void LeaveChooser(CChooseDlg& chooser, Leave way) {
    switch (way) {
        case Leave::cancel_button: {
            wxCommandEvent cancel(wxEVT_BUTTON, CChooseDlg::ID_CANCEL);
            chooser.ProcessWindowEvent(cancel);
            break;
        }
        case Leave::escape_key: {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            chooser.ProcessWindowEvent(escape);
            break;
        }
        case Leave::close_box:
            chooser.Close();
            break;
    }
}

}  // namespace

TEST_F(SkinChooser, cancel_escape_and_the_close_box_bring_back_the_starting_skin_and_the_remembered_one) {
    // Over the shipped skins, starting from each; the remembered skin is the one in use, or none
    // was stored yet (the first start).
    const std::string shipped = qmtest::SourceDir() + "/resources/skin";
    // The shipped library has three skins, so starting from any one of them, the other two can be
    // selected.
    g_skinMgr.SetSkinLibPath(shipped);
    g_skinMgr.AddItem(&m_spy);  // a new library starts with no registered items
    for (const char* starting : {"default", "graphite", "highcontrast"}) {
        for (const bool stored : {true, false}) {
            for (const Leave way : {Leave::cancel_button, Leave::escape_key, Leave::close_box}) {
                SCOPED_TRACE(std::string(starting) + (stored ? ", stored" : ", none stored") + ", way " +
                             std::to_string(static_cast<int>(way)));
                const std::string startingFolder = shipped + "/" + starting;
                // Stored as the empty text for a first start. It is written before the chooser
                // opens, so it is the value leaving must bring back.
                const std::string remembered = stored ? startingFolder : "";
                g_pref.PutString("last_skin", remembered, "Preferences");
                g_skinMgr.SetSkinPath(startingFolder);
                CChooseDlg chooser(m_frame);
                ASSERT_EQ(chooser.GetSkinList()->GetItemCount(), 3);
                for (long row = 0; row < 3; ++row)
                    if (chooser.GetRowFolder(row) != startingFolder) chooser.SelectRow(row);
                // These preconditions make sure the restore checks below do not pass without
                // anything having been changed.
                ASSERT_NE(g_skinMgr.GetSkinPath(), startingFolder);
                ASSERT_NE(g_pref.GetString("last_skin", "Preferences", ""), remembered);

                LeaveChooser(chooser, way);
                EXPECT_EQ(g_skinMgr.GetSkinPath(), startingFolder);
                ASSERT_FALSE(m_spy.loads.empty());
                // The last folder loaded must be the starting one, so leaving loads the starting
                // skin again and does not just reset the path.
                EXPECT_EQ(m_spy.loads.back(), startingFolder);
                EXPECT_EQ(g_pref.GetString("last_skin", "Preferences", ""), remembered)
                    << "the next start uses the skin it would have used before the chooser opened";
            }
        }
    }
}

TEST_F(SkinChooser, an_empty_library_gives_an_empty_list_and_nothing_to_apply) {
    // The library is replaced by an empty folder: the list has no rows, ApplySkin has nothing to
    // apply and returns false, and the preview has no bitmap.
    fs::remove_all(m_library);
    fs::create_directories(m_library);
    g_skinMgr.SetSkinPath(Folder("a"));
    CChooseDlg chooser(m_frame);
    EXPECT_EQ(chooser.GetSkinList()->GetItemCount(), 0);
    EXPECT_FALSE(chooser.ApplySkin());
    EXPECT_FALSE(chooser.GetPreview()->GetBitmap().IsOk());
}
