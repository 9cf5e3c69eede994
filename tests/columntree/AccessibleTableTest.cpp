// The column tree as screen readers read it: a table (a tree table with groups) of cells.
#include "columntree/AccessibleTable.h"
#include "columntree/ColumnTreeCtrl.h"
#include "tests/support/AccessibleReading.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <string>
#include <vector>

// Readers still find cells by their child index (the screen reader bus asks for it).
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using qmtest::AccessibleOf;
using qmtest::CellName;
using qmtest::ChildNames;
using qmtest::HasState;
using qmtest::NameOf;
using qmtest::TableRows;
using Rows = std::vector<std::vector<std::string>>;

namespace {

constexpr int kTreeId = 1001;

/// Lets the toolkit lay out and paint, and pending news reach the readers.
void Settle() {
    // Five short rounds give queued layout, paint and accessibility events time to run;
    // Yield(true) returns at once instead of nesting if a yield is already under way.
    for (int round = 0; round < 5; ++round) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

/// What the table and its cells announced, as a reader hears it.
struct Heard {
    // The row counters add up each signal's count argument, so one signal for two rows counts as
    // two.
    int selectionChanged = 0;
    int rowsInserted = 0;
    int rowsDeleted = 0;
    std::vector<std::string> activeDescendants;
    std::vector<std::string> stateChanges;
    std::vector<std::string> nameChanges;

    void Listen(AtkObject* table) {
        // The unary + turns each captureless lambda into a plain function pointer that G_CALLBACK
        // can cast; the this pointer given last reaches each handler as its final argument.
        g_signal_connect(table, "selection-changed", G_CALLBACK(+[](AtkObject*, Heard* heard) {
                             ++heard->selectionChanged;
                         }),
                         this);
        g_signal_connect(table, "row-inserted", G_CALLBACK(+[](AtkObject*, gint, gint count, Heard* heard) {
                             heard->rowsInserted += count;
                         }),
                         this);
        g_signal_connect(table, "row-deleted", G_CALLBACK(+[](AtkObject*, gint, gint count, Heard* heard) {
                             heard->rowsDeleted += count;
                         }),
                         this);
        g_signal_connect(table, "active-descendant-changed",
                         G_CALLBACK(+[](AtkObject*, gpointer child, Heard* heard) {
                             // Records the name of the child that became the active descendant,
                             // which is how the table reports the row the focus moved to.
                             heard->activeDescendants.push_back(NameOf(ATK_OBJECT(child)));
                         }),
                         this);
    }

    /// State and name changes of one cell, noted as "<cell name> <state> <on|off>" and the new name.
    void ListenTo(AtkObject* cell) {
        // The state arrives as its ATK name, so selecting the cell "c.mp4" is noted as "c.mp4
        // selected on".
        g_signal_connect(cell, "state-change", G_CALLBACK(+[](AtkObject* object, gchar* state, gboolean on, Heard* heard) {
                             heard->stateChanges.push_back(NameOf(object) + " " + state + (on ? " on" : " off"));
                         }),
                         this);
        g_signal_connect(cell, "property-change::accessible-name",
                         G_CALLBACK(+[](AtkObject* object, gpointer, Heard* heard) {
                             heard->nameChanges.push_back(NameOf(object));
                         }),
                         this);
    }
};

/// Heard lives in the fixture: cells still speak when the tree goes away.
class AccessibleTableTest : public ::testing::Test {
protected:
    // A 500 by 300 frame holding the tree with three columns and a hidden root, so the table's
    // rows start with the root's children. Each selection event the tree sends its owner is
    // recorded as the item's text, which lets tests tell changes the owner hears from program
    // calls it does not.
    void Build(long style) {
        m_frame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(500, 300));
        m_tree = new CColumnTreeCtrl(m_frame, kTreeId, wxDefaultPosition, wxDefaultSize, style | wxTR_HIDE_ROOT);
        m_tree->AddColumn("Name", 120);
        m_tree->AddColumn("Duration", 80, wxALIGN_RIGHT);
        m_tree->AddColumn("Status", 140);
        m_root = m_tree->AddRoot("");
        m_frame->Bind(wxEVT_COLUMNTREE_SEL_CHANGED, [this](CColumnTreeEvent& event) {
            m_selectionEvents.push_back(m_tree->GetItemText(event.GetItem()));
        });
        m_frame->Show();
    }

    CColumnTreeItem AddRow(const CColumnTreeItem& parent, const std::string& name, const std::string& duration,
                           const std::string& status) {
        const CColumnTreeItem item = m_tree->AppendItem(parent, name);
        m_tree->SetItemText(item, 1, duration);
        m_tree->SetItemText(item, 2, status);
        return item;
    }

    // The table is the accessible object of the item window that draws the rows, not of the
    // control as a whole.
    AtkObject* Table() const { return AccessibleOf(m_tree->GetItemWindow()); }

    /// A cell that stays with the table (the table keeps its reference).
    AtkObject* Cell(int row, int column) const {
        // atk_table_ref_at hands back a new reference; dropping it at once leaves a borrowed
        // pointer that stays valid while the table holds its own. A test that keeps a cell past a
        // change to the rows, as with the option cell, takes a reference of its own.
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(Table()), row, column);
        if (cell) g_object_unref(cell);
        return cell;
    }

