/*
 * Drives the column tree control with synthetic mouse and key events and checks selection, the
 * events reaching the owning frame, folding, cell geometry, scrolling, painting, column resizing,
 * item data ownership and row drawing. TreeWindow builds a frame with one tree of flat rows and
 * records each selection, activation and menu event as text; TreeInput plays tables of Steps
 * against it, comparing the selection and the recorded events after each input. TestTree notes
 * which rows get painted and lets a test draw one row into a memory bitmap to read its pixels.
 */
#include "columntree/ColumnTreeCtrl.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kTreeId = 1001;

/// Lets the toolkit lay out and paint what is pending.
void Settle() {
    // Five rounds of yielding with short sleeps let pending layout and paint finish before a test
    // reads the window.
    for (int round = 0; round < 5; ++round) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

/// The control with a record of the rows it draws, and its drawing reachable from the tests.
class TestTree : public CColumnTreeCtrl {
public:
    using CColumnTreeCtrl::CColumnTreeCtrl;

    // Text of every row passed to DrawRow, in drawing order and with repeats; the paint test
    // reduces it to a set.
    std::vector<std::string> painted;

    // Calls the base drawing directly, so rows drawn into a test bitmap are not added to painted.
    void DrawRowForTest(wxDC& dc, const CColumnTreeItem& item, const wxRect& rowRect) {
        CColumnTreeCtrl::DrawRow(dc, item, rowRect);
    }

protected:
    void DrawRow(wxDC& dc, const CColumnTreeItem& item, const wxRect& rowRect) override {
        painted.push_back(GetItemText(item));
        CColumnTreeCtrl::DrawRow(dc, item, rowRect);
    }
};

// Adds one to the caller's counter when destroyed, so a test can count how many item data objects
// the tree has freed; the counter must outlive every instance.
class CountedData : public CColumnTreeItemData {
public:
    explicit CountedData(int& deletions) : m_deletions(deletions) {}
    ~CountedData() override { ++m_deletions; }

private:
    int& m_deletions;
};

/// A frame holding one tree with rows "r0", "r1", ... under a hidden root, and a record of
/// the tree events that reach the frame.
class TreeWindow : public ::testing::Test {
protected:
    // Columns are 120, 80 and 60 wide, so their edges fall at x 120, 200 and 260, which the
    // geometry and header tests rely on. The bindings name kTreeId so only this tree's events are
    // recorded, and Settle lets the first layout finish before any input.
    void Build(long style, int rows, wxSize frameSize = wxSize(500, 450)) {
        m_frame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, frameSize);
        m_tree = new TestTree(m_frame, kTreeId, wxDefaultPosition, wxDefaultSize, style | wxTR_HIDE_ROOT);
        m_tree->AddColumn("Name", 120);
        m_tree->AddColumn("Size", 80, wxALIGN_RIGHT);
        m_tree->AddColumn("Kind", 60);
        m_root = m_tree->AddRoot("");
        for (int row = 0; row < rows; ++row) m_tree->AppendItem(m_root, "r" + std::to_string(row));
        m_frame->Bind(wxEVT_COLUMNTREE_SEL_CHANGED, &TreeWindow::Record, this, kTreeId);
        m_frame->Bind(wxEVT_COLUMNTREE_ITEM_ACTIVATED, &TreeWindow::Record, this, kTreeId);
        m_frame->Bind(wxEVT_COLUMNTREE_ITEM_MENU, &TreeWindow::Record, this, kTreeId);
        m_frame->Show();
        Settle();
    }

    void TearDown() override { delete m_frame; }

    // Records "changed", "activated" or "menu" and the item text, or "none" when the event carries
    // no valid item, as a click on empty space does.
    void Record(CColumnTreeEvent& event) {
        std::string kind = event.GetEventType() == wxEVT_COLUMNTREE_SEL_CHANGED      ? "changed"
                           : event.GetEventType() == wxEVT_COLUMNTREE_ITEM_ACTIVATED ? "activated"
                                                                                     : "menu";
        m_events.push_back(kind + " " + (event.GetItem().IsOk() ? m_tree->GetItemText(event.GetItem()) : "none"));
    }

    wxWindow* Items() const { return m_tree->GetItemWindow(); }
    CColumnTreeItem Row(int row) const { return m_tree->GetRowItem(static_cast<size_t>(row)); }

    /// Middle of a row's second cell, in the item window.
    wxPoint PointOf(int row) const {
        wxRect cell;
        EXPECT_TRUE(m_tree->GetCellRect(Row(row), 1, cell));
        return wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2);
    }

    static void Send(wxWindow* window, wxEvent& event) {
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    // The left button is marked down for a press, a double click or a motion carrying kLeftHeld,
    // so drag handlers see it held; the item window is the default target, and header tests pass
    // the header.
    void Mouse(wxEventType type, const wxPoint& point, int modifiers = wxMOD_NONE, wxWindow* window = nullptr) {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
        event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK || (modifiers & kLeftHeld));
        Send(window ? window : Items(), event);
    }

    void Key(int code, int modifiers = wxMOD_NONE) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
        Send(Items(), event);
    }

    std::vector<std::string> Selected() const {
        std::vector<std::string> texts;
        for (const CColumnTreeItem& item : m_tree->GetSelections()) texts.push_back(m_tree->GetItemText(item));
        return texts;
    }

    /// True when the row lies entirely inside the item window.
    bool RowShown(int row) const {
        wxRect cell;
        return m_tree->GetCellRect(Row(row), 0, cell) && cell.y >= 0 && cell.GetBottom() < Items()->GetClientSize().y;
    }

    /// Marks a mouse motion made with the left button held.
    static constexpr int kLeftHeld = 0x1000;

    wxFrame* m_frame = nullptr;
    TestTree* m_tree = nullptr;
    CColumnTreeItem m_root;
    std::vector<std::string> m_events;
};

