// The option grid on screen: rows from real profiles, editors opened, typed into and picked
// from, the custom entry answered in place of the user, the trim event and the editing lock.
#include "joblist/TrimStateEvent.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "profile/OptionGridRules.h"
#include "profile/ProfileFromFile.h"
#include "profilepanel/AdvPropCtrl.h"
#include "profilepanel/CommentCtrl.h"
#include "profilepanel/DRMListCtrl.h"
#include "profilepanel/InputDialog.h"
#include "settings/AppPref.h"
#include "skin/SkinMgr.h"
#include "tests/support/AccessibleReading.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "text/WxText.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

using qmtest::ScopedCwd;
using qmtest::TempDir;

namespace {

/// Counts the trim events that reach it.
class TrimListener : public wxEvtHandler {
public:
    // Binds the trim event at construction, so each event this handler processes is counted and
    // its id is kept.
    TrimListener() {
        Bind(wxEVT_TRIM_STATE_CHANGED, [this](wxCommandEvent& event) {
            ++count;
            lastId = event.GetId();
        });
    }
    int count = 0;
    int lastId = -1;
};

// Fixture that points the language and skin at the source tree, builds a frame holding a
// CAdvPropCtrl, takes that panel's grid and gives it the trim listener before the frame is shown.
class OptionGrid : public ::testing::Test {
protected:
    // The working directory moves into the TempDir for the fixture's life. m_dir is declared
    // before m_cwd, so the directory already exists when m_cwd is built.
    OptionGrid() : m_cwd(m_dir.Path()) {
        g_pref.SetAppName("Quillmark");
        g_language.Init(qmtest::SourceDir() + "/resources", "English");
        g_skinMgr.SetSkinPath(qmtest::SourceDir() + "/resources/skin/default");
        m_frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(20, 20), wxSize(320, 600));
        m_panel = new CAdvPropCtrl(m_frame);
        m_grid = m_panel->GetGrid();
        m_panel->SetTrimListener(&m_trim);
        m_frame->Show();
        // Yields up to 50 times until the frame is on screen, so editor placement and
        // accessibility are read from a shown window.
        for (int round = 0; round < 50 && !m_frame->IsShownOnScreen(); ++round) wxYield();
    }
    ~OptionGrid() override {
        // Clears the answer hook so no lambda that captures a finished test's locals stays
        // installed. Deleting the frame also destroys its child panel and grid.
        wxInputDialog::AnswerHook = nullptr;
        delete m_frame;
    }

    // Writes a profile with the given "Parameter" lines. The per-fixture counter names the files
    // p1.pf, p2.pf and so on.
    std::unique_ptr<CProfileFromFile> Load(const std::string& parameters) {
        const std::string path =
            m_dir.WriteFile("p" + std::to_string(++m_files) + ".pf",
                            "[Main]\nName=Test\nFormat=avi\nExtName=avi\n[Parameter]\n" + parameters);
        return std::make_unique<CProfileFromFile>(path);
    }

    /// Selects a row as a click does: the panel hears of it and opens the editor.
    void Select(const std::string& option) {
        // An ASSERT inside this void helper returns from the helper only, not from the calling
        // test.
        const CColumnTreeItem row = m_grid->FindOptionRow(option);
        ASSERT_TRUE(row.IsOk()) << option;
        m_grid->SelectItem(row);
        // The hand-built selection-changed event carries the grid as its source and the row as its
        // item, so the panel's handler knows which option to edit.
        CColumnTreeEvent event(wxEVT_COLUMNTREE_SEL_CHANGED, m_grid->GetId());
        event.SetEventObject(m_grid);
        event.SetItem(row);
        m_grid->GetEventHandler()->ProcessEvent(event);
    }

    /// Picks an entry of the open drop-down editor as the user does.
    void Pick(int index) {
        wxChoice* choice = m_grid->GetChoiceEditor();
        // SetSelection raises no event in wx, so the choice event is built and sent with the index
        // and its string.
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(index);
        event.SetString(choice->GetString(index));
        choice->GetEventHandler()->ProcessEvent(event);
    }

    // Column 1 of an option row holds the value text shown for that option.
    std::string Shown(const std::string& option) const { return m_grid->GetItemText(m_grid->FindOptionRow(option), 1); }

    // Runs queued events and yields, so events that were posted rather than processed at once,
    // such as the trim event, reach the listener.
    static void Deliver() {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }

