#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CColumnTreeNode;

/// Base of the data a row carries. The tree owns it: it is deleted with its row, when other data
/// replaces it, and when the tree goes away, unless it was taken back with DetachItemData first.
class CColumnTreeItemData {
public:
    CColumnTreeItemData() = default;
    CColumnTreeItemData(const CColumnTreeItemData&) = delete;
    CColumnTreeItemData& operator=(const CColumnTreeItemData&) = delete;
    virtual ~CColumnTreeItemData() = default;
};

/// Handle of one item of a tree. It does not keep the item alive: once the item is deleted (with
/// its parent, its tree, or on its own), IsOk() is false and every tree operation handed it does
/// nothing and answers as for "no item". A default handle names no item.
class CColumnTreeItem {
public:
    CColumnTreeItem() = default;

    bool IsOk() const { return !m_node.expired(); }

    /// True when both handles were made for the same item (even if it is gone since), or when
    /// both are default handles.
    bool operator==(const CColumnTreeItem& other) const {
        return !m_node.owner_before(other.m_node) && !other.m_node.owner_before(m_node);
    }
    bool operator!=(const CColumnTreeItem& other) const { return !(*this == other); }

private:
    friend class CColumnTreeModel;
    explicit CColumnTreeItem(const std::shared_ptr<CColumnTreeNode>& node) : m_node(node) {}

    std::weak_ptr<CColumnTreeNode> m_node;
};

/// The items of a column tree, without any window: structure, the texts of every column,
/// owned data, expand state, the selection, and the rows the window shows (every item whose
/// ancestors are all expanded, in depth-first order; the root too unless it is hidden).
///
/// Text is UTF-8. Columns are only indices here: an item keeps whatever texts it was given.
/// Nothing here reports changes; the window that owns the model repaints after calling it.
class CColumnTreeModel {
public:
    CColumnTreeModel();
    ~CColumnTreeModel();
    CColumnTreeModel(const CColumnTreeModel&) = delete;
    CColumnTreeModel& operator=(const CColumnTreeModel&) = delete;

    // --- Structure ---

    /// Makes the root; fails (no item) when there is one already.
    CColumnTreeItem AddRoot(const std::string& text, CColumnTreeItemData* data = nullptr);
    CColumnTreeItem GetRootItem() const;
    /// Appends an item as the last child of parent; the tree takes data. Fails (no item, and
    /// data deleted) without a parent.
    CColumnTreeItem AppendItem(const CColumnTreeItem& parent, const std::string& text,
                               CColumnTreeItemData* data = nullptr);
    /// Deletes the item and everything below it, with their data, children before parents.
    void Delete(const CColumnTreeItem& item);
    /// Moves the item to `index` among its siblings (the last place when index is beyond them),
    /// with everything below it; its handle, data and selection stay.
    void MoveItem(const CColumnTreeItem& item, size_t index);
    /// Deletes everything below the item; the item stays.
    void DeleteChildren(const CColumnTreeItem& item);
    /// Deletes every item, the root included.
    void DeleteAllItems();

    CColumnTreeItem GetItemParent(const CColumnTreeItem& item) const;
    CColumnTreeItem GetFirstChild(const CColumnTreeItem& item) const;
    CColumnTreeItem GetLastChild(const CColumnTreeItem& item) const;
    CColumnTreeItem GetNextSibling(const CColumnTreeItem& item) const;
    CColumnTreeItem GetPrevSibling(const CColumnTreeItem& item) const;
    /// The item after this one in depth-first order, whether shown or not.
    CColumnTreeItem GetNext(const CColumnTreeItem& item) const;
    bool ItemHasChildren(const CColumnTreeItem& item) const;
    /// Number of children, or with recursive of all descendants.
    size_t GetChildrenCount(const CColumnTreeItem& item, bool recursive = true) const;

    // --- Content ---

    void SetItemText(const CColumnTreeItem& item, size_t column, const std::string& text);
    /// Empty for a column the item has no text for.
    const std::string& GetItemText(const CColumnTreeItem& item, size_t column = 0) const;
    /// The tree takes data and deletes what the item held before (unless it is the same object).
    void SetItemData(const CColumnTreeItem& item, CColumnTreeItemData* data);
    CColumnTreeItemData* GetItemData(const CColumnTreeItem& item) const;
    /// Hands the item's data back to the caller, who deletes it; the item is left without data.
    CColumnTreeItemData* DetachItemData(const CColumnTreeItem& item);
    /// -1 for none; any other value marks the row (the window draws its marker image).
    void SetItemImageFlag(const CColumnTreeItem& item, int flag);
    int GetItemImageFlag(const CColumnTreeItem& item) const;
    /// Background as 0xRRGGBB.
    void SetItemBackground(const CColumnTreeItem& item, uint32_t rgb);
    void ClearItemBackground(const CColumnTreeItem& item);
    /// False when the item has no background of its own.
    bool GetItemBackground(const CColumnTreeItem& item, uint32_t& rgb) const;