using Texts = std::vector<std::string>;

/// One input and what it leaves: the selection and the events it sent.
struct Step {
    const char* what;
    enum Kind { Click, Key, ClickEmpty } kind;
    // A row index for Click, a key code for Key, unused for ClickEmpty.
    int rowOrKey;
    int modifiers;
    Texts selected;
    Texts events;
};

}  // namespace

class TreeInput : public TreeWindow {
protected:
    // The record is cleared before each input, so each step's expected list holds only what that
    // one input sent.
    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            m_events.clear();
            switch (step.kind) {
            case Step::Click: Mouse(wxEVT_LEFT_DOWN, PointOf(step.rowOrKey), step.modifiers); break;
            case Step::ClickEmpty:
                // x 40, 3 pixels above the bottom of the item window, a point the tests expect to
                // hold no row.
                Mouse(wxEVT_LEFT_DOWN, wxPoint(40, Items()->GetClientSize().y - 3), step.modifiers);
                break;
            case Step::Key: Key(step.rowOrKey, step.modifiers); break;
            }
            EXPECT_EQ(Selected(), step.selected) << step.what;
            EXPECT_EQ(m_events, step.events) << step.what;
        }
    }
};

TEST_F(TreeInput, multiple_selection_follows_clicks_and_keys_with_one_event_per_change) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE, 12);
    // Traced: ctrl click on r5 adds it and makes it the anchor, so shift click on r7 selects r5 to
    // r7 and drops r2. A plain down makes r8 the anchor; shift down adds r9 and shift up returns
    // to r8 alone. Ctrl up moves the focus to r10 without selecting it, ctrl space adds r10, and
    // ctrl a reports the focused r10. Repeating an input that changes nothing sends no event.
    Run({
        {"click", Step::Click, 2, wxMOD_NONE, {"r2"}, {"changed r2"}},
        {"ctrl click adds", Step::Click, 5, wxMOD_CONTROL, {"r2", "r5"}, {"changed r5"}},
        {"shift click from the anchor", Step::Click, 7, wxMOD_SHIFT, {"r5", "r6", "r7"}, {"changed r7"}},
        {"click one of them", Step::Click, 7, wxMOD_NONE, {"r7"}, {"changed r7"}},
        {"click it again", Step::Click, 7, wxMOD_NONE, {"r7"}, {}},
        {"down", Step::Key, WXK_DOWN, wxMOD_NONE, {"r8"}, {"changed r8"}},
        {"shift down", Step::Key, WXK_DOWN, wxMOD_SHIFT, {"r8", "r9"}, {"changed r9"}},
        {"shift up past the anchor", Step::Key, WXK_UP, wxMOD_SHIFT, {"r8"}, {"changed r8"}},
        {"shift up", Step::Key, WXK_UP, wxMOD_SHIFT, {"r7", "r8"}, {"changed r7"}},
        {"home", Step::Key, WXK_HOME, wxMOD_NONE, {"r0"}, {"changed r0"}},
        {"up at the top", Step::Key, WXK_UP, wxMOD_NONE, {"r0"}, {}},
        {"shift end",
         Step::Key,
         WXK_END,
         wxMOD_SHIFT,
         {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11"},
         {"changed r11"}},
        {"end", Step::Key, WXK_END, wxMOD_NONE, {"r11"}, {"changed r11"}},
        {"ctrl up moves only the focus", Step::Key, WXK_UP, wxMOD_CONTROL, {"r11"}, {}},
        {"ctrl space toggles the focused row", Step::Key, WXK_SPACE, wxMOD_CONTROL, {"r10", "r11"}, {"changed r10"}},
        {"ctrl a",
         Step::Key,
         'A',
         wxMOD_CONTROL,
         {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11"},
         {"changed r10"}},
        {"click on empty space", Step::ClickEmpty, 0, wxMOD_NONE, {}, {"changed none"}},
        {"again", Step::ClickEmpty, 0, wxMOD_NONE, {}, {}},
    });
}

// Without wxTR_MULTIPLE, ctrl and shift clicks and arrows each select just the row they reach, and
// ctrl a changes and sends nothing.
TEST_F(TreeInput, single_selection_keeps_one_row_whatever_the_modifiers) {
    Build(wxTR_HAS_BUTTONS, 12);
    Run({
        {"click", Step::Click, 2, wxMOD_NONE, {"r2"}, {"changed r2"}},
        {"ctrl click", Step::Click, 5, wxMOD_CONTROL, {"r5"}, {"changed r5"}},
        {"shift click", Step::Click, 8, wxMOD_SHIFT, {"r8"}, {"changed r8"}},
        {"shift down", Step::Key, WXK_DOWN, wxMOD_SHIFT, {"r9"}, {"changed r9"}},
        {"ctrl down", Step::Key, WXK_DOWN, wxMOD_CONTROL, {"r10"}, {"changed r10"}},
        {"ctrl a", Step::Key, 'A', wxMOD_CONTROL, {"r10"}, {}},
    });
}

// The double click follows a press on the same row, so r3 is selected once and then activated;
// Enter activates the current row, r4 after the down.
TEST_F(TreeWindow, double_click_enter_and_right_click_send_their_events) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE, 12);
    Mouse(wxEVT_LEFT_DOWN, PointOf(3));
    Mouse(wxEVT_LEFT_DCLICK, PointOf(3));
    Key(WXK_DOWN);
    Key(WXK_RETURN);
    EXPECT_EQ(m_events, (Texts{"changed r3", "activated r3", "changed r4", "activated r4"}));

    // A right click keeps a selection it falls into, and otherwise selects its row first.
    Mouse(wxEVT_LEFT_DOWN, PointOf(6), wxMOD_SHIFT);
    m_events.clear();
    Mouse(wxEVT_RIGHT_DOWN, PointOf(5));
    Mouse(wxEVT_RIGHT_DOWN, PointOf(9));
    EXPECT_EQ(m_events, (Texts{"menu r5", "changed r9", "menu r9"}));
    EXPECT_EQ(Selected(), (Texts{"r9"}));

    // Calls of the program send nothing.
    m_events.clear();
    // Selecting, clearing and deleting through the control's methods send the owner nothing.
    m_tree->SelectItem(Row(1));
    m_tree->UnselectAll();
    m_tree->Delete(Row(1));
    EXPECT_TRUE(m_events.empty());
}

