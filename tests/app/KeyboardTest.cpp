// The main window and its dialogs driven from the keyboard alone, with the keys sent through the
// display server as a keyboard sends them, so that the toolkit's own handling of Tab, Enter,
// Escape and Delete takes part.
#include "app/MainFrame.h"
#include "columntree/ColumnTreeItemWindow.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaListWnd.h"
#include "player/windows/PlayerWnd.h"
#include "player/windows/SDLPanel.h"
#include "player/windows/TrimDlg.h"
#include "profilepanel/AdvPropCtrl.h"
#include "profilepanel/CommentCtrl.h"
#include "profilepanel/DRMListCtrl.h"
#include "profilepanel/PropfileSet.h"
#include "skin/AButton.h"
#include "skin/SkinMgr.h"
#include "tests/joblist/TestMedia.h"
#include "tests/support/Pump.h"
#include "tests/support/TestBundle.h"
#include "ui/ChooseDlg.h"
#include "ui/InfoDlg.h"
#include "ui/LogWnd.h"
#include "ui/OutputPanel.h"
#include "ui/PropertyDlg.h"
#include "ui/StatusBarWnd.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <thread>
#include <vector>

using qmtest::Pump;

namespace {

// Sends the key as a typed character through the display server. It then runs Pump so the toolkit
// handles the key before the caller reads the focus.
void Press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator keyboard;
    keyboard.Char(key, modifiers);
    Pump(80);
}

// Raises the window's top-level parent before giving the window the focus. It then pumps so the
// focus change is processed before the caller reads it.
void Focus(wxWindow* window) {
    wxGetTopLevelParent(window)->Raise();
    window->SetFocus();
    Pump(150);
}

// A null window stands for a focus held by a toolkit widget that belongs to no wx window.
// Otherwise it gives the class name, id and screen rectangle, so a failure message tells which
// control was meant.
std::string Describe(const wxWindow* window) {
    if (!window) return "(a window of the toolkit's own)";
    const wxRect rect = window->GetScreenRect();
    return wxString::Format("%s %d at (%d,%d) %dx%d", window->GetClassInfo()->GetClassName(), window->GetId(), rect.x,
                            rect.y, rect.width, rect.height)
        .ToStdString();
}

/// The deepest window under `root` whose widget holds `widget`.
wxWindow* Holder(wxWindow* root, GtkWidget* widget) {
    // Children are searched first, so the deepest match wins. A parent is returned only when none
    // of its children holds the widget.
    for (wxWindow* child : root->GetChildren())
        if (wxWindow* found = Holder(child, widget)) return found;
    GtkWidget* own = root->GetHandle();
    // Matches when the window's own widget is the given widget or one of its ancestors.
    return own && (own == widget || gtk_widget_is_ancestor(widget, own)) ? root : nullptr;
}

/// The window with the focus; also a choice box, whose focus sits on a part of the toolkit's.
wxWindow* Focused(wxWindow* topLevel) {
    // wxWindow::FindFocus is tried first. Only when it gives null is GTK's focus widget of the
    // top-level window mapped back to a wx window through Holder.
    if (wxWindow* focus = wxWindow::FindFocus()) return focus;
    GtkWidget* widget = gtk_window_get_focus(GTK_WINDOW(topLevel->GetHandle()));
    return widget ? Holder(topLevel, widget) : nullptr;
}

/// The windows that Tab visits, from `start` on, until it comes back to `start`.
std::vector<wxWindow*> TabChain(wxWindow* start, int limit = 60) {
    // The round starts at the window that really has the focus after Focus(start), which may be a
    // child of start.
    Focus(start);
    wxWindow* topLevel = wxGetTopLevelParent(start);
    std::vector<wxWindow*> chain{Focused(topLevel)};
    // Stops when Tab comes back to the first window or after `limit` presses, so a round that
    // never returns still ends. Windows visited twice, other than the first, are kept.
    for (int step = 0; step < limit; ++step) {
        Press(WXK_TAB);
        wxWindow* focus = Focused(topLevel);
        if (focus == chain.front()) break;
        chain.push_back(focus);
    }
    return chain;
}

