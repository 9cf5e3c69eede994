// The preferences dialog and its pages, on screen.
#include "lang/LangText.h"
#include "lang/ZemLanguage.h"
#include "profilepanel/AdvancePanel.h"
#include "settings/AppPref.h"
#include "skin/AButton.h"
#include "skin/SkinMgr.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "text/WxText.h"
#include "ui/GeneralPanel.h"
#include "ui/PropertyDlg.h"
#include "ui/SnapPanel.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <filesystem>

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Under wxGTK the native handle is the control's GtkWidget, so this reaches the ATK object a
// screen reader queries. The widget owns that object, so callers never unref it.
AtkObject* AccessibleOf(wxWindow* window) {
    return gtk_widget_get_accessible(static_cast<GtkWidget*>(window->GetHandle()));
}

// ATK gives a null name when none is set. It is mapped to an empty string, so a missing name fails
// the comparison instead of building a std::string from null.
std::string ReaderName(wxWindow* window) {
    const gchar* name = atk_object_get_name(AccessibleOf(window));
    return name ? name : "";
}

// atk_object_ref_state_set hands back a new reference. It is released only after the one state has
// been read.
bool ReadsChecked(wxWindow* window) {
    AtkStateSet* states = atk_object_ref_state_set(AccessibleOf(window));
    const bool checked = atk_state_set_contains_state(states, ATK_STATE_CHECKED);
    g_object_unref(states);
    return checked;
}

// Only direct children are searched, in child-list order, and the first match wins. A control
// nested in a sub-window is not found, and the result is null when there is no match, which
// callers assert against.
template <class Control>
Control* FirstChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren())
        if (auto* control = dynamic_cast<Control*>(child)) return control;
    return nullptr;
}

/// A working directory of its own (config.ini and preferences.ini go there) with two profiles,
/// the home folder inside it, the English texts and the default skin. The stand-ins for the
/// user record what the dialog shows them.
class PropertyDialog : public ::testing::Test {
protected:
    // m_dir is declared first, so it is built before m_cwd and m_home use its path. The profile
    // files are written through WriteFile, which takes paths relative to the temporary directory,
    // hence fs::relative.
    PropertyDialog() : m_cwd(m_dir.Path()), m_home("HOME", m_dir.Path() + "/home") {
        g_pref.SetAppName("Quillmark");
        const std::string bundle = g_pref.GetAppBuddleDir();
        fs::create_directories(bundle + "/profile");
        // This writes one.pf and two.pf, named "Profile one" and "Profile two". The profile-page
        // tests expect exactly these two entries, in this order, in preferences.ini.
        for (const char* name : {"one", "two"})
            m_dir.WriteFile(fs::relative(bundle, m_dir.Path()).string() + "/profile/" + name + ".pf",
                            std::string("[Main]\nName=Profile ") + name + "\nFormat=avi\nExtName=avi\n[Parameter]\n");
        g_language.Init(qmtest::SourceDir() + "/resources", "English");
        g_skinMgr.SetSkinPath(qmtest::SourceDir() + "/resources/skin/default");
        // The hook replaces the message box and records each message as "caption: text". Tests
        // compare against strings such as "Message: ..." and "Quillmark: ...".
        CAdvancePanel::s_showMessage = [this](const wxString& text, const wxString& caption) {
            m_messages.push_back(FromWx(caption) + ": " + FromWx(text));
        };
        // The snapshot page shares the same recorder, so both pages' messages land in m_messages
        // in the order shown.
        CSnapPanel::s_showMessage = CAdvancePanel::s_showMessage;
        // Opening a folder is recorded instead of launched, so tests can check which path would
        // have opened.
        CSnapPanel::s_openFolder = [this](const std::string& folder) { m_opened.push_back(folder); };
    }
    // Every static hook is cleared, s_chooseFolder included, which the tests set themselves.
    // Otherwise a later test could call a lambda that captures this destroyed fixture.
    ~PropertyDialog() override {
        CAdvancePanel::s_showMessage = nullptr;
        CSnapPanel::s_showMessage = nullptr;
        CSnapPanel::s_chooseFolder = nullptr;
        CSnapPanel::s_openFolder = nullptr;
    }

    // preferences.ini sits in the bundle directory next to the profile folder. It holds the ticked
    // profiles' file names, one per line.
    std::string ListPath() const { return g_pref.GetAppBuddleDir() + "/preferences.ini"; }
    std::string List() const { return m_dir.ReadFile(fs::relative(ListPath(), m_dir.Path()).string()); }