// Rows after ExpandAll are r0, r1, c0, c1, c2, r2, so the press on row 3 selects c1.
TEST_F(TreeWindow, expand_buttons_and_arrow_keys_open_and_close_items) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE, 3);
    const CColumnTreeItem parent = Row(1);
    for (const char* name : {"c0", "c1", "c2"}) m_tree->AppendItem(parent, name);
    m_tree->ExpandAll();
    ASSERT_EQ(m_tree->GetRowCount(), 6u);
    Mouse(wxEVT_LEFT_DOWN, PointOf(3));
    m_events.clear();

    // The button lies in the first indent of the first column.
    wxRect cell;
    ASSERT_TRUE(m_tree->GetCellRect(parent, 0, cell));
    const wxPoint button(cell.x + 6, cell.y + cell.height / 2);
    // Folding r1 hides the selected c1, so the selection moves to r1 with one event; unfolding
    // keeps r1 selected and sends nothing.
    Mouse(wxEVT_LEFT_DOWN, button);
    EXPECT_EQ(m_tree->GetRowCount(), 3u);
    EXPECT_EQ(Selected(), (Texts{"r1"}));
    EXPECT_EQ(m_events, (Texts{"changed r1"}));

    m_events.clear();
    Mouse(wxEVT_LEFT_DOWN, button);
    EXPECT_EQ(m_tree->GetRowCount(), 6u);
    EXPECT_EQ(Selected(), (Texts{"r1"}));
    EXPECT_TRUE(m_events.empty());

    // Right on an expanded r1 moves to its first child, left on a child goes to its parent, left
    // on an expanded row folds it and right on a folded one unfolds it.
    Key(WXK_RIGHT);
    EXPECT_EQ(Selected(), (Texts{"c0"}));
    Key(WXK_LEFT);
    EXPECT_EQ(Selected(), (Texts{"r1"}));
    Key(WXK_LEFT);
    EXPECT_FALSE(m_tree->IsExpanded(parent));
    Key(WXK_RIGHT);
    EXPECT_TRUE(m_tree->IsExpanded(parent));
}