std::string Describe(const std::vector<wxWindow*>& chain) {
    std::string text;
    for (const wxWindow* window : chain) text += "\n  " + Describe(window);
    return text;
}

bool Contains(const std::vector<wxWindow*>& chain, const wxWindow* window) {
    return std::find(chain.begin(), chain.end(), window) != chain.end();
}

/// `window` itself or its ancestor that is a child of `parent`.
const wxWindow* ChildOf(const wxWindow* parent, const wxWindow* window) {
    while (window && window->GetParent() != parent) window = window->GetParent();
    return window;
}

/// Whether `next` comes after `previous` in reading order, judged on the children of their
/// nearest common parent that hold them: on the same row further right, or on a later row.
bool ReadsAfter(const wxWindow* previous, const wxWindow* next) {
    // Collects every ancestor of previous. Then it climbs from next's parent to the first window
    // in that list, which is the nearest common parent.
    std::vector<const wxWindow*> ancestors;
    for (const wxWindow* up = previous->GetParent(); up; up = up->GetParent()) ancestors.push_back(up);
    const wxWindow* common = next->GetParent();
    while (common && std::find(ancestors.begin(), ancestors.end(), common) == ancestors.end())
        common = common->GetParent();
    // Compares the children of the common parent that hold each window. So every control inside a
    // panel is placed at the panel's position when it is compared with a control outside that
    // panel.
    const wxRect a = ChildOf(common, previous)->GetScreenRect();
    const wxRect b = ChildOf(common, next)->GetScreenRect();
    const int aMiddle = a.y + a.height / 2, bMiddle = b.y + b.height / 2;
    // Two windows share a row when their vertical centres differ by less than half the smaller
    // height. Example: a at y 10 with height 20 (centre 20) and b at y 14 with height 24 (centre
    // 26); the difference of 6 is under 10, so they share a row and b must lie further right.
    const bool sameRow = std::abs(aMiddle - bMiddle) < std::min(a.height, b.height) / 2;
    return sameRow ? b.x > a.x : bMiddle > aMiddle;
}

/// Expects the round that Tab makes to go back against the reading order once only, from the
/// last control to the first.
void ExpectScreenOrder(const std::vector<wxWindow*>& chain) {
    // Checks each step of the round, including the wrap from the last window back to the first.
    // Each step that does not read after the one before is recorded on its own line.
    std::string backwards;
    for (size_t index = 0; index < chain.size(); ++index) {
        const wxWindow* from = chain[index];
        const wxWindow* to = chain[(index + 1) % chain.size()];
        ASSERT_TRUE(from && to) << Describe(chain);
        // A box with a text part and a button is two stops of one window.
        if (from != to && !ReadsAfter(from, to)) backwards += "\n  " + Describe(from) + " -> " + Describe(to);
    }
    // Counting the newlines counts the backward steps. Exactly one is required: the wrap from the
    // last control to the first.
    EXPECT_EQ(std::count(backwards.begin(), backwards.end(), '\n'), 1)
        << "steps back:" << backwards << "\nin the round" << Describe(chain);
}

/// Every image button under `root`, whatever its state.
void CollectButtons(wxWindow* root, std::vector<AButton*>& buttons) {
    // Descends into every child, buttons included, so nested buttons are collected too, in the
    // order of the window tree.
    for (wxWindow* child : root->GetChildren()) {
        if (auto* button = dynamic_cast<AButton*>(child)) buttons.push_back(button);
        CollectButtons(child, buttons);
    }
}

/// Every image button enabled and kept so (no updates of the commands' states meanwhile), so
/// that Tab visits them all.
class AllButtonsEnabled {
public:
    explicit AllButtonsEnabled(wxWindow* root) {
        // With only specified windows processed, command-state updates stop re-disabling the
        // buttons enabled below.
        wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
        std::vector<AButton*> buttons;
        CollectButtons(root, buttons);
        for (AButton* button : buttons) button->Enable(true);
    }
    // Restores update processing for all windows, also when an assertion leaves the test early.
    ~AllButtonsEnabled() { wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL); }
};