    TempDir m_dir;
    ScopedCwd m_cwd;
    int m_files = 0;
    TrimListener m_trim;
    wxFrame* m_frame = nullptr;
    CAdvPropCtrl* m_panel = nullptr;
    CDRMListCtrl* m_grid = nullptr;
};

// Walks the root's direct children, the category rows, and returns their column-0 titles in order.
std::vector<std::string> CategoryTitles(const CDRMListCtrl& grid) {
    std::vector<std::string> titles;
    for (auto item = grid.GetFirstChild(grid.GetRootItem()); item.IsOk(); item = grid.GetNextSibling(item)) {
        titles.push_back(grid.GetItemText(item, 0));
    }
    return titles;
}

}  // namespace

TEST_F(OptionGrid, lists_a_shipped_profile_under_its_categories) {
    CProfileFromFile profile(qmtest::SourceDir() + "/resources/profile/avi_mpeg4.pf");
    ASSERT_FALSE(profile.GetProfileName(false).empty());
    m_panel->SetProfile(&profile);
    // The shipped profile fills these four categories, in this order.
    EXPECT_EQ((std::vector<std::string>{
                  g_language.GetString(kText_CategoryGeneral), g_language.GetString(kText_CategoryVideo),
                  g_language.GetString(kText_CategoryAudio), g_language.GetString(kText_CategoryMetadata)}),
              CategoryTitles(*m_grid));
    // ss sits under the first category.
    EXPECT_EQ(m_grid->GetFirstChild(m_grid->GetRootItem()), m_grid->GetItemParent(m_grid->FindOptionRow("ss")));
    EXPECT_EQ("1500", Shown("b"));
    EXPECT_EQ("Full", Shown("t"));

    // A profile with video options only keeps only the video category.
    const auto videoOnly = Load("vcodec=,,mpeg4{mpeg4}\nthreads=,1,1\n");
    m_panel->SetProfile(videoOnly.get());
    EXPECT_EQ((std::vector<std::string>{g_language.GetString(kText_CategoryVideo)}), CategoryTitles(*m_grid));
    // threads is in the profile but gets no row.
    EXPECT_FALSE(m_grid->FindOptionRow("threads").IsOk());
    // An empty list keeps showing the profile shown last.
    m_panel->RefreshProfileList(ProfileList());
    EXPECT_TRUE(m_grid->FindOptionRow("vcodec").IsOk());
}

TEST_F(OptionGrid, opening_an_editor_changes_nothing_and_typing_writes_everywhere) {
    const auto first = Load("ss=,00:00:00,00:00:05\ntitle=,,One\n");
    const auto second = Load("ss=,00:00:00,00:00:09\ntitle=,,Two\n");
    m_panel->RefreshProfileList({first.get(), second.get()});

    Select("ss");
    ASSERT_TRUE(m_grid->GetTextEditor()->IsShown());
    // The opened editor shows the first profile's value.
    EXPECT_EQ("00:00:05", FromWx(m_grid->GetTextEditor()->GetValue()));
    // Moving away and back without typing must leave both profiles' values unchanged and send no
    // trim event.
    Select("title");
    Select("ss");
    Deliver();
    EXPECT_EQ("00:00:05", first->GetVal("ss"));
    EXPECT_EQ("00:00:09", second->GetVal("ss"));
    EXPECT_EQ(0, m_trim.count);
    // The comment box follows the selection.
    EXPECT_EQ(CArgOption::GetOptionComments("ss"), m_panel->GetCommentCtrl()->GetComment());

    // Every text typed goes into every shown profile.
    for (const char* text : {"0", "00:01"}) {
        // SetValue raises a text event, and each one writes the text into both profiles at once.
        m_grid->GetTextEditor()->SetValue(text);
        EXPECT_EQ(text, first->GetVal("ss"));
        EXPECT_EQ(text, second->GetVal("ss"));
    }
    EXPECT_EQ("00:01", Shown("ss"));
    Deliver();
    // One trim event for each of the two texts typed into ss, both with id 0.
    EXPECT_EQ(2, m_trim.count);
    EXPECT_EQ(0, m_trim.lastId);

    // Escape puts each profile's own value back.
    m_grid->CancelEdit();
    // CancelEdit restores each profile's own earlier value, not the first profile's value into
    // both.
    EXPECT_EQ("00:00:05", first->GetVal("ss"));
    EXPECT_EQ("00:00:09", second->GetVal("ss"));
    EXPECT_EQ("00:00:05", Shown("ss"));
    EXPECT_FALSE(m_grid->GetTextEditor()->IsShown());
}