// Unscrolled, row n starts at n times the row height h; with columns starting at x 0, 120 and 200,
// row 3's second cell is (120, 3h, 80, h) and its third (200, 3h, 60, h). Column 3 does not exist,
// so its rectangle is refused.
TEST_F(TreeWindow, cell_rectangles_are_in_item_window_coordinates_and_follow_scrolling) {
    Build(wxTR_HAS_BUTTONS, 200);
    const int height = m_tree->GetRowHeight();
    wxRect cell;
    ASSERT_TRUE(m_tree->GetCellRect(Row(3), 1, cell));
    EXPECT_EQ(cell, wxRect(120, 3 * height, 80, height));
    ASSERT_TRUE(m_tree->GetCellRect(Row(3), 2, cell));
    EXPECT_EQ(cell, wxRect(200, 3 * height, 60, height));
    EXPECT_FALSE(m_tree->GetCellRect(Row(3), 3, cell));

    int column = -1;
    // x 210 falls in the third column, 200 to 260; x 400 lies past the last column, so the row is
    // still hit but the column comes back as -1.
    EXPECT_EQ(m_tree->HitTest(wxPoint(210, 3 * height + 1), &column), Row(3));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(m_tree->HitTest(wxPoint(400, 3 * height + 1), &column), Row(3));
    EXPECT_EQ(column, -1);

    // Scrolled to the end: the last row is inside the window, the first far above it.
    m_tree->EnsureVisible(Row(199));
    EXPECT_TRUE(RowShown(199));
    ASSERT_TRUE(m_tree->GetCellRect(Row(0), 1, cell));
    // With 200 rows and a window showing far fewer, row 0 ends more than 150 rows above the top; y
    // being a whole multiple of h means scrolling stops on row boundaries.
    EXPECT_LT(cell.y, -150 * height);
    EXPECT_EQ(cell.y % height, 0);
    const wxPoint middle = PointOf(199);
    EXPECT_EQ(m_tree->HitTest(middle), Row(199));

    // A child of a closed item has no cell until it is shown.
    const CColumnTreeItem child = m_tree->AppendItem(Row(0), "child");
    // The child sits under the folded r0; EnsureVisible is expected to unfold r0 and scroll up
    // only until the child, the second row, reaches the top at y 0.
    EXPECT_FALSE(m_tree->GetCellRect(child, 0, cell));
    m_tree->EnsureVisible(child);
    EXPECT_TRUE(m_tree->IsExpanded(Row(0)));
    EXPECT_TRUE(m_tree->GetCellRect(child, 0, cell));
    EXPECT_EQ(cell.y, 0) << "scrolled up just far enough to show it";
}