class KeyboardTest : public ::testing::Test {
protected:
    // The clip comes from the shared test media. An empty path means it could not be made, and the
    // test stops before any window opens.
    void SetUp() override {
        m_clip = qmtest::TestMedia::Path("clip.mp4");
        ASSERT_FALSE(m_clip.empty()) << "cannot make the test media: the ffmpeg program is needed";
        m_frame = new CMainFrame("Quillmark");
        m_frame->Show();
        // Lets the shown window lay itself out and settle its first focus before a test starts.
        Pump(300);
    }
    // Deletes the frame after every test, also when an assertion stopped the test early.
    void TearDown() override { delete m_frame; }

    /// The job list with `count` jobs, the first one selected.
    CMediaListWnd* ListWithJobs(size_t count) {
        CMediaListWnd* list = m_frame->GetMediaList();
        list->AddFiles(std::vector<std::string>(count, m_clip));
        CMediaListCtrl* control = list->GetListCtrl();
        // Clears the selection and selects the first job row. It then calls the selection-change
        // handler directly, because the selection was set in code rather than by a click.
        control->UnselectAll();
        control->SelectItem(control->GetJobRows().at(0));
        list->MediaListItemChangedHandler(control->GetSelection());
        Pump(200);
        return list;
    }

    qmtest::TestBundle m_bundle;
    std::string m_clip;
    CMainFrame* m_frame = nullptr;
};

}  // namespace

TEST_F(KeyboardTest, tab_visits_the_main_window_in_reading_order_and_skips_what_is_not_a_control) {
    CMediaListWnd* list = ListWithJobs(1);
    wxWindow* rows = list->GetListCtrl()->GetItemWindow();
    CPropfileSet* profile = m_frame->GetProfilePanel();
    // Neither the player's video panel nor the status window may be a stop of the Tab round.
    std::vector<wxWindow*> pictures;  // never focused
    for (wxWindow* child : m_frame->GetPlayer()->GetChildren())
        if (dynamic_cast<SDLPanel*>(child)) pictures.push_back(child);
    // Exactly one video panel is expected among the player's children.
    ASSERT_EQ(pictures.size(), 1u);
    pictures.push_back(m_frame->GetStatusWnd());
    {
        // This scope ends the all-enabled state before the greyed-button part, which makes its
        // own.
        AllButtonsEnabled enabled(m_frame);
        const std::vector<wxWindow*> chain = TabChain(rows);
        // A round shorter than 20 stops would mean parts of the main window cannot be reached.
        EXPECT_GE(chain.size(), 20u) << Describe(chain);
        ExpectScreenOrder(chain);
        for (wxWindow* field :
             {static_cast<wxWindow*>(profile->GetProfileChoice()), static_cast<wxWindow*>(profile->GetOutputName()),
              static_cast<wxWindow*>(m_frame->GetOutputPanel()->GetPathBox())})
            EXPECT_TRUE(Contains(chain, field)) << Describe(field) << Describe(chain);
        for (const wxWindow* picture : pictures) EXPECT_FALSE(Contains(chain, picture)) << Describe(picture);

        // The advanced page: the option grid's rows take the place of the fields; its help box
        // is only read.
        std::vector<AButton*> pages;  // General, Advanced
        CollectButtons(profile, pages);
        ASSERT_GE(pages.size(), 2u);
        // pages[1] is taken as the Advanced button by the order in which CollectButtons finds the
        // buttons. It must be in the round before it is focused and pressed with Space.
        ASSERT_TRUE(Contains(chain, pages[1])) << Describe(chain);
        Focus(pages[1]);
        Press(WXK_SPACE);
        ASSERT_TRUE(profile->IsAdvanced());
        const std::vector<wxWindow*> advanced = TabChain(rows);
        ExpectScreenOrder(advanced);
        CDRMListCtrl* grid = profile->GetOptionGrid()->GetGrid();
        // On the advanced page the grid's item window must be a stop. No comment control of the
        // option grid may be one.
        EXPECT_TRUE(Contains(advanced, grid->GetItemWindow())) << Describe(advanced);
        for (wxWindow* child : profile->GetOptionGrid()->GetChildren())
            EXPECT_FALSE(dynamic_cast<wxCommentCtrl*>(child) && Contains(advanced, child)) << Describe(child);
    }

    // Greyed buttons are passed over; one greyed while it has the focus hands it on.
    AllButtonsEnabled enabled(list);
    std::vector<AButton*> buttons;
    CollectButtons(list, buttons);
    ASSERT_GE(buttons.size(), 3u);
    // buttons[1] is greyed before the round. buttons[2] is greyed while it has the focus, and the
    // focus must then move to some other window rather than be lost.
    buttons[1]->Enable(false);
    Focus(buttons[2]);
    ASSERT_EQ(wxWindow::FindFocus(), buttons[2]);
    buttons[2]->Enable(false);
    Pump(100);
    EXPECT_NE(wxWindow::FindFocus(), buttons[2]);
    EXPECT_NE(wxWindow::FindFocus(), nullptr);
    // The new round must skip both greyed buttons and still visit buttons[0].
    const std::vector<wxWindow*> chain = TabChain(rows);
    EXPECT_FALSE(Contains(chain, buttons[1])) << Describe(chain);
    EXPECT_FALSE(Contains(chain, buttons[2])) << Describe(chain);
    EXPECT_TRUE(Contains(chain, buttons[0])) << Describe(chain);
}