TEST_F(OptionGrid, screen_readers_read_groups_as_expandable_rows_and_an_editor_by_its_option) {
    const auto profile = Load("ss=,00:00:00,00:00:05\nvcodec=,,mpeg4{mpeg4}|libx264{h264}\n");
    m_panel->SetProfile(profile.get());
    // The grid's item window, read through ATK, must be a tree table named by the localised table
    // title.
    AtkObject* table = qmtest::AccessibleOf(m_grid->GetItemWindow());
    ASSERT_TRUE(ATK_IS_TABLE(table));
    EXPECT_EQ(atk_object_get_role(table), ATK_ROLE_TREE_TABLE);
    EXPECT_EQ(qmtest::NameOf(table), g_language.GetString(kText_OptionGridTable));

    // ATK table row numbers of the Video category and of the vcodec row.
    const int group = m_grid->GetItemRow(m_grid->GetItemParent(m_grid->FindOptionRow("vcodec")));
    const int option = m_grid->GetItemRow(m_grid->FindOptionRow("vcodec"));
    ASSERT_GE(group, 0);
    AtkObject* groupCell = atk_table_ref_at(ATK_TABLE(table), group, 0);
    EXPECT_EQ(qmtest::NameOf(groupCell), g_language.GetString(kText_CategoryVideo));
    // Category cells report themselves as expandable and expanded.
    EXPECT_TRUE(qmtest::HasState(groupCell, ATK_STATE_EXPANDABLE));
    EXPECT_TRUE(qmtest::HasState(groupCell, ATK_STATE_EXPANDED));
    // atk_table_ref_at returns a new reference, which is released here.
    g_object_unref(groupCell);
    const std::string title = m_grid->GetItemText(m_grid->FindOptionRow("vcodec"), 0);
    EXPECT_EQ(qmtest::CellName(table, option, 0), title);
    EXPECT_EQ(qmtest::CellName(table, option, 1), Shown("vcodec"));

    // Each editor is named after the option it edits, labelled by its cell, and found among the
    // table's children.
    for (const char* name : {"ss", "vcodec"}) {
        Select(name);
        // ss is edited as text and vcodec through the drop-down, since vcodec has a choice list.
        wxWindow* editor = std::string(name) == "ss" ? static_cast<wxWindow*>(m_grid->GetTextEditor())
                                                     : static_cast<wxWindow*>(m_grid->GetChoiceEditor());
        ASSERT_TRUE(editor->IsShown()) << name;
        AtkObject* accessible = gtk_widget_get_accessible(editor->GetHandle());
        const int row = m_grid->GetItemRow(m_grid->FindOptionRow(name));
        EXPECT_EQ(qmtest::NameOf(accessible), m_grid->GetItemText(m_grid->FindOptionRow(name), 0)) << name;
        // The editor's labelled-by relation must have exactly one target, the row's title cell.
        AtkRelationSet* relations = atk_object_ref_relation_set(accessible);
        AtkRelation* label = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
        ASSERT_NE(label, nullptr) << name;
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, 0);
        EXPECT_EQ(atk_relation_get_target(label)->len, 1u);
        EXPECT_EQ(g_ptr_array_index(atk_relation_get_target(label), 0), cell) << name;
        g_object_unref(cell);
        g_object_unref(relations);
        const int children = atk_object_get_n_accessible_children(table);
        // The open editor must be the table's last accessible child.
        AtkObject* last = atk_object_ref_accessible_child(table, children - 1);
        EXPECT_EQ(last, accessible) << name;
        g_object_unref(last);
    }
}