// visibleRows is the whole rows fitting the item window plus one for a partly shown row; painting
// more than that would mean rows off screen were drawn.
TEST_F(TreeWindow, only_the_visible_rows_of_five_thousand_are_painted) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE, 5000);
    const int visibleRows = Items()->GetClientSize().y / m_tree->GetRowHeight() + 1;
    ASSERT_GT(visibleRows, 5);

    // Refresh marks the whole window, Update paints at once and Settle drains the rest, so painted
    // holds one full repaint.
    auto paintedRows = [&] {
        m_tree->painted.clear();
        Items()->Refresh();
        Items()->Update();
        Settle();
        return std::set<std::string>(m_tree->painted.begin(), m_tree->painted.end());
    };
    std::set<std::string> rows = paintedRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(static_cast<int>(rows.size()), visibleRows);
    EXPECT_EQ(rows.count("r0"), 1u);

    Key(WXK_END);
    EXPECT_EQ(Selected(), (Texts{"r4999"}));
    EXPECT_TRUE(RowShown(4999));
    rows = paintedRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(static_cast<int>(rows.size()), visibleRows);
    EXPECT_EQ(rows.count("r4999"), 1u);

    // Page keys move by what the window shows.
    Key(WXK_PAGEUP);
    EXPECT_EQ(m_tree->GetItemRow(m_tree->GetCurrentItem()), 4999 - (visibleRows - 2));
    EXPECT_TRUE(RowShown(4999 - (visibleRows - 2)));
}

// The first column's separator is at x 120. A motion precedes the press as a real pointer would,
// then a held motion to 171 widens the column by 50 to 170, and the next column starts there.
TEST_F(TreeWindow, dragging_a_header_separator_resizes_its_column) {
    Build(wxTR_HAS_BUTTONS, 5);
    wxWindow* header = m_tree->GetHeaderWindow();
    const int y = header->GetClientSize().y / 2;
    Mouse(wxEVT_MOTION, wxPoint(121, y), wxMOD_NONE, header);
    Mouse(wxEVT_LEFT_DOWN, wxPoint(121, y), wxMOD_NONE, header);
    Mouse(wxEVT_MOTION, wxPoint(171, y), kLeftHeld, header);
    Mouse(wxEVT_LEFT_UP, wxPoint(171, y), wxMOD_NONE, header);
    EXPECT_EQ(m_tree->GetColumnWidth(0), 170);
    wxRect cell;
    ASSERT_TRUE(m_tree->GetCellRect(Row(0), 1, cell));
    EXPECT_EQ(cell.x, 170);

    // Away from a separator a drag does nothing; dragged far to the left, a column keeps its
    // least width.
    const int secondEdge = 170 + 80;
    // 280 lies 30 pixels right of the second separator at 250, so that drag finds no separator;
    // pressing on 250 and dragging to 0 shrinks column 1 only down to MIN_COLUMN_WIDTH, leaving
    // column 0 at 170.
    Mouse(wxEVT_LEFT_DOWN, wxPoint(secondEdge + 30, y), wxMOD_NONE, header);
    Mouse(wxEVT_MOTION, wxPoint(0, y), kLeftHeld, header);
    Mouse(wxEVT_LEFT_UP, wxPoint(0, y), wxMOD_NONE, header);
    EXPECT_EQ(m_tree->GetColumnWidth(1), 80);
    Mouse(wxEVT_LEFT_DOWN, wxPoint(secondEdge, y), wxMOD_NONE, header);
    Mouse(wxEVT_MOTION, wxPoint(0, y), kLeftHeld, header);
    Mouse(wxEVT_LEFT_UP, wxPoint(0, y), wxMOD_NONE, header);
    EXPECT_EQ(m_tree->GetColumnWidth(1), CColumnTreeCtrl::MIN_COLUMN_WIDTH);
    EXPECT_EQ(m_tree->GetColumnWidth(0), 170);
}