    // The button event goes straight to the target's own handlers and is handled before Click
    // returns. The event object is the target itself, not a button.
    static void Click(wxWindow* target, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(target);
        target->ProcessWindowEvent(event);
    }
    /// A page button's click as the button sends it: queued to the dialog.
    static void ClickPage(CPropertyDlg& dialog, int id) {
        // The event object is the real page button found by its id, so a handler that inspects the
        // sender sees the button, as with a user's click.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog.FindWindow(id));
        dialog.ProcessWindowEvent(event);
    }
    /// The user ticks or clears one entry.
    static void Toggle(CAdvancePanel* panel, unsigned int item, bool checked) {
        // Check alone sends no event. The check-list event is therefore sent by hand, with the
        // item index in SetInt, which is how the panel's handler learns which entry changed.
        panel->GetListBox()->Check(item, checked);
        wxCommandEvent event(wxEVT_CHECKLISTBOX, panel->GetListBox()->GetId());
        event.SetInt(static_cast<int>(item));
        event.SetEventObject(panel->GetListBox());
        panel->GetListBox()->ProcessWindowEvent(event);
    }

    // Members are destroyed in reverse order, so HOME and the working directory are restored
    // before the temporary directory goes away.
    TempDir m_dir;
    ScopedCwd m_cwd;
    ScopedEnv m_home;
    // Each entry is "caption: text" from the message hook.
    std::vector<std::string> m_messages;
    std::vector<std::string> m_opened;
};

}  // namespace

TEST_F(PropertyDialog, each_page_has_its_title_size_and_button_captions) {
    struct Case {
        int startPage;
        int buttonAfter;  // -1: stay on the start page
        int page;
        uint32_t title;
        wxSize size;
    };
    // The first three cases open straight on a page; the last three move there with a page button.
    // The general page expects 360 pixels of height when opened on it but 340 when reached from
    // the profile page.
    const Case cases[] = {
        {CPropertyDlg::PAGE_GENERAL, -1, CPropertyDlg::PAGE_GENERAL, kText_GeneralPage, {480, 360}},
        {CPropertyDlg::PAGE_SNAP, -1, CPropertyDlg::PAGE_SNAP, kText_SnapshotPage, {480, 340}},
        {CPropertyDlg::PAGE_ADVANCE, -1, CPropertyDlg::PAGE_ADVANCE, kText_ProfilesPage, {480, 460}},
        {CPropertyDlg::PAGE_ADVANCE,
         CPropertyDlg::ID_GENERAL,
         CPropertyDlg::PAGE_GENERAL,
         kText_GeneralPage,
         {480, 340}},
        {CPropertyDlg::PAGE_GENERAL, CPropertyDlg::ID_SNAP, CPropertyDlg::PAGE_SNAP, kText_SnapshotPage, {480, 340}},
        {CPropertyDlg::PAGE_SNAP, CPropertyDlg::ID_ADVANCE, CPropertyDlg::PAGE_ADVANCE, kText_ProfilesPage, {480, 460}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startPage << ", button " << c.buttonAfter);
        CPropertyDlg dialog(nullptr, c.startPage);
        // Only cases with a button id click. A -1 leaves the dialog on its start page.
        if (c.buttonAfter >= 0) ClickPage(dialog, c.buttonAfter);
        EXPECT_EQ(dialog.GetCurrentPage(), c.page);
        EXPECT_EQ(FromWx(dialog.GetTitle()), FromWx(LangString(c.title)));
        wxWindow* pages[] = {dialog.GetGeneralPanel(), dialog.GetSnapPanel(), dialog.GetAdvancePanel()};
        // pages[] is indexed by the page constants, and so is GetPageButton below. This relies on
        // general, snapshot and profiles being 0, 1 and 2.
        for (int page = 0; page < 3; ++page) EXPECT_EQ(pages[page]->IsShown(), page == c.page) << page;

        // The page's size, or more where the toolkit's controls need it; never cut off.
        const wxSize client = dialog.GetClientSize();
        EXPECT_GE(client.x, c.size.x);
        EXPECT_GE(client.y, c.size.y);
        const wxRect shown = pages[c.page]->GetRect();
        // The whole shown page must lie inside the client area, so no control is cut off at the
        // right or bottom.
        EXPECT_TRUE(wxRect(client).Contains(shown)) << shown.GetRight() << "," << shown.GetBottom();
        EXPECT_GE(shown.y, 60) << "below the header band";
        // Exactly the page's size where the controls fit in it (the general page's do).
        wxSize expected = c.size;
        // The expected size is the larger of the table size and the sizer's minimum on each axis.
        // For example, a table size of 480x340 and a sizer minimum of 470x400 give 480x400.
        expected.IncTo(dialog.GetSizer()->GetMinSize());
        EXPECT_EQ(client, expected);
        // For the general page the sizer's minimum must not exceed the table size, so the client
        // size is exactly the table's.
        if (c.page == CPropertyDlg::PAGE_GENERAL) {
            EXPECT_EQ(client, c.size);
        }

        const uint32_t buttonTexts[] = {kText_GeneralPage, kText_SnapshotPage, kText_ProfilesPage};
        for (int page = 0; page < 3; ++page) {
            AButton* button = dialog.GetPageButton(page);
            // All three page buttons keep one fixed size whatever page is shown.
            EXPECT_EQ(button->GetSize(), wxSize(80, 60));
            EXPECT_EQ(FromWx(button->m_label), FromWx(LangString(buttonTexts[page])));
            // A screen reader hears the page buttons as toggles, the shown page's one checked.
            EXPECT_EQ(atk_object_get_role(AccessibleOf(button)), ATK_ROLE_TOGGLE_BUTTON) << page;
            EXPECT_EQ(ReaderName(button), FromWx(LangString(buttonTexts[page])));
            EXPECT_EQ(ReadsChecked(button), page == c.page) << page;
        }
    }
}

