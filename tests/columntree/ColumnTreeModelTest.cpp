/*
 * Tests the column tree model: the ownership of each row's data, handles that stop working once
 * their item goes, texts kept per column, depth-first walking, which rows show as items expand and
 * collapse with or without a hidden root, and selection made by the program, by clicks and by
 * keys. SmallTree builds one fixed eight-item tree whose data write their names into a log when
 * deleted, so a test can check which data went and in what order. ColumnTreeSelection runs tables
 * of gestures over a flat list of ten rows. After every step it checks the selection, the value
 * the call returned and the current row.
 */
#include "columntree/ColumnTreeModel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

/// Row data that writes its name into a shared log when it is deleted.
class LoggedData : public CColumnTreeItemData {
public:
    // Only a reference to the log is kept, so the log must outlive every LoggedData; SmallTree
    // declares its log before the model for this reason.
    LoggedData(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    // The only visible effect of a deletion: the tests read the log to learn which data were
    // deleted and in what order.
    ~LoggedData() override { m_log.push_back(m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

/// root (hidden) ─ a ─ a1
///                   └ a2 ─ a2x
///               ─ b
///               ─ c ─ c1
struct SmallTree {
    // Declared before model, so it is destroyed after the model and can still take the names of
    // the data the model deletes as it goes.
    std::vector<std::string> deleted;
    CColumnTreeModel model;
    // Handles into model; tests copy and compare them and check IsOk after deletions.
    CColumnTreeItem root, a, a1, a2, a2x, b, c, c1;

    SmallTree() {
        // With the root hidden, rows start at the root's children, so Rows() begins with a, b, c
        // until SetRootHidden(false).
        model.SetRootHidden(true);
        root = model.AddRoot("root", Data("root"));
        a = model.AppendItem(root, "a", Data("a"));
        a1 = model.AppendItem(a, "a1", Data("a1"));
        a2 = model.AppendItem(a, "a2", Data("a2"));
        a2x = model.AppendItem(a2, "a2x", Data("a2x"));
        b = model.AppendItem(root, "b", Data("b"));
        c = model.AppendItem(root, "c", Data("c"));
        c1 = model.AppendItem(c, "c1", Data("c1"));
    }
    // The new LoggedData goes straight to the model, which deletes it, so every log entry comes
    // from the model unless a test detaches the data and deletes it itself.
    LoggedData* Data(const std::string& name) { return new LoggedData(deleted, name); }

    /// Texts of the shown rows, in order.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        // GetRowCount and GetRowItem cover only shown rows, so children of a closed item are
        // absent here.
        for (size_t row = 0; row < model.GetRowCount(); ++row) rows.push_back(model.GetItemText(model.GetRowItem(row)));
        return rows;
    }
    std::vector<std::string> Selected() const {
        std::vector<std::string> texts;
        for (const CColumnTreeItem& item : model.GetSelections()) texts.push_back(model.GetItemText(item));
        return texts;
    }
};

using Names = std::vector<std::string>;

}  // namespace

// A subtree is deleted from its last item backwards: a's items in walking order are a, a1, a2,
// a2x, so the log reads a2x, a2, a1, a.
TEST(ColumnTreeModel, deleting_an_item_deletes_its_data_and_all_below_children_first) {
    SmallTree tree;
    tree.model.Delete(tree.a);
    EXPECT_EQ(tree.deleted, (Names{"a2x", "a2", "a1", "a"}));
    // Every handle into the removed subtree stops working, while handles outside it stay valid and
    // the root's first child becomes b.
    EXPECT_FALSE(tree.a.IsOk());
    EXPECT_FALSE(tree.a2x.IsOk());
    EXPECT_TRUE(tree.b.IsOk());
    EXPECT_EQ(tree.model.GetFirstChild(tree.root), tree.b);

    tree.deleted.clear();
    // DeleteChildren removes only what is below c; c and its data stay.
    tree.model.DeleteChildren(tree.c);
    EXPECT_EQ(tree.deleted, (Names{"c1"}));
    EXPECT_TRUE(tree.c.IsOk());
    EXPECT_FALSE(tree.model.ItemHasChildren(tree.c));

    tree.deleted.clear();
    tree.model.DeleteAllItems();
    // With a gone, the tree holds root, b and c, and the same backward order puts root last.
    EXPECT_EQ(tree.deleted, (Names{"c", "b", "root"}));
    EXPECT_FALSE(tree.root.IsOk());
    EXPECT_EQ(tree.model.GetRowCount(), 0u);
}

// Data still held when the model is destroyed are deleted then, again children before their
// parent; after DeleteAllItems the model accepts a new root.
TEST(ColumnTreeModel, the_model_going_away_deletes_every_data) {
    std::vector<std::string> deleted;
    {
        SmallTree tree;
        tree.model.DeleteAllItems();
        // The outer log is used so its entries outlive tree; tree.deleted also holds the first
        // tree's entries but is not checked.
        tree.root = tree.model.AddRoot("again", new LoggedData(deleted, "root"));
        tree.model.AppendItem(tree.root, "x", new LoggedData(deleted, "x"));
    }
    EXPECT_EQ(deleted, (Names{"x", "root"}));
}

TEST(ColumnTreeModel, replaced_data_is_deleted_and_detached_data_is_not) {
    SmallTree tree;
    // Replacing an item's data deletes the old data at once.
    tree.model.SetItemData(tree.b, tree.Data("b2"));
    EXPECT_EQ(tree.deleted, (Names{"b"}));
    CColumnTreeItemData* same = tree.model.GetItemData(tree.b);
    // Setting the data the item already holds must not delete it, otherwise the item would keep a
    // dangling pointer; the log still holds only b.
    tree.model.SetItemData(tree.b, same);
    EXPECT_EQ(tree.deleted, (Names{"b"}));

    // DetachItemData hands ownership back: the item then holds null, deleting the item leaves the
    // data alive, and the test must delete it itself.
    CColumnTreeItemData* detached = tree.model.DetachItemData(tree.b);
    EXPECT_EQ(tree.model.GetItemData(tree.b), nullptr);
    tree.model.Delete(tree.b);
    EXPECT_EQ(tree.deleted, (Names{"b"}));
    delete detached;
    EXPECT_EQ(tree.deleted, (Names{"b", "b2"}));
}

// A copy of a handle is checked after its item goes: it reports not OK yet still differs from a
// default handle, and every call made through it is ignored.
TEST(ColumnTreeModel, handles_of_deleted_items_do_nothing) {
    SmallTree tree;
    const CColumnTreeItem gone = tree.a1;
    tree.model.Delete(tree.a1);
    EXPECT_FALSE(gone.IsOk());
    EXPECT_NE(gone, CColumnTreeItem());
    tree.model.SetItemText(gone, 1, "x");
    // Data offered through a dead handle are not kept; they are deleted at once, so late is
    // already in the log.
    tree.model.SetItemData(gone, tree.Data("late"));
    EXPECT_EQ(tree.deleted, (Names{"a1", "late"}));
    EXPECT_EQ(tree.model.GetItemText(gone), "");
    EXPECT_FALSE(tree.model.AppendItem(gone, "child").IsOk());
    EXPECT_FALSE(tree.model.SelectItem(gone));
    // -1 is the row of any item that is not shown, the same as for a1 under the closed a.
    EXPECT_EQ(tree.model.GetItemRow(gone), -1);

    // A handle of one tree means nothing to another.
    CColumnTreeModel other;
    other.AddRoot("r");
    // b's handle belongs to tree.model, so other ignores it even though other has a root of its
    // own.
    EXPECT_FALSE(other.AppendItem(tree.b, "x").IsOk());
    EXPECT_EQ(other.GetItemText(tree.b), "");
}

TEST(ColumnTreeModel, texts_are_kept_per_column) {
    SmallTree tree;
    // Setting column 3 alone leaves columns 1 and 2 empty, and a column past any that was set,
    // such as 9, reads as empty too.
    tree.model.SetItemText(tree.b, 3, "profile");
    EXPECT_EQ(tree.model.GetItemText(tree.b, 0), "b");
    EXPECT_EQ(tree.model.GetItemText(tree.b, 1), "");
    EXPECT_EQ(tree.model.GetItemText(tree.b, 3), "profile");
    EXPECT_EQ(tree.model.GetItemText(tree.b, 9), "");
    tree.model.SetItemText(tree.b, 0, "renamed");
    // Column 0 is GetItemText's default and holds the text the item was created with.
    EXPECT_EQ(tree.model.GetItemText(tree.b), "renamed");
}

TEST(ColumnTreeModel, counts_children_and_walks_in_depth_first_order) {
    SmallTree tree;
    // Counting goes all the way down by default: root has 7 items below it, 3 of them its own
    // children, and a has a1, a2 and a2x.
    EXPECT_EQ(tree.model.GetChildrenCount(tree.root), 7u);
    EXPECT_EQ(tree.model.GetChildrenCount(tree.root, false), 3u);
    EXPECT_EQ(tree.model.GetChildrenCount(tree.a), 3u);
    EXPECT_EQ(tree.model.GetChildrenCount(tree.b), 0u);

    Names order;
    // GetNext walks every item depth first whether or not its parent is open (nothing is expanded
    // here) and gives a handle that is not OK after the last.
    for (CColumnTreeItem item = tree.root; item.IsOk(); item = tree.model.GetNext(item))
        order.push_back(tree.model.GetItemText(item));
    EXPECT_EQ(order, (Names{"root", "a", "a1", "a2", "a2x", "b", "c", "c1"}));

    // Sibling steps stay right after a sibling in the middle goes.
    tree.model.Delete(tree.b);
    // After b is deleted, its former neighbours a and c point to each other directly.
    EXPECT_EQ(tree.model.GetNextSibling(tree.a), tree.c);
    EXPECT_EQ(tree.model.GetPrevSibling(tree.c), tree.a);
    EXPECT_FALSE(tree.model.GetNextSibling(tree.c).IsOk());
    EXPECT_EQ(tree.model.GetItemParent(tree.a2x), tree.a2);
}

TEST(ColumnTreeModel, rows_follow_the_expand_state_and_the_hidden_root) {
    SmallTree tree;
    // Nothing is expanded yet, so only the hidden root's children show.
    EXPECT_EQ(tree.Rows(), (Names{"a", "b", "c"}));
    EXPECT_EQ(tree.model.GetItemRow(tree.a1), -1);

    tree.model.Expand(tree.a);
    EXPECT_EQ(tree.Rows(), (Names{"a", "a1", "a2", "b", "c"}));
    // ExpandAll opens every item that has children, so all seven items under the root show and c1
    // lands on the last row, 6.
    tree.model.ExpandAll(tree.root);
    EXPECT_EQ(tree.Rows(), (Names{"a", "a1", "a2", "a2x", "b", "c", "c1"}));
    EXPECT_EQ(tree.model.GetItemRow(tree.c1), 6);
    // Levels count from the first shown level: with the root hidden its children are level 0 and
    // a2x, two steps down, is level 2.
    EXPECT_EQ(tree.model.GetItemLevel(tree.a), 0);
    EXPECT_EQ(tree.model.GetItemLevel(tree.a2x), 2);

    // Expanding all left the leaf b closed: its new child shows once b is opened.
    tree.model.AppendItem(tree.b, "b1");
    EXPECT_EQ(tree.model.GetRowCount(), 7u);
    tree.model.Expand(tree.b);
    EXPECT_EQ(tree.model.GetItemRow(tree.c), 6);

    // Closing a hides its whole subtree but keeps a2's own open state, so a2x shows again whenever
    // a is opened.
    tree.model.Collapse(tree.a);
    EXPECT_EQ(tree.Rows(), (Names{"a", "b", "b1", "c", "c1"}));
    EXPECT_TRUE(tree.model.IsExpanded(tree.a2));

    // Showing the root makes it row 0 and adds one to every level.
    tree.model.SetRootHidden(false);
    EXPECT_EQ(tree.Rows(), (Names{"root", "a", "b", "b1", "c", "c1"}));
    EXPECT_EQ(tree.model.GetItemLevel(tree.a), 1);
    // Collapse's result tells whether the selection changed, so with nothing selected it is false
    // even though every row but the root disappears.
    EXPECT_FALSE(tree.model.Collapse(tree.root));
    EXPECT_EQ(tree.Rows(), (Names{"root"}));
}

TEST(ColumnTreeModel, collapsing_hands_a_hidden_selection_to_the_collapsed_item) {
    SmallTree tree;
    tree.model.SetMultipleSelection(true);
    tree.model.ExpandAll(tree.root);
    tree.model.SelectItem(tree.a2x);
    tree.model.SelectItem(tree.b);
    // a2x goes out of sight, so its selection passes to a, which also becomes the current item; b
    // stays selected and the count stays 2.
    EXPECT_TRUE(tree.model.Collapse(tree.a));
    EXPECT_EQ(tree.Selected(), (Names{"a", "b"}));
    EXPECT_EQ(tree.model.GetCurrentItem(), tree.a);
    EXPECT_EQ(tree.model.GetSelectedCount(), 2u);

    // Collapsing over nothing selected changes no selection.
    EXPECT_FALSE(tree.model.Collapse(tree.c));
    EXPECT_EQ(tree.Selected(), (Names{"a", "b"}));
}

TEST(ColumnTreeModel, deleting_selected_items_updates_the_selection) {
    SmallTree tree;
    tree.model.SetMultipleSelection(true);
    tree.model.ExpandAll(tree.root);
    tree.model.SelectItem(tree.a1);
    tree.model.SelectItem(tree.a2x);
    tree.model.SelectItem(tree.c);
    // Deleting a takes its selected a1 and a2x with it, leaving only c.
    tree.model.Delete(tree.a);
    EXPECT_EQ(tree.model.GetSelectedCount(), 1u);
    EXPECT_EQ(tree.Selected(), (Names{"c"}));
    // With every item below the root gone, both the selection and the current item are empty
    // handles.
    tree.model.DeleteChildren(tree.root);
    EXPECT_EQ(tree.model.GetSelectedCount(), 0u);
    EXPECT_FALSE(tree.model.GetSelection().IsOk());
    EXPECT_FALSE(tree.model.GetCurrentItem().IsOk());
}

TEST(ColumnTreeModel, a_moved_item_keeps_its_children_data_handle_and_selection) {
    SmallTree tree;
    tree.model.SetMultipleSelection(true);
    tree.model.ExpandAll(tree.root);
    tree.model.SelectItem(tree.a);
    // The index is a place among siblings: place 2 of a, b, c puts a last, and its subtree, open
    // state and selection move with it.
    tree.model.MoveItem(tree.a, 2);
    EXPECT_EQ(tree.Rows(), (Names{"b", "c", "c1", "a", "a1", "a2", "a2x"}));
    EXPECT_EQ(tree.Selected(), (Names{"a"}));
    EXPECT_EQ(tree.model.GetItemRow(tree.a), 3);
    EXPECT_EQ(tree.model.GetNextSibling(tree.c), tree.a);
    // Place 0 puts a first again, so the final order matches the tree as built.
    tree.model.MoveItem(tree.a, 0);
    tree.model.MoveItem(tree.c, 99);  // beyond the last place: the last place
    EXPECT_EQ(tree.Rows(), (Names{"a", "a1", "a2", "a2x", "b", "c", "c1"}));
    EXPECT_EQ(tree.model.GetPrevSibling(tree.b), tree.a);
    // No move deletes anything, so the log stays empty.
    tree.model.MoveItem(tree.root, 1);  // the root has no siblings: nothing happens
    EXPECT_TRUE(tree.deleted.empty());
}

namespace {

/// One user gesture on a row of a flat list of rows r0..r9 and the selection it leaves.
struct Gesture {
    // kind chooses ClickItem or NavigateTo; row names the target; selected, changed and current
    // are what the model must show after the step, current as a row number.
    enum Kind { Click, Key } kind;
    int row;
    bool ctrl;
    bool shift;
    std::vector<int> selected;
    // The value the click or key call is expected to return.
    bool changed;
    int current;
};

struct GestureCase {
    const char* name;
    bool multiple;
    std::vector<Gesture> steps;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const GestureCase& test, std::ostream* out) { *out << test.name; }

// gtest allows only letters, digits and underscores in parameter names, so every other character
// becomes an underscore.
std::string CaseName(const ::testing::TestParamInfo<GestureCase>& info) {
    std::string name = info.param.name;
    for (char& letter : name) {
        // The cast keeps std::isalnum defined for chars with the high bit set.
        if (!std::isalnum(static_cast<unsigned char>(letter))) letter = '_';
    }
    return name;
}

class ColumnTreeSelection : public ::testing::TestWithParam<GestureCase> {};

}  // namespace

TEST_P(ColumnTreeSelection, gestures_select_as_list_users_expect) {
    const GestureCase& test = GetParam();
    CColumnTreeModel model;
    model.SetRootHidden(true);
    model.SetMultipleSelection(test.multiple);
    // The root is hidden, so row n is the item named rn.
    const CColumnTreeItem root = model.AddRoot("");
    for (int row = 0; row < 10; ++row) model.AppendItem(root, "r" + std::to_string(row));

    for (size_t step = 0; step < test.steps.size(); ++step) {
        const Gesture& gesture = test.steps[step];
        // No row has children, so a row number always reaches the same item.
        const CColumnTreeItem item = model.GetRowItem(static_cast<size_t>(gesture.row));
        const bool changed = gesture.kind == Gesture::Click ? model.ClickItem(item, gesture.ctrl, gesture.shift)
                                                            : model.NavigateTo(item, gesture.ctrl, gesture.shift);
        std::vector<int> selected;
        // Selected items are turned into rows so steps can be written as row numbers.
        for (const CColumnTreeItem& chosen : model.GetSelections()) selected.push_back(model.GetItemRow(chosen));
        EXPECT_EQ(selected, gesture.selected) << test.name << ", step " << step;
        EXPECT_EQ(changed, gesture.changed) << test.name << ", step " << step;
        EXPECT_EQ(model.GetItemRow(model.GetCurrentItem()), gesture.current) << test.name << ", step " << step;
        // GetSelectedCount must agree with the list GetSelections gives.
        EXPECT_EQ(model.GetSelectedCount(), selected.size()) << test.name << ", step " << step;
    }
}

// The anchor is the last row clicked without shift: after clicking 3, shift-click 6 selects 3 to 6
// and shift-click 1 replaces that with 1 to 3; ctrl-click 8 adds 8 and makes it the anchor, so
// ctrl-shift-click 9 adds 8 to 9. A ctrl-click on a selected row unselects it yet still makes it
// current, a ctrl key moves only the current row and returns false, and in single selection a
// ctrl-click on the selected row changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnTreeSelection,
    ::testing::Values(GestureCase{"plain clicks select one row",
                                  true,
                                  {{Gesture::Click, 2, false, false, {2}, true, 2},
                                   {Gesture::Click, 5, false, false, {5}, true, 5},
                                   {Gesture::Click, 5, false, false, {5}, false, 5}}},
                      GestureCase{"ctrl clicks toggle rows",
                                  true,
                                  {{Gesture::Click, 1, false, false, {1}, true, 1},
                                   {Gesture::Click, 4, true, false, {1, 4}, true, 4},
                                   {Gesture::Click, 1, true, false, {4}, true, 1},
                                   {Gesture::Click, 4, true, false, {}, true, 4}}},
                      GestureCase{"shift clicks select from the anchor",
                                  true,
                                  {{Gesture::Click, 3, false, false, {3}, true, 3},
                                   {Gesture::Click, 6, false, true, {3, 4, 5, 6}, true, 6},
                                   {Gesture::Click, 1, false, true, {1, 2, 3}, true, 1},
                                   {Gesture::Click, 8, true, false, {1, 2, 3, 8}, true, 8},
                                   {Gesture::Click, 9, true, true, {1, 2, 3, 8, 9}, true, 9}}},
                      GestureCase{"shift click without an anchor selects the row",
                                  true,
                                  {{Gesture::Click, 4, false, true, {4}, true, 4}}},
                      GestureCase{"keys move the selection, shift extends it, ctrl moves only the current row",
                                  true,
                                  {{Gesture::Key, 0, false, false, {0}, true, 0},
                                   {Gesture::Key, 1, false, true, {0, 1}, true, 1},
                                   {Gesture::Key, 2, false, true, {0, 1, 2}, true, 2},
                                   {Gesture::Key, 1, false, true, {0, 1}, true, 1},
                                   {Gesture::Key, 5, true, false, {0, 1}, false, 5},
                                   {Gesture::Key, 9, false, false, {9}, true, 9}}},
                      GestureCase{"single selection ignores ctrl and shift",
                                  false,
                                  {{Gesture::Click, 2, false, false, {2}, true, 2},
                                   {Gesture::Click, 4, true, false, {4}, true, 4},
                                   {Gesture::Click, 7, false, true, {7}, true, 7},
                                   {Gesture::Click, 7, true, false, {7}, false, 7},
                                   {Gesture::Key, 8, true, false, {8}, true, 8}}}),
    CaseName);

TEST(ColumnTreeModel, a_plain_click_also_drops_hidden_selected_items) {
    SmallTree tree;
    tree.model.SetMultipleSelection(true);
    // a is closed, so a2x is selected without being shown.
    tree.model.SelectItem(tree.a2x);  // selected by the program while its parent is closed
    // A plain click clears hidden selections as well as shown ones.
    EXPECT_TRUE(tree.model.ClickItem(tree.b, false, false));
    EXPECT_EQ(tree.Selected(), (Names{"b"}));
}

TEST(ColumnTreeModel, switching_to_single_selection_keeps_one_item) {
    SmallTree tree;
    tree.model.SetMultipleSelection(true);
    tree.model.SelectItem(tree.a);
    tree.model.SelectItem(tree.c);
    tree.model.SelectItem(tree.b);
    // Single selection keeps b, the item selected last, and SelectAll then returns false.
    tree.model.SetMultipleSelection(false);
    EXPECT_EQ(tree.Selected(), (Names{"b"}));
    EXPECT_FALSE(tree.model.SelectAll());
}