TEST_F(TreeWindow, rows_take_their_data_with_them) {
    Build(wxTR_HAS_BUTTONS, 0);
    int deletions = 0;
    const CColumnTreeItem job = m_tree->AppendItem(m_root, "job", new CountedData(deletions));
    m_tree->AppendItem(job, "part", new CountedData(deletions));
    m_tree->AppendItem(m_root, "other", new CountedData(deletions));
    m_tree->AppendItem(m_root, "kept", new CountedData(deletions));
    // The count of 4 includes part, the child of job.
    EXPECT_EQ(m_tree->GetChildrenCount(m_root), 4u);

    // Deleting job frees its data and part's, 2 in all, and the test's copy of job's handle
    // reports itself invalid afterwards; DeleteChildren on other, which has none, frees nothing.
    m_tree->Delete(job);
    EXPECT_EQ(deletions, 2);
    EXPECT_FALSE(job.IsOk());
    m_tree->DeleteChildren(m_tree->GetFirstChild(m_root));
    EXPECT_EQ(deletions, 2);
    // DetachItemData hands kept's data to the caller, which deletes it here, making 3. Deleting
    // the frame then frees the data of other and last, 5 in all.
    delete m_tree->DetachItemData(m_tree->GetLastChild(m_root));
    EXPECT_EQ(deletions, 3);
    m_tree->AppendItem(m_root, "last", new CountedData(deletions));

    delete m_frame;
    m_frame = nullptr;
    EXPECT_EQ(deletions, 5);
}

namespace {

/// What a row's background looks like for one drawing style, selection and own colour.
struct BackgroundCase {
    const char* what;
    bool macStyle;
    bool selected;
    /// 'b' window background, 'o' the row's own colour, 's' selection (neither of the others).
    char left;
    char right;
};

}  // namespace

// The row is drawn into a 300 pixel bitmap cleared to the window background and sampled at mid
// height at x 3, x 295 and x 288. In the plain style the own colour or the selection fills the
// width; in the mac style the own colour is not drawn, and the selection covers x 288 but not x
// 295.
TEST_F(TreeWindow, mac_drawing_style_paints_only_the_selection_and_stops_short_of_the_right_edge) {
    Build(wxTR_HAS_BUTTONS, 1);
    const wxColour own(200, 30, 30);
    m_tree->SetItemBackgroundColour(Row(0), own);
    EXPECT_EQ(m_tree->GetItemBackgroundColour(Row(0)), own);
    const wxColour background = Items()->GetBackgroundColour();
    const int width = 300;
    const int height = m_tree->GetRowHeight();

    const BackgroundCase cases[] = {
        {"plain style, row with its own colour", false, false, 'o', 'o'},
        {"plain style, selected row", false, true, 's', 's'},
        {"mac style, row with its own colour", true, false, 'b', 'b'},
        {"mac style, selected row", true, true, 's', 'b'},
    };
    for (const BackgroundCase& test : cases) {
        m_tree->SetMacDrawingStyle(test.macStyle);
        m_tree->SelectItem(Row(0), test.selected);
        // The memory DC lives in its own scope so the bitmap is released from it before
        // ConvertToImage reads it.
        wxBitmap bitmap(width, height, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(background));
            dc.Clear();
            m_tree->DrawRowForTest(dc, Row(0), wxRect(0, 0, width, height));
        }
        const wxImage image = bitmap.ConvertToImage();
        auto kind = [&](int x) {
            const wxColour pixel(image.GetRed(x, height / 2), image.GetGreen(x, height / 2),
                                 image.GetBlue(x, height / 2));
            // Any colour other than the background and the row's own counts as selection, so the
            // test need not know the theme's selection colour.
            return pixel == background ? 'b' : pixel == own ? 'o' : 's';
        };
        EXPECT_EQ(kind(3), test.left) << test.what;
        EXPECT_EQ(kind(width - 5), test.right) << test.what;
        EXPECT_EQ(kind(width - 12), test.left) << test.what;
    }
}