// Every value typed into t or ss sends one trim event, even one equal to the stored value such as
// Full or 00:00:00, and "full" counts as well. A title edit sends none.
TEST_F(OptionGrid, trim_event_for_every_start_and_duration) {
    const auto profile = Load("t=,Full,Full\nss=,00:00:00,00:00:00\ntitle=,,x\n");
    m_panel->SetProfile(profile.get());
    const struct {
        const char* option;
        const char* text;
        int events;
    } cases[] = {{"t", "Full", 1}, {"t", "00:00:30", 1}, {"ss", "00:00:00", 1}, {"title", "y", 0}, {"t", "full", 1}};
    for (const auto& c : cases) {
        Select(c.option);
        m_trim.count = 0;
        // ChangeValue empties the editor without a text event, so the SetValue that follows is
        // always a change, even for the stored text.
        m_grid->GetTextEditor()->ChangeValue("");
        m_grid->GetTextEditor()->SetValue(c.text);
        Deliver();
        EXPECT_EQ(c.events, m_trim.count) << c.option << "=" << c.text;
        EXPECT_EQ(c.text, profile->GetVal(c.option));
    }
}

TEST_F(OptionGrid, custom_entry_asks_and_writes_into_every_profile) {
    const auto first = Load("b=,Auto,800{Auto,800,1500}\n");
    const auto second = Load("b=,Auto,1500{Auto,800}\n");
    m_panel->RefreshProfileList({first.get(), second.get()});

    std::string askedCaption, askedExplanation;
    std::string answer;
    // The hook stands in for the user. It records the caption and the explanation, then cancels
    // while answer is empty, or else sets answer and returns OK.
    wxInputDialog::AnswerHook = [&](wxInputDialog& dialog) {
        askedCaption = dialog.GetCaption();
        askedExplanation = dialog.GetExplanation();
        if (answer.empty()) return static_cast<int>(wxID_CANCEL);
        dialog.SetValue(answer);
        return wxInputDialog::ID_OK_BUTTON;
    };
    Select("b");
    wxChoice* choice = m_grid->GetChoiceEditor();
    ASSERT_TRUE(choice->IsShown());
    // The first profile's choices plus the custom entry at index 3.
    ASSERT_EQ(4u, choice->GetCount());  // Auto, 800, 1500, custom
    EXPECT_EQ("800", FromWx(choice->GetStringSelection()));

    // Cancelled: nothing changes and the editor stays hidden.
    Pick(3);
    // The dialog takes its caption from the option's title and its explanation from the option's
    // comment.
    EXPECT_EQ(CArgOption::GetOptionTitle("b"), askedCaption);
    EXPECT_EQ(CArgOption::GetOptionComments("b"), askedExplanation);
    // After a cancel the drop-down stays hidden, and each profile keeps its own value.
    EXPECT_FALSE(choice->IsShown());
    EXPECT_EQ("800", first->GetVal("b"));
    EXPECT_EQ("1500", second->GetVal("b"));

    answer = "500";
    // Selects the row again to reopen the editor that the cancel closed.
    Select("b");
    Pick(3);
    EXPECT_EQ("500", first->GetVal("b"));
    EXPECT_EQ("500", second->GetVal("b"));
    EXPECT_EQ("500", Shown("b"));
    EXPECT_TRUE(choice->IsShown());
    // The custom entry is renamed to show the answer and stays selected.
    EXPECT_EQ(RenameCustomEntry(GetCustomEntryName(), "500"), FromWx(choice->GetString(3)));
    EXPECT_EQ(FromWx(choice->GetString(3)), FromWx(choice->GetStringSelection()));

    // An ordinary entry is written as it is.
    Pick(0);
    EXPECT_EQ("Auto", first->GetVal("b"));
    EXPECT_EQ("Auto", second->GetVal("b"));
    // Rebuilding the grid brings the custom entry's old name back.
    m_panel->RefreshProfileList({first.get(), second.get()});
    Select("b");
    // After the rebuild, the custom entry shows its original name again.
    EXPECT_EQ(GetCustomEntryName(), FromWx(choice->GetString(3)));
}