    // Hands a key-down straight to the item window's handler, skipping the platform's input queue.
    void Key(int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(m_tree->GetItemWindow());
        m_tree->GetItemWindow()->GetEventHandler()->ProcessEvent(event);
    }

    void TearDown() override { delete m_frame; }

    wxFrame* m_frame = nullptr;
    CColumnTreeCtrl* m_tree = nullptr;
    CColumnTreeItem m_root;
    std::vector<std::string> m_selectionEvents;
    /// Outlives the tree, whose cells tell it their end.
    Heard m_heard;
};

}  // namespace

// Thirty rows in a 300 pixel high frame, more than fit. Durations carry a leading blank to check
// that cell names come trimmed, and row 1's status keeps its inner double space.
TEST_F(AccessibleTableTest, rows_read_as_a_table_of_named_cells_under_the_column_titles) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE);
    m_tree->SetAccessibleName("Jobs");
    for (int row = 0; row < 30; ++row)
        AddRow(m_root, "clip " + std::to_string(row) + ".mp4", " 00:00:0" + std::to_string(row % 10),
               row == 1 ? "42%  0:12 left" : "-");
    Settle();

    AtkObject* table = Table();
    ASSERT_TRUE(ATK_IS_TABLE(table));
    EXPECT_EQ(atk_object_get_role(table), ATK_ROLE_TABLE);
    EXPECT_EQ(NameOf(table), "Jobs");
    EXPECT_TRUE(HasState(table, ATK_STATE_FOCUSABLE));
    EXPECT_TRUE(HasState(table, ATK_STATE_MULTISELECTABLE));
    ASSERT_EQ(atk_table_get_n_rows(ATK_TABLE(table)), 30);
    ASSERT_EQ(atk_table_get_n_columns(ATK_TABLE(table)), 3);
    EXPECT_EQ(NameOf(atk_table_get_column_header(ATK_TABLE(table), 1)), "Duration");
    EXPECT_EQ(TableRows(table)[1], (std::vector<std::string>{"clip 1.mp4", "00:00:01", "42%  0:12 left"}))
        << "the cells say what the row shows, without the blanks that pad it";

    // A reader walking the children finds the titles, then the cells row by row; the table's
    // index of a cell is its place among them.
    const std::vector<std::string> children = ChildNames(table);
    // The column titles count as a row of children: 30 rows plus the title row, three cells each,
    // give 93.
    ASSERT_EQ(children.size(), 31u * 3u);
    EXPECT_EQ(std::vector<std::string>(children.begin(), children.begin() + 6),
              (std::vector<std::string>{"Name", "Duration", "Status", "clip 0.mp4", "00:00:00", "-"}));
    // Round trip through the child index: the child at the index of row 2, column 0 must be the
    // very object ref_at returns, have the table as parent, report that index as its own and map
    // back to row 2.
    const int index = atk_table_get_index_at(ATK_TABLE(table), 2, 0);
    AtkObject* child = atk_object_ref_accessible_child(table, index);
    EXPECT_EQ(child, Cell(2, 0));
    EXPECT_EQ(atk_object_get_parent(child), table);
    EXPECT_EQ(atk_object_get_index_in_parent(child), index);
    EXPECT_EQ(atk_table_get_row_at_index(ATK_TABLE(table), index), 2);
    g_object_unref(child);

    // Cells lie where they are drawn, so that a reader can highlight them.
    wxRect drawn;
    ASSERT_TRUE(m_tree->GetCellRect(m_tree->GetRowItem(1), 2, drawn));
    gint x = 0, y = 0, width = 0, height = 0;
    // Extents are asked for in screen coordinates, so the expected rectangle is the drawn cell
    // moved out of item window coordinates with ClientToScreen.
    atk_component_get_extents(ATK_COMPONENT(Cell(1, 2)), &x, &y, &width, &height, ATK_XY_SCREEN);
    EXPECT_EQ(wxRect(x, y, width, height),
              wxRect(m_tree->GetItemWindow()->ClientToScreen(drawn.GetPosition()), drawn.GetSize()));
    EXPECT_TRUE(HasState(Cell(1, 2), ATK_STATE_SHOWING));
    // Showing means on screen, visible means not hidden: row 29 lies below the frame, so it is
    // visible but not showing.
    EXPECT_FALSE(HasState(Cell(29, 0), ATK_STATE_SHOWING)) << "the last row is scrolled away";
    EXPECT_TRUE(HasState(Cell(29, 0), ATK_STATE_VISIBLE));
}