namespace {

// A square bitmap of one colour, so a drawn image can be found by a single pixel.
wxBitmap Solid(const wxColour& colour, int size) {
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

}  // namespace

// Image list entries are black except index 4, the red marker; the button list holds four distinct
// colours. Each check draws one row into a fresh white 200 pixel bitmap and reads one pixel at mid
// height.
TEST_F(TreeWindow, marker_and_expand_button_images_come_from_their_lists) {
    Build(wxTR_HAS_BUTTONS, 2);
    const wxColour markerColour(250, 0, 0);
    auto* images = new wxImageList(8, 8);
    for (int index = 0; index < 6; ++index) images->Add(Solid(index == 4 ? markerColour : *wxBLACK, 8));
    m_tree->AssignImageList(images);
    const wxColour buttonColours[] = {wxColour(0, 200, 0), wxColour(0, 100, 0), wxColour(0, 0, 200),
                                      wxColour(0, 0, 100)};
    auto* buttons = new wxImageList(9, 9);
    for (const wxColour& colour : buttonColours) buttons->Add(Solid(colour, 9));
    m_tree->AssignButtonsImageList(buttons);

    const CColumnTreeItem parent = Row(0);
    m_tree->AppendItem(parent, "child");
    const int height = m_tree->GetRowHeight();
    wxRect nameCell;
    ASSERT_TRUE(m_tree->GetCellRect(parent, 0, nameCell));

    auto pixelAt = [&](const CColumnTreeItem& item, int x) {
        wxBitmap bitmap(200, height, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            m_tree->DrawRowForTest(dc, item, wxRect(0, 0, 200, height));
        }
        const wxImage image = bitmap.ConvertToImage();
        return wxColour(image.GetRed(x, height / 2), image.GetGreen(x, height / 2), image.GetBlue(x, height / 2));
    };

    // The marker sits at the row's left edge, vertically centred, only while the flag is set.
    m_tree->SetItemImageFlag(Row(1), 4);
    EXPECT_EQ(pixelAt(Row(1), 2), markerColour);
    m_tree->SetItemImageFlag(Row(1), -1);
    EXPECT_NE(pixelAt(Row(1), 2), markerColour);

    // Button images in the order collapsed, collapsed selected, expanded, expanded selected; the
    // button is centred in the first indent, whose width the test reads from the drawing.
    int buttonX = -1;
    // The first pixel in the collapsed button's colour is its left edge; adding 4 lands in the
    // middle of the 9 pixel image, where the other button images are read too.
    for (int x = 0; x < 40 && buttonX < 0; ++x) {
        if (pixelAt(parent, x) == buttonColours[0]) buttonX = x + 4;
    }
    ASSERT_GE(buttonX, 0);
    EXPECT_EQ(pixelAt(parent, buttonX), buttonColours[0]);
    // Selecting, expanding and unselecting step through the images at indexes 1, 3 and 2. After
    // the expansion row 2 is r1, which has no children.
    m_tree->SelectItem(parent);
    EXPECT_EQ(pixelAt(parent, buttonX), buttonColours[1]);
    m_tree->Expand(parent);
    EXPECT_EQ(pixelAt(parent, buttonX), buttonColours[3]);
    m_tree->UnselectAll();
    EXPECT_EQ(pixelAt(parent, buttonX), buttonColours[2]);
    EXPECT_NE(pixelAt(Row(2), buttonX), buttonColours[2]) << "a row without children has no button";
}