    // --- Expand state and rows ---

    /// A hidden root is no row; its children are the rows of level 0.
    void SetRootHidden(bool hidden);
    bool IsRootHidden() const { return m_rootHidden; }
    void Expand(const CColumnTreeItem& item);
    /// Hides the item's descendants; those that were selected lose their selection, and the
    /// item takes it (and becomes the current item). True when the selection changed.
    bool Collapse(const CColumnTreeItem& item);
    /// Expands the item and all its descendants that have children.
    void ExpandAll(const CColumnTreeItem& item);
    /// A hidden root always counts as expanded.
    bool IsExpanded(const CColumnTreeItem& item) const;

    size_t GetRowCount() const;
    CColumnTreeItem GetRowItem(size_t row) const;
    /// -1 when the item is not shown (an ancestor is collapsed, or it is the hidden root).
    int GetItemRow(const CColumnTreeItem& item) const;
    /// Indent level of the item as shown: 0 for the first shown level.
    int GetItemLevel(const CColumnTreeItem& item) const;
    /// Tells items apart (0 for no item); no two items of the model ever share a key, so a new
    /// item is not taken for a deleted one that happened to live at the same address.
    uint64_t GetItemKey(const CColumnTreeItem& item) const;

    // --- Selection ---

    void SetMultipleSelection(bool multiple);
    bool HasMultipleSelection() const { return m_multiple; }
    /// Selects (with single selection: alone) or unselects one item; it becomes the current item
    /// and the anchor of range selection. True when the selection changed.
    bool SelectItem(const CColumnTreeItem& item, bool select = true);
    bool UnselectAll();
    /// Every shown row (multiple selection only).
    bool SelectAll();
    bool IsSelected(const CColumnTreeItem& item) const;
    size_t GetSelectedCount() const { return m_selectedCount; }
    /// The selected items in row order (depth-first order).
    std::vector<CColumnTreeItem> GetSelections() const;
    /// The current item when it is selected, else the first selected item, else none.
    CColumnTreeItem GetSelection() const;
    /// The item that keyboard moves start from.
    CColumnTreeItem GetCurrentItem() const;
    void SetCurrentItem(const CColumnTreeItem& item);

    /// A click on a shown item, as list users know it. Plain: the item alone is selected.
    /// Ctrl: the item's selection is toggled. Shift: the rows from the anchor to the item are
    /// selected alone; with Ctrl too they are added. The item becomes current; plain and Ctrl
    /// clicks also make it the anchor. With single selection every click selects the item alone.
    /// True when the selection changed.
    bool ClickItem(const CColumnTreeItem& item, bool ctrlDown, bool shiftDown);
    /// A keyboard move to a shown item: as a click, except that with Ctrl alone (multiple
    /// selection) only the current item moves and the selection stays.
    bool NavigateTo(const CColumnTreeItem& item, bool ctrlDown, bool shiftDown);

private:
    CColumnTreeNode* Resolve(const CColumnTreeItem& item) const;
    CColumnTreeItem HandleOf(CColumnTreeNode* node) const;
    void MarkRowsStale() { m_rowsStale = true; }
    void RebuildRows() const;
    void AddVisibleRows(CColumnTreeNode* node) const;
    bool SetSelectedFlag(CColumnTreeNode* node, bool selected);
    bool UnselectSubtree(CColumnTreeNode* node);
    size_t CountSelected(const CColumnTreeNode* node) const;
    bool SelectRows(int fromRow, int toRow, bool keepOthers);

    std::shared_ptr<CColumnTreeNode> m_root;
    uint64_t m_lastKey = 0;
    bool m_rootHidden = false;
    bool m_multiple = false;
    size_t m_selectedCount = 0;
    CColumnTreeItem m_current;
    CColumnTreeItem m_anchor;

    /// The shown rows, rebuilt on the first question after any change of structure or expand
    /// state. A node's row number is valid while its generation equals m_rowsGeneration.
    mutable std::vector<CColumnTreeNode*> m_rows;
    mutable bool m_rowsStale = true;
    mutable unsigned m_rowsGeneration = 0;
};