TEST_F(OptionGrid, a_typed_value_the_converter_cannot_read_is_refused_and_the_old_one_kept) {
    const auto first = Load("ss=,00:00:00,00:00:05\ns=,Auto,320x240{Auto,320x240}\n");
    const auto second = Load("ss=,00:00:00,00:00:09\ns=,Auto,320x240{Auto,320x240}\n");
    m_panel->RefreshProfileList({first.get(), second.get()});
    std::vector<std::string> messages;
    // s_showMessage replaces the message box and collects each text for the checks.
    CDRMListCtrl::s_showMessage = [&](const wxString& text, const wxString&) { messages.push_back(FromWx(text)); };

    // Typed into the text editor: refused on Enter and when another row is chosen.
    for (bool byEnter : {true, false}) {
        Select("ss");
        m_grid->GetTextEditor()->SetValue("soon");
        // Either Enter or choosing another row ends the edit, and both ways refuse "soon".
        if (byEnter)
            m_grid->CommitEdit();
        else
            Select("s");
        EXPECT_EQ("00:00:05", first->GetVal("ss"));
        EXPECT_EQ("00:00:09", second->GetVal("ss"));
        EXPECT_EQ("00:00:05", Shown("ss"));
        // One message per refusal. Each quotes the refused value and the hint for the option's
        // kind.
        ASSERT_EQ(byEnter ? 1u : 2u, messages.size());
        EXPECT_NE(std::string::npos, messages.back().find("soon"));
        EXPECT_NE(std::string::npos, messages.back().find(g_language.GetString(kText_TakesTime)));
    }
    // A good value goes through without a word.
    Select("ss");
    m_grid->GetTextEditor()->SetValue("00:01:00");
    m_grid->CommitEdit();
    EXPECT_EQ("00:01:00", second->GetVal("ss"));
    // A valid value adds no message.
    EXPECT_EQ(2u, messages.size());

    // Typed into the custom entry's dialog: refused, nothing changes.
    wxInputDialog::AnswerHook = [](wxInputDialog& dialog) {
        // The hook answers with a frame size that the check refuses.
        dialog.SetValue("abc");
        return wxInputDialog::ID_OK_BUTTON;
    };
    Select("s");
    // Index 2 is the custom entry, after Auto and 320x240.
    Pick(2);
    EXPECT_EQ("320x240", first->GetVal("s"));
    EXPECT_EQ("320x240", second->GetVal("s"));
    ASSERT_EQ(3u, messages.size());
    // The refusal carries the frame-size hint.
    EXPECT_NE(std::string::npos, messages.back().find(g_language.GetString(kText_TakesFrameSize)));
    // Both hooks are cleared here so later code sees the defaults.
    wxInputDialog::AnswerHook = nullptr;
    CDRMListCtrl::s_showMessage = nullptr;
}

TEST_F(OptionGrid, a_typed_start_past_the_end_is_refused_and_a_duration_past_it_cut) {
    // Two jobs' profiles, of files of 40.5 s and 60 s; a third profile belongs to no job.
    const auto shorter = Load("t=,Full,Full\nss=,00:00:00,00:00:00\n");
    const auto longer = Load("t=,Full,Full\nss=,00:00:00,00:00:00\n");
    // Each profile's source length in seconds comes from this callback. A profile of no job gets
    // 0, which sets no limit.
    m_grid->SetSourceLength([&](const CProfile& profile) {
        return &profile == shorter.get() ? 40.5 : &profile == longer.get() ? 60.0 : 0.0;
    });
    m_panel->RefreshProfileList({shorter.get(), longer.get()});
    std::vector<std::string> messages;
    CDRMListCtrl::s_showMessage = [&](const wxString& text, const wxString&) { messages.push_back(FromWx(text)); };

    Select("ss");
    // 50 s is past the shorter file's 40.5 s, so the edit is refused in both profiles and the
    // message names 00:00:40.5.
    m_grid->GetTextEditor()->SetValue("00:00:50");  // within the longer file only
    m_grid->CommitEdit();
    EXPECT_EQ("00:00:00", shorter->GetVal("ss"));
    EXPECT_EQ("00:00:00", longer->GetVal("ss"));
    EXPECT_EQ("00:00:00", Shown("ss"));
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages.back().find("00:00:40.5")) << messages.back();

    Select("ss");
    // 30 s lies within both files.
    m_grid->GetTextEditor()->SetValue("00:00:30");
    m_grid->CommitEdit();
    EXPECT_EQ("00:00:30", shorter->GetVal("ss"));
    EXPECT_EQ(1u, messages.size()) << "a start within both files says nothing";

    m_trim.count = 0;
    Select("t");
    // With the start at 30 s, a 20 s duration ends at 50 s, past 40.5. The shorter profile's t is
    // cut to 40.5 - 30 = 10.5 s, while the longer one ends at 50 ≤ 60 and keeps 20.
    m_grid->GetTextEditor()->SetValue("20");
    Select("ss");  // leaving the row ends the edit as Enter does
    EXPECT_EQ("00:00:10.5", shorter->GetVal("t")) << "cut to the end of its file";
    EXPECT_EQ("20", longer->GetVal("t")) << "ends within its file";
    EXPECT_EQ("00:00:10.5", Shown("t"));
    ASSERT_EQ(2u, messages.size());
    EXPECT_NE(std::string::npos, messages.back().find("00:00:10.5")) << messages.back();
    Deliver();
    // The typed and the cut duration each send a trim event, hence at least 2.
    EXPECT_GE(m_trim.count, 2) << "the list hears of the typed and of the cut duration";

    // A template that no job owns has no length to keep to.
    const auto unowned = Load("t=,Full,Full\nss=,00:00:00,00:00:00\n");
    // unowned gets a length of 0 from the callback, so no limit applies.
    m_panel->SetProfile(unowned.get());
    Select("ss");
    m_grid->GetTextEditor()->SetValue("05:00:00");
    m_grid->CommitEdit();
    // Five hours is kept, and no message is added.
    EXPECT_EQ("05:00:00", unowned->GetVal("ss"));
    EXPECT_EQ(2u, messages.size());
    CDRMListCtrl::s_showMessage = nullptr;
}