// With nested rows the table reads as a tree table. After ExpandAll the rows are Video, its two
// options, Audio and its one option, five in all, and group rows have empty Duration and Status
// cells.
TEST_F(AccessibleTableTest, groups_are_expandable_rows_whose_folding_is_announced) {
    Build(wxTR_HAS_BUTTONS);
    const CColumnTreeItem video = m_tree->AppendItem(m_root, "Video");
    AddRow(video, "Bitrate", "768", "");
    AddRow(video, "Size", "640x480", "");
    const CColumnTreeItem audio = m_tree->AppendItem(m_root, "Audio");
    AddRow(audio, "Sample Rate", "44100", "");
    m_tree->ExpandAll();
    Settle();

    AtkObject* table = Table();
    Heard& heard = m_heard;
    heard.Listen(table);
    EXPECT_EQ(atk_object_get_role(table), ATK_ROLE_TREE_TABLE);
    EXPECT_EQ(TableRows(table), (Rows{{"Video", "", ""},
                                      {"Bitrate", "768", ""},
                                      {"Size", "640x480", ""},
                                      {"Audio", "", ""},
                                      {"Sample Rate", "44100", ""}}));
    AtkObject* group = Cell(0, 0);
    // The Size cell gets its own reference because its row goes away when the group folds and the
    // test still reads its state afterwards.
    AtkObject* option = ATK_OBJECT(g_object_ref(Cell(2, 1)));
    heard.ListenTo(group);
    EXPECT_TRUE(HasState(group, ATK_STATE_EXPANDABLE));
    EXPECT_TRUE(HasState(group, ATK_STATE_EXPANDED));
    EXPECT_FALSE(HasState(Cell(1, 0), ATK_STATE_EXPANDABLE));
    AtkRelationSet* relations = atk_object_ref_relation_set(Cell(1, 0));
    AtkRelation* childOf = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_NODE_CHILD_OF);
    ASSERT_NE(childOf, nullptr) << "an option row names its group, which gives readers its level";
    EXPECT_EQ(g_ptr_array_index(atk_relation_get_target(childOf), 0), group);
    g_object_unref(relations);

    // The reader folds the group with its action: the tree folds, the rows below it go.
    ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(group)), 2);
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(group), 1), "expand or contract");
    ASSERT_TRUE(atk_action_do_action(ATK_ACTION(group), 1));
    EXPECT_FALSE(m_tree->IsExpanded(video));
    Settle();
    EXPECT_EQ(TableRows(table), (Rows{{"Video", "", ""}, {"Audio", "", ""}, {"Sample Rate", "44100", ""}}));
    EXPECT_FALSE(HasState(group, ATK_STATE_EXPANDED));
    // Folding Video removes its two option rows, Bitrate and Size, so row-deleted reports two.
    EXPECT_EQ(heard.rowsDeleted, 2);
    EXPECT_NE(std::find(heard.stateChanges.begin(), heard.stateChanges.end(), "Video expanded off"),
              heard.stateChanges.end());
    EXPECT_TRUE(HasState(option, ATK_STATE_DEFUNCT)) << "a cell of a row that went away is dead, not another row";
    g_object_unref(option);

    // Expanding through the control rather than the reader is announced too: two rows come back
    // and row 2, column 1 reads "640x480" again.
    m_tree->Expand(video);
    Settle();
    EXPECT_EQ(heard.rowsInserted, 2);
    EXPECT_EQ(CellName(table, 2, 1), "640x480");
    EXPECT_TRUE(HasState(group, ATK_STATE_EXPANDED));
}