TEST_F(PropertyDialog, fields_read_as_their_labels) {
    CPropertyDlg dialog(nullptr, CPropertyDlg::PAGE_GENERAL);
    // Each field's accessible name must be its label's text, not the text it currently holds.
    const std::pair<wxWindow*, uint32_t> fields[] = {
        {FirstChild<wxComboBox>(dialog.GetGeneralPanel()), kText_ConversionCountLabel},
        {FirstChild<wxTextCtrl>(dialog.GetSnapPanel()), kText_SnapshotFolderLabel},
    };
    for (const auto& [field, label] : fields) {
        ASSERT_TRUE(field);
        EXPECT_EQ(ReaderName(field), FromWx(LangString(label))) << "not the value " << FromWx(field->GetLabel());
    }
    // The profile list has no label of its own. It must read as the panel's first static text,
    // with line breaks turned into spaces.
    wxCheckListBox* profiles = dialog.GetAdvancePanel()->GetListBox();
    wxWindow* text = FirstChild<wxStaticText>(dialog.GetAdvancePanel());
    ASSERT_TRUE(text);
    wxString said = text->GetLabel();
    said.Replace("\n", " ");  // one line, as a reader says it
    EXPECT_EQ(ReaderName(profiles), FromWx(said));
}

TEST_F(PropertyDialog, an_empty_profile_choice_keeps_the_dialog_on_the_profile_page) {
    CPropertyDlg dialog(nullptr, CPropertyDlg::PAGE_ADVANCE);
    CAdvancePanel* advance = dialog.GetAdvancePanel();
    // These are the two profiles written by the fixture.
    ASSERT_EQ(advance->GetListBox()->GetCount(), 2u);
    EXPECT_FALSE(fs::exists(ListPath())) << "nothing written before a change";

    // Clearing every entry writes an empty list file, which is why the file now exists but is
    // empty.
    Click(advance, CAdvancePanel::ID_UNSEL_ALL);
    EXPECT_EQ(List(), "");
    const std::string warning = "Message: " + FromWx(LangString(kText_NoProfileChecked));
    wxCommandEvent unused;
    bool closed = true;
    // CallAfter runs the body once ShowModal's event loop is running. That makes IsModal true and
    // lets Close be refused; without it, ShowModal would block with nothing to end it.
    dialog.CallAfter([&] {
        // Neither page button nor the close box leaves the page.
        for (int id : {CPropertyDlg::ID_GENERAL, CPropertyDlg::ID_SNAP}) ClickPage(dialog, id);
        EXPECT_FALSE(dialog.Close());
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(dialog.GetCurrentPage(), CPropertyDlg::PAGE_ADVANCE);
        EXPECT_EQ(m_messages, std::vector<std::string>(3, warning));

        // Ticking the second entry writes only its file name, followed by a newline.
        Toggle(advance, 1, true);
        EXPECT_EQ(List(), "two.pf\n");
        // With one profile chosen, Close is allowed and ends the modal loop, so ShowModal returns
        // wxID_OK.
        closed = dialog.Close();
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(closed);
    // No further warning was shown after the choice became non-empty.
    EXPECT_EQ(m_messages.size(), 3u);
    EXPECT_TRUE(dialog.IsProfileChanged());

    // Selecting everything writes both names in list order.
    Click(advance, CAdvancePanel::ID_SEL_ALL);
    EXPECT_EQ(List(), "one.pf\ntwo.pf\n");
}

TEST_F(PropertyDialog, an_existing_empty_list_shows_all_unchecked_and_closes_while_unchanged) {
    // Unlike a missing file, an existing empty list makes every entry start unticked.
    m_dir.WriteFile(fs::relative(ListPath(), m_dir.Path()).string(), "");
    CPropertyDlg dialog(nullptr, CPropertyDlg::PAGE_ADVANCE);
    wxCheckListBox* list = dialog.GetAdvancePanel()->GetListBox();
    for (unsigned int item = 0; item < list->GetCount(); ++item) EXPECT_FALSE(list->IsChecked(item));
    // Nothing changed, so neither closing nor changing page is refused or warned about, and no
    // change is reported.
    EXPECT_TRUE(dialog.Close());
    ClickPage(dialog, CPropertyDlg::ID_GENERAL);
    EXPECT_EQ(dialog.GetCurrentPage(), CPropertyDlg::PAGE_GENERAL);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(dialog.IsProfileChanged());
}

TEST_F(PropertyDialog, general_page_reports_the_stored_choices) {
    struct Case {
        const char* progressNum;  // nullptr: not stored
        int overwrite;            // -1: not stored
        wxString shown;
        int maxProgressNum;
        bool isOverwrite;
    };
    // Each case is worked through the table. Nothing stored shows "2", and any stored Overwrite
    // other than 0 reads as true. "abc" shows an empty box with a maximum of 1. "12x" and the
    // oversized number show an empty box with a maximum of 10.
    const Case cases[] = {
        {nullptr, -1, "2", 2, false}, {"7", 1, "7", 7, true},
        {"10", 0, "10", 10, false},   {"abc", 5, "", 1, true},  // held to the 1 to 10 the box offers
        {"12x", -1, "", 10, false},   {"99999999999", -1, "", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progressNum ? c.progressNum : "(none)");
        // Removing the config file makes each case start with nothing stored. Only the fields not
        // marked as absent are then written.
        fs::remove(g_pref.GetConfigPath());
        if (c.progressNum) g_pref.PutString("ProgressNum", c.progressNum, "Preferences");
        if (c.overwrite >= 0) g_pref.PutInt("Overwrite", c.overwrite, "Preferences");
        CPropertyDlg dialog(nullptr, CPropertyDlg::PAGE_GENERAL);
        EXPECT_EQ(dialog.GetGeneralPanel()->GetProgressNumBox()->GetValue(), c.shown);
        EXPECT_EQ(dialog.GetMaxProgressNum(), c.maxProgressNum);
        EXPECT_EQ(dialog.IsOverwrite(), c.isOverwrite);
        // The overwrite choice stays hidden in every case.
        EXPECT_FALSE(dialog.GetGeneralPanel()->GetOverwriteChoice()->IsShown());
    }
}

TEST_F(PropertyDialog, the_number_of_conversions_is_stored_at_once_also_while_converting) {
    bool encoding = false;
    // The third argument tells the dialog whether a conversion is running. Here it reads the local
    // flag, so the test can switch it later.
    CPropertyDlg dialog(nullptr, CPropertyDlg::PAGE_GENERAL, [&] { return encoding; });
    wxComboBox* box = dialog.GetGeneralPanel()->GetProgressNumBox();
    // SetSelection sends no event, so the combo-box event is sent by hand, as the user's choice
    // would. Index i stores i + 1: index 4 gives "5" and index 0 gives "1".
    const auto choose = [&](int index) {
        box->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, CGeneralPanel::ID_PROGRESS_NUM);
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    };
    EXPECT_TRUE(box->IsEnabled());
    choose(4);
    EXPECT_EQ(g_pref.GetString("ProgressNum", "Preferences"), "5");
    EXPECT_EQ(dialog.GetMaxProgressNum(), 5);

    // The job list applies a new number at once, so it may change during a run too.
    encoding = true;
    // Showing the dialog and running the update-UI handlers would apply any disabling tied to the
    // running conversion before the check.
    dialog.Show();
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(box->IsEnabled());
    choose(0);
    EXPECT_EQ(g_pref.GetString("ProgressNum", "Preferences"), "1");
    EXPECT_EQ(dialog.GetMaxProgressNum(), 1);
}

TEST_F(PropertyDialog, the_least_length_of_a_dvd_title_shows_as_stored_and_is_stored_at_once) {
    {
        CPropertyDlg dialog(nullptr, CPropertyDlg::PAGE_GENERAL);
        EXPECT_EQ(dialog.GetGeneralPanel()->GetDvdMinimumField()->GetValue(), 10) << "the default";
    }
    g_pref.PutInt("DvdMinimumTitleSeconds", 25, "Preferences");
    CPropertyDlg dialog(nullptr, CPropertyDlg::PAGE_GENERAL);
    wxSpinCtrl* field = dialog.GetGeneralPanel()->GetDvdMinimumField();
    EXPECT_EQ(field->GetValue(), 25);
    EXPECT_EQ(ReaderName(field), FromWx(LangString(kText_DvdMinimumLabel)));
    // SetValue sends no event, so the spin event is sent by hand. Only then is the value stored.
    field->SetValue(4);
    wxSpinEvent event(wxEVT_SPINCTRL, CGeneralPanel::ID_DVD_MINIMUM);
    event.SetEventObject(field);
    field->ProcessWindowEvent(event);
    // The 10 is only the fallback for a missing key. The stored 4 must be read back.
    EXPECT_EQ(g_pref.GetInt("DvdMinimumTitleSeconds", "Preferences", 10), 4);
}

TEST_F(PropertyDialog, snapshot_folder_is_stored_only_when_writable) {
    // This is the pictures folder under the fixture's HOME. With no SnapPath stored, the page
    // shows it and creates it on disk.
    const std::string pictures = m_dir.Path() + "/home/Pictures/Quillmark";
    const std::string chosen = m_dir.Path() + "/shots";
    fs::create_directories(chosen);
    CPropertyDlg dialog(nullptr, CPropertyDlg::PAGE_SNAP);
    CSnapPanel* snap = dialog.GetSnapPanel();
    EXPECT_EQ(snap->GetShownPath(), pictures);
    EXPECT_TRUE(fs::is_directory(pictures));

    struct Case {
        const char* what;
        bool ok;
        std::string folder;
        std::string shownAfter;
        bool refused;
    };
    // The cases run in order on one panel, each starting from the path the previous one left.
    // Cancel keeps pictures, the writable folder replaces it, and the two refused folders leave
    // the writable one shown.
    const Case cases[] = {
        {"cancelled", false, chosen, pictures, false},
        {"writable", true, chosen, chosen, false},
        {"/Network", true, "/Network", chosen, true},
        {"missing", true, m_dir.Path() + "/missing", chosen, true},
    };
    const std::string refusal = "Quillmark: " + FromWx(LangString(kText_SnapshotFolderNotWritable));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        std::string startFolder;
        CSnapPanel::s_chooseFolder = [&](const std::string& start, std::string& answer) {
            startFolder = start;
            answer = c.folder;
            return c.ok;
        };
        const std::string before = snap->GetShownPath();
        Click(snap, CSnapPanel::ID_SNAP_BROWSE);
        // The chooser always opens at the folder shown before the click.
        EXPECT_EQ(startFolder, before);
        EXPECT_EQ(snap->GetShownPath(), c.shownAfter);
        // While the pictures folder is shown, nothing is stored. A chosen folder is stored as soon
        // as it is accepted.
        EXPECT_EQ(g_pref.GetString("SnapPath", "Preferences"), c.shownAfter == pictures ? "" : c.shownAfter);
        EXPECT_EQ(m_messages, c.refused ? std::vector<std::string>{refusal} : std::vector<std::string>{});
    }
    EXPECT_NE(FromWx(LangString(kText_SnapshotFolderNotWritable)), FromWx(LangString(kText_StatusWaiting)))
        << "not the job list's waiting status";

    // A shown folder that has gone: the chooser starts in the pictures folder.
    fs::remove(chosen);
    // The chooser must start in the pictures folder. It returns false, so nothing changes.
    CSnapPanel::s_chooseFolder = [&](const std::string& start, std::string&) {
        EXPECT_EQ(start, pictures);
        return false;
    };
    Click(snap, CSnapPanel::ID_SNAP_BROWSE);

    // Open stores the folder shown and opens it only when it exists.
    Click(snap, CSnapPanel::ID_SNAP_OPEN);
    // The folder still shown was just removed, so Open launches nothing.
    EXPECT_TRUE(m_opened.empty());
    // ChangeValue sends no text event. Only the Open click that follows stores the path.
    snap->GetPathBox()->ChangeValue(ToWx(pictures));
    Click(snap, CSnapPanel::ID_SNAP_OPEN);
    EXPECT_EQ(m_opened, std::vector<std::string>{pictures});
    EXPECT_EQ(g_pref.GetString("SnapPath", "Preferences"), pictures);
}