TEST_F(OptionGrid, drop_down_sits_left_of_the_value_cell_and_is_wider) {
    const auto profile = Load("vcodec=,,mpeg4{mpeg4,msmpeg4}\ncopyts=,,true\n");
    m_panel->SetProfile(profile.get());
    Select("copyts");
    // For copyts stored as lower-case true, the drop-down selects False, and opening the editor
    // leaves the stored text as it was.
    EXPECT_EQ("False", FromWx(m_grid->GetChoiceEditor()->GetStringSelection()));
    EXPECT_EQ("true", profile->GetVal("copyts"));
    Select("vcodec");
    wxRect cell;
    ASSERT_TRUE(m_grid->GetCellRect(m_grid->FindOptionRow("vcodec"), 1, cell));
    const wxRect editor = m_grid->GetChoiceEditor()->GetRect();
    // The editor starts 30% of the cell's width to the left of the cell and is 1.3 times as wide.
    // A 200-pixel cell at x 100 gives an editor at x 40 that is 260 wide.
    EXPECT_EQ(static_cast<int>(cell.x - 0.3 * cell.width), editor.x);
    EXPECT_EQ(static_cast<int>(1.3 * cell.width), editor.width);
    EXPECT_EQ(cell.y, editor.y);
    Pick(1);
    EXPECT_EQ("msmpeg4", profile->GetVal("vcodec"));
    EXPECT_EQ("msmpeg4", Shown("vcodec"));
}

TEST_F(OptionGrid, no_editor_for_read_only_rows_categories_or_while_locked) {
    const auto profile = Load("ab=readonly,,128{96,128}\ntitle=,,x\n");
    m_panel->SetProfile(profile.get());
    // A read-only option opens no editor and keeps its shown value.
    Select("ab");
    EXPECT_FALSE(m_grid->GetChoiceEditor()->IsShown());
    EXPECT_EQ("128", Shown("ab"));

    // While locked, a selection still updates the comment box but opens no editor.
    m_panel->SetEditLock(true);
    EXPECT_TRUE(m_panel->IsEditLocked());
    Select("title");
    EXPECT_FALSE(m_grid->GetTextEditor()->IsShown());
    EXPECT_EQ(CArgOption::GetOptionComments("title"), m_panel->GetCommentCtrl()->GetComment());

    m_panel->SetEditLock(false);
    Select("title");
    EXPECT_TRUE(m_grid->GetTextEditor()->IsShown());
    // Locking closes an open editor.
    m_panel->SetEditLock(true);
    // Locking also hides an editor that is already open.
    EXPECT_FALSE(m_grid->GetTextEditor()->IsShown());
}