TEST_F(AccessibleTableTest, the_selection_is_exposed_and_follows_the_control_both_ways) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE);
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) AddRow(m_root, name, " 00:00:01", "-");
    Settle();
    AtkObject* table = Table();
    Heard& heard = m_heard;
    heard.Listen(table);
    AtkObject* third = Cell(2, 0);
    heard.ListenTo(third);

    // A program call: the table and the cell announce it once, but the owner hears nothing, as the
    // m_selectionEvents check below confirms.
    m_tree->SelectItem(m_tree->GetRowItem(2));
    Settle();
    EXPECT_TRUE(atk_table_is_row_selected(ATK_TABLE(table), 2));
    EXPECT_FALSE(atk_table_is_row_selected(ATK_TABLE(table), 0));
    EXPECT_TRUE(HasState(third, ATK_STATE_SELECTED));
    ASSERT_EQ(atk_selection_get_selection_count(ATK_SELECTION(table)), 1);
    AtkObject* selected = atk_selection_ref_selection(ATK_SELECTION(table), 0);
    EXPECT_EQ(NameOf(selected), "c.mp4");
    g_object_unref(selected);
    EXPECT_EQ(heard.selectionChanged, 1);
    EXPECT_EQ(heard.stateChanges, std::vector<std::string>{"c.mp4 selected on"});

    // A reader selecting a row's cell selects the row as the user would: the owner hears of it.
    ASSERT_TRUE(atk_selection_add_selection(ATK_SELECTION(table), atk_table_get_index_at(ATK_TABLE(table), 0, 1)));
    EXPECT_EQ(m_tree->GetSelections().size(), 2u);
    EXPECT_EQ(m_selectionEvents, std::vector<std::string>{"a.mp4"});
    gint* rows = nullptr;
    // atk_table_get_selected_rows allocates the array it fills, here in row order, and the caller
    // frees it with g_free.
    ASSERT_EQ(atk_table_get_selected_rows(ATK_TABLE(table), &rows), 2);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[1], 2);
    g_free(rows);
    // Clearing empties the control at once, while the table's selection-changed signal is counted
    // only after Settle, making two with the first.
    ASSERT_TRUE(atk_selection_clear_selection(ATK_SELECTION(table)));
    EXPECT_EQ(m_tree->GetSelectedCount(), 0u);
    Settle();
    EXPECT_EQ(heard.selectionChanged, 2);
}

TEST_F(AccessibleTableTest, the_focus_follows_the_current_row_and_changed_texts_are_announced) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE);
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) AddRow(m_root, name, " 00:00:01", "-");
    Settle();
    AtkObject* table = Table();
    Heard& heard = m_heard;
    heard.Listen(table);

    m_tree->SetFocus();
    Settle();
    ASSERT_TRUE(m_tree->GetItemWindow()->HasFocus());
    // Two downs leave the focus on row 1, b.mp4; the reader is expected to hear a single
    // active-descendant change, for that row alone.
    Key(WXK_DOWN);
    Key(WXK_DOWN);
    Settle();
    EXPECT_EQ(heard.activeDescendants, std::vector<std::string>{"b.mp4"})
        << "arrowing through the rows moves the reader's focus to each row (only the last is told)";
    EXPECT_TRUE(HasState(Cell(1, 0), ATK_STATE_FOCUSED));
    EXPECT_FALSE(HasState(Cell(0, 0), ATK_STATE_FOCUSED));

    AtkObject* status = Cell(1, 2);
    heard.ListenTo(status);
    // Changing the status text renames that cell, and the renaming is heard with the new text,
    // inner double space kept.
    m_tree->SetItemText(m_tree->GetRowItem(1), 2, "12%  1:10 left");
    Settle();
    EXPECT_EQ(heard.nameChanges, std::vector<std::string>{"12%  1:10 left"});

    // After deleting c.mp4 and appending two rows the order is a, b, d, e: one deletion, two
    // insertions, e.mp4 at row 3, and 5 times 3 children counting the title row.
    m_tree->Delete(m_tree->GetRowItem(2));
    AddRow(m_root, "d.mp4", " 00:00:02", "-");
    AddRow(m_root, "e.mp4", " 00:00:03", "-");
    Settle();
    EXPECT_EQ(heard.rowsDeleted, 1);
    EXPECT_EQ(heard.rowsInserted, 2);
    EXPECT_EQ(CellName(table, 3, 0), "e.mp4");
    EXPECT_EQ(atk_object_get_n_accessible_children(table), 5 * 3);
}