TEST_F(KeyboardTest, tab_follows_the_screen_in_the_trim_dialog_and_the_preferences) {
    // Each dialog is made by its factory, shown and walked from its first image button. It is
    // destroyed before the next dialog is made.
    const std::pair<const char*, std::function<wxDialog*()>> dialogs[] = {
        {"trim", [this] { return new CTrimDlg(0, 0, nullptr, m_frame); }},
        {"preferences", [this] { return new CPropertyDlg(m_frame, CPropertyDlg::PAGE_GENERAL); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        wxDialog* dialog = make();
        dialog->Show();
        Pump(300);
        {
            AllButtonsEnabled enabled(dialog);
            std::vector<AButton*> buttons;
            CollectButtons(dialog, buttons);
            ASSERT_FALSE(buttons.empty());
            const std::vector<wxWindow*> chain = TabChain(buttons.front());
            // At least four stops are needed, and every image button in the dialog must be among
            // them.
            EXPECT_GE(chain.size(), 4u) << Describe(chain);
            ExpectScreenOrder(chain);
            for (AButton* button : buttons) EXPECT_TRUE(Contains(chain, button)) << Describe(button);
        }
        // Destroy defers the deletion, so Pump runs the pending destruction before the next dialog
        // opens.
        dialog->Destroy();
        Pump(100);
    }
}

TEST_F(KeyboardTest, escape_closes_the_file_information_and_log_windows) {
    // Each window is shown and the focus placed on its first child. Escape must then hide the
    // window.
    for (wxDialog* window : std::initializer_list<wxDialog*>{m_frame->GetInfoDlg(), m_frame->GetLogWnd()}) {
        window->Show();
        Pump(200);
        // From the text inside, where the focus lands when the window opens.
        Focus(window->GetChildren().front());
        Press(WXK_ESCAPE);
        EXPECT_FALSE(window->IsShown()) << window->GetTitle();
    }
}

TEST_F(KeyboardTest, enter_in_the_skin_chooser_list_keeps_the_chosen_skin) {
    const std::string starting = g_skinMgr.GetSkinPath();
    CChooseDlg chooser(m_frame);
    wxListCtrl* skins = nullptr;
    for (wxWindow* child : chooser.GetChildren())
        if ((skins = dynamic_cast<wxListCtrl*>(child))) break;
    ASSERT_NE(skins, nullptr);
    ASSERT_GE(skins->GetItemCount(), 2);
    chooser.Show();
    Pump(300);
    Focus(skins);
    // The arrow depends on where the selection starts. Down is used when a row follows the
    // selected one and Up on the last row, so the move always lands on another skin. With nothing
    // selected GetNextItem gives -1, so 0 is below the count and Down is pressed.
    const long first = skins->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    Press(first + 1 < skins->GetItemCount() ? WXK_DOWN : WXK_UP);
    // Moving the selection already applies the skin in the skin manager. Enter must then close the
    // chooser and keep that skin rather than go back to the starting one.
    const std::string chosen = g_skinMgr.GetSkinPath();
    ASSERT_NE(chosen, starting) << "the arrows move through the skins";
    Press(WXK_RETURN);
    EXPECT_FALSE(chooser.IsShown());
    EXPECT_EQ(g_skinMgr.GetSkinPath(), chosen);
}

TEST_F(KeyboardTest, delete_removes_jobs_only_while_the_job_list_has_the_focus) {
    CMediaListWnd* list = ListWithJobs(2);
    wxTextCtrl* outputName = m_frame->GetProfilePanel()->GetOutputName();
    ASSERT_TRUE(outputName->IsEnabled());
    outputName->ChangeValue("take one");
    outputName->SetInsertionPoint(0);
    Focus(outputName);
    // Sets the insertion point again after focusing, so Delete removes the first character, the
    // 't'.
    outputName->SetInsertionPoint(0);
    Press(WXK_DELETE);
    EXPECT_EQ(outputName->GetValue(), "ake one") << "Delete edits the field";
    EXPECT_EQ(list->GetItemCount(), 2u);

    std::vector<AButton*> buttons;
    CollectButtons(list, buttons);
    // Delete on the path box or on the first list button must leave both jobs. Only on the rows
    // window does it remove one of them.
    for (wxWindow* elsewhere :
         {static_cast<wxWindow*>(m_frame->GetOutputPanel()->GetPathBox()), static_cast<wxWindow*>(buttons.front())}) {
        Focus(elsewhere);
        Press(WXK_DELETE);
        EXPECT_EQ(list->GetItemCount(), 2u) << Describe(elsewhere);
    }

    Focus(list->GetListCtrl()->GetItemWindow());
    Press(WXK_DELETE);
    EXPECT_EQ(list->GetItemCount(), 1u);
}

TEST_F(KeyboardTest, the_job_list_shows_the_focus_with_and_without_a_current_row) {
    CMediaListWnd* list = m_frame->GetMediaList();
    auto* rows = dynamic_cast<CColumnTreeItemWindow*>(list->GetListCtrl()->GetItemWindow());
    ASSERT_NE(rows, nullptr);
    Focus(m_frame->GetOutputPanel()->GetPathBox());
    // With the focus elsewhere the indicator rectangle is empty. On a focused empty list it covers
    // the whole client area.
    EXPECT_TRUE(rows->GetFocusIndicatorRect().IsEmpty()) << "no focus, nothing shown";
    Focus(rows);
    EXPECT_EQ(rows->GetFocusIndicatorRect(), wxRect(wxPoint(0, 0), rows->GetClientSize())) << "an empty list";

    list->AddFiles({m_clip, m_clip, m_clip});
    list->GetListCtrl()->UnselectAll();
    Focus(rows);
    const wxRect first = rows->GetFocusIndicatorRect();
    EXPECT_EQ(first.y, 0) << "nothing selected: the first row";
    EXPECT_GT(first.height, 0);
    // Two Down presses from no selection must end on the second row, at a y of one row's height,
    // with only that row selected.
    Press(WXK_DOWN);
    Press(WXK_DOWN);
    EXPECT_EQ(rows->GetFocusIndicatorRect().y, first.height) << "the arrows move the current row";
    const std::vector<CColumnTreeItem> selected = list->GetListCtrl()->GetSelections();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), list->GetListCtrl()->GetJobRows().at(1));
}

TEST_F(KeyboardTest, enter_in_the_trim_dialog_presses_the_focused_button) {
    CTrimDlg* dialog = new CTrimDlg(0, 0, nullptr, m_frame);
    dialog->Show();
    Pump(300);
    // Enter is pressed with Cancel focused. The dialog must hide with ID_CANCEL as its return
    // code, so Enter acts on the focused button.
    Focus(dialog->FindWindow(CTrimDlg::ID_CANCEL));
    Press(WXK_RETURN);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), CTrimDlg::ID_CANCEL) << "Enter on Cancel keeps nothing";
    dialog->Destroy();
    Pump(100);
}