TEST_F(OptionGrid, dragging_the_bar_moves_the_boundary_within_limits) {
    m_frame->SetClientSize(320, 600);
    Deliver();
    wxCommentCtrl* comment = m_panel->GetCommentCtrl();
    const int bar = comment->GetHeaderHeight();
    // The comment box starts at 12 bar heights, and the grid takes the rest of the panel.
    ASSERT_EQ(12 * bar, comment->GetSize().y);
    const int boundary = m_grid->GetSize().y;
    EXPECT_EQ(m_panel->GetClientSize().y - 12 * bar, boundary);

    // Builds a mouse event in the comment box's coordinates, with the left button held for every
    // type except the release.
    auto send = [&](wxEventType type, int y) {
        wxMouseEvent event(type);
        event.SetEventObject(comment);
        event.m_x = 50;
        event.m_y = y;
        event.m_leftDown = type != wxEVT_LEFT_UP;
        comment->GetEventHandler()->ProcessEvent(event);
    };
    // In the comment box's own coordinates: y 2 is on the drag bar.
    send(wxEVT_LEFT_DOWN, 2);
    // After grabbing at y 2, a move to y -98 raises the boundary by 98 pixels. The grid shrinks by
    // 98, the comment box grows by 98 and starts where the grid ends.
    send(wxEVT_MOTION, -100 + 2);
    EXPECT_EQ(boundary - 100 + 2, m_grid->GetSize().y);
    EXPECT_EQ(12 * bar + 100 - 2, comment->GetSize().y);
    EXPECT_EQ(m_grid->GetSize().y, comment->GetPosition().y);
    send(wxEVT_LEFT_UP, 0);

    // Pulled far down: the comment box keeps more than twice the bar's height.
    send(wxEVT_LEFT_DOWN, 2);
    const int before = comment->GetSize().y;
    // A move down by the box's full height would leave it below its limit. The move is ignored and
    // the size stays as it was, instead of shrinking to the limit.
    send(wxEVT_MOTION, before);
    EXPECT_EQ(before, comment->GetSize().y);
    send(wxEVT_LEFT_UP, 0);
}

TEST_F(OptionGrid, track_rows_list_the_shown_jobs_tracks_and_write_numbers_into_every_job) {
    const std::string tracks = "atrack=,0,0\nstrack=,0,0\nsburn=,,False\n";
    const auto first = Load(tracks);
    const auto second = Load(tracks);
    // Only first gets tracks, and second gets an empty list. strack's single entry carries the
    // value "1 burn".
    m_grid->SetSourceTracks([&](const CProfile& profile, const std::string& option) {
        if (&profile != first.get()) return TrackChoiceList{};
        if (option == "atrack") return TrackChoiceList{{"1: English, Stereo, aac", "1"}, {"2: German, 5.1, ac3", "2"}};
        return TrackChoiceList{{"1: French (burned in)", "1 burn"}};
    });
    m_panel->RefreshProfileList({first.get(), second.get()});
    // At track 0 the audio row reads Auto and the subtitle row reads None.
    EXPECT_EQ(Shown("atrack"), "Auto");
    EXPECT_EQ(Shown("strack"), "None");

    Select("atrack");
    wxChoice* choice = m_grid->GetChoiceEditor();
    ASSERT_TRUE(choice->IsShown());
    // Auto plus the two tracks of first.
    ASSERT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(FromWx(choice->GetString(2)), "2: German, 5.1, ac3");
    EXPECT_EQ(FromWx(choice->GetStringSelection()), "Auto");
    Pick(2);
    EXPECT_EQ(Shown("atrack"), "2: German, 5.1, ac3");
    // The chosen track number goes into both profiles, although only first listed tracks.
    EXPECT_EQ(first->GetVal("atrack"), "2");
    EXPECT_EQ(second->GetVal("atrack"), "2");

    Select("strack");
    // Picking the burned-in subtitle writes 1 into strack and True into sburn of each profile.
    Pick(1);
    EXPECT_EQ(Shown("strack"), "1: French (burned in)");
    for (const CProfile* profile : {first.get(), second.get()}) {
        EXPECT_EQ(profile->GetVal("strack"), "1");
        EXPECT_EQ(profile->GetVal("sburn"), "True");
    }
    // Escape puts back both values the choice wrote.
    m_grid->CancelEdit();
    // CancelEdit restores both strack and sburn.
    EXPECT_EQ(Shown("strack"), "None");
    EXPECT_EQ(first->GetVal("strack"), "0");
    EXPECT_EQ(first->GetVal("sburn"), "False");

    // Filled again, the row names the chosen track.
    m_panel->RefreshProfileList({first.get(), second.get()});
    // After the rebuild, the row shows the track's label rather than the stored 2.
    EXPECT_EQ(Shown("atrack"), "2: German, 5.1, ac3");
}
