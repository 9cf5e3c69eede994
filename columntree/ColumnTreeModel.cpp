/*
 * Keeps a tree of items for a column tree control, with no window of its own. Each item is a
 * CColumnTreeNode owned through shared_ptr by its parent's children vector, or by m_root for the
 * root. Callers hold only weak handles, which Resolve turns back into nodes. The shown rows are
 * cached in m_rows and rebuilt lazily after MarkRowsStale; each node keeps its row number together
 * with the generation of the rebuild that set it. Selection lives as flags on the nodes, with
 * m_selectedCount kept in step, while m_current and m_anchor steer clicks and keyboard range
 * selection.
 */
#include "columntree/ColumnTreeModel.h"

#include <algorithm>
#include <utility>

/// One item. Parents own their children; handles hold weak references only, so an item dies
/// the moment it leaves its parent.
struct CColumnTreeNode {
    // Resolve compares this with the model asking, so a handle from another model resolves to
    // nothing.
    const CColumnTreeModel* owner = nullptr;
    CColumnTreeNode* parent = nullptr;
    /// Position in the parent's children, kept up to date so that sibling steps are constant time.
    size_t indexInParent = 0;
    int depth = 0;
    std::vector<std::shared_ptr<CColumnTreeNode>> children;
    std::vector<std::string> texts;
    std::unique_ptr<CColumnTreeItemData> data;
    int imageFlag = -1;
    bool hasBackground = false;
    uint32_t background = 0;
    bool expanded = false;
    bool selected = false;
    // row counts only while rowGeneration equals the model's m_rowsGeneration. A node skipped by
    // the latest rebuild keeps an older generation, so GetItemRow answers -1 without any pass that
    // clears stale rows.
    int row = -1;
    unsigned rowGeneration = 0;
    /// Never shared with another item of the model, not even one made after this one died.
    uint64_t key = 0;

    ~CColumnTreeNode() {
        // Children go first, deepest first, and every item's data before the item itself.
        while (!children.empty()) children.pop_back();
        data.reset();
    }
};

namespace {

// GetItemText returns a reference, so a missing text needs an empty string that outlives the call.
const std::string kNoText;

// Rewrites indexInParent for every child from `from` to the end after an erase or insert has
// shifted them. For example, erasing index 1 of four children moves the children at 2 and 3 to 1
// and 2.
void Renumber(CColumnTreeNode* parent, size_t from) {
    for (size_t index = from; index < parent->children.size(); ++index) parent->children[index]->indexInParent = index;
}

}  // namespace

CColumnTreeModel::CColumnTreeModel() = default;

CColumnTreeModel::~CColumnTreeModel() { DeleteAllItems(); }

CColumnTreeNode* CColumnTreeModel::Resolve(const CColumnTreeItem& item) const {
    // The tree keeps every live node alive through its parent, so the raw pointer stays good
    // after the temporary owner below is gone.
    const std::shared_ptr<CColumnTreeNode> node = item.m_node.lock();
    // Null for a default handle, for an expired handle and for an item of another model.
    if (!node || node->owner != this) return nullptr;
    return node.get();
}

uint64_t CColumnTreeModel::GetItemKey(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    return node ? node->key : 0;
}

// Rebuilds a handle from a raw node by finding the shared_ptr that owns it: the root through
// m_root, any other node through its parent's children at indexInParent. That slot must therefore
// always hold the node itself.
CColumnTreeItem CColumnTreeModel::HandleOf(CColumnTreeNode* node) const {
    if (!node) return CColumnTreeItem();
    if (!node->parent) return CColumnTreeItem(m_root);
    return CColumnTreeItem(node->parent->children[node->indexInParent]);
}

// --- Structure ---

CColumnTreeItem CColumnTreeModel::AddRoot(const std::string& text, CColumnTreeItemData* data) {
    // Ownership is taken before the check, so data passed to a failing call is still deleted.
    std::unique_ptr<CColumnTreeItemData> owned(data);
    if (m_root) return CColumnTreeItem();
    m_root = std::make_shared<CColumnTreeNode>();
    m_root->owner = this;
    m_root->texts.push_back(text);
    m_root->data = std::move(owned);
    MarkRowsStale();
    return CColumnTreeItem(m_root);
}

CColumnTreeItem CColumnTreeModel::GetRootItem() const { return m_root ? CColumnTreeItem(m_root) : CColumnTreeItem(); }

CColumnTreeItem CColumnTreeModel::AppendItem(const CColumnTreeItem& parent, const std::string& text,
                                             CColumnTreeItemData* data) {
    std::unique_ptr<CColumnTreeItemData> owned(data);
    CColumnTreeNode* parentNode = Resolve(parent);
    if (!parentNode) return CColumnTreeItem();
    auto node = std::make_shared<CColumnTreeNode>();
    node->owner = this;
    // Keys start at 1 and only grow, so they are never reused for appended items.
    node->key = ++m_lastKey;
    node->parent = parentNode;
    node->indexInParent = parentNode->children.size();
    // GetItemLevel subtracts one from this depth when the root is hidden.
    node->depth = parentNode->depth + 1;
    node->texts.push_back(text);
    node->data = std::move(owned);
    parentNode->children.push_back(node);
    // A new child of a collapsed item changes no row, but which items have children does.
    MarkRowsStale();
    return CColumnTreeItem(node);
}

void CColumnTreeModel::Delete(const CColumnTreeItem& item) {
    CColumnTreeNode* node = Resolve(item);
    if (!node) return;
    if (!node->parent) {
        DeleteAllItems();
        return;
    }
    // Destroying nodes never touches m_selectedCount, so the selected items of the whole subtree
    // are subtracted while they still exist.
    m_selectedCount -= CountSelected(node);
    CColumnTreeNode* parent = node->parent;
    const size_t index = node->indexInParent;
    // Take the node out of the tree before it dies, so that the data destructors find a
    // consistent tree.
    std::shared_ptr<CColumnTreeNode> doomed = std::move(parent->children[index]);
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(index));
    Renumber(parent, index);
    MarkRowsStale();
    doomed.reset();
}

void CColumnTreeModel::MoveItem(const CColumnTreeItem& item, size_t index) {
    CColumnTreeNode* node = Resolve(item);
    // The root has no siblings and cannot be moved.
    if (!node || !node->parent) return;
    CColumnTreeNode* parent = node->parent;
    const size_t from = node->indexInParent;
    // The node is among its parent's children, so size() - 1 is at least 0. For example, with
    // three children, MoveItem(first, 10) gives to = 2: erasing index 0 leaves two, and inserting
    // at 2 appends it last.
    const size_t to = std::min(index, parent->children.size() - 1);
    if (from == to) return;
    std::shared_ptr<CColumnTreeNode> moving = std::move(parent->children[from]);
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(from));
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
    // Every child between from and to has shifted, so renumbering starts at the lower of the two.
    Renumber(parent, std::min(from, to));
    MarkRowsStale();
}

void CColumnTreeModel::DeleteChildren(const CColumnTreeItem& item) {
    CColumnTreeNode* node = Resolve(item);
    if (!node || node->children.empty()) return;
    for (const auto& child : node->children) m_selectedCount -= CountSelected(child.get());
    std::vector<std::shared_ptr<CColumnTreeNode>> doomed;
    // The swap empties the item's children before any of them dies, so data destructors already
    // see it childless. The pops below then destroy the last child first.
    doomed.swap(node->children);
    MarkRowsStale();
    while (!doomed.empty()) doomed.pop_back();
}

void CColumnTreeModel::DeleteAllItems() {
    // m_root is empty before the old tree is destroyed, so anything running during destruction
    // finds no items.
    std::shared_ptr<CColumnTreeNode> doomed = std::move(m_root);
    m_root.reset();
    m_selectedCount = 0;
    MarkRowsStale();
    doomed.reset();
}

CColumnTreeItem CColumnTreeModel::GetItemParent(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    return node ? HandleOf(node->parent) : CColumnTreeItem();
}

CColumnTreeItem CColumnTreeModel::GetFirstChild(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node || node->children.empty()) return CColumnTreeItem();
    return CColumnTreeItem(node->children.front());
}

CColumnTreeItem CColumnTreeModel::GetLastChild(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node || node->children.empty()) return CColumnTreeItem();
    return CColumnTreeItem(node->children.back());
}

CColumnTreeItem CColumnTreeModel::GetNextSibling(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node || !node->parent || node->indexInParent + 1 >= node->parent->children.size()) return CColumnTreeItem();
    return CColumnTreeItem(node->parent->children[node->indexInParent + 1]);
}

CColumnTreeItem CColumnTreeModel::GetPrevSibling(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node || !node->parent || node->indexInParent == 0) return CColumnTreeItem();
    return CColumnTreeItem(node->parent->children[node->indexInParent - 1]);
}

// Pre-order, ignoring expand state: the first child, or else the next sibling of the nearest
// ancestor that has one. With root → A(A1), B, the item after A1 climbs to A and returns B.
CColumnTreeItem CColumnTreeModel::GetNext(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node) return CColumnTreeItem();
    if (!node->children.empty()) return CColumnTreeItem(node->children.front());
    for (; node->parent; node = node->parent) {
        if (node->indexInParent + 1 < node->parent->children.size())
            return CColumnTreeItem(node->parent->children[node->indexInParent + 1]);
    }
    return CColumnTreeItem();
}

bool CColumnTreeModel::ItemHasChildren(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    return node && !node->children.empty();
}

size_t CColumnTreeModel::GetChildrenCount(const CColumnTreeItem& item, bool recursive) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node) return 0;
    size_t count = node->children.size();
    if (recursive) {
        for (const auto& child : node->children) count += GetChildrenCount(CColumnTreeItem(child), true);
    }
    return count;
}

// --- Content ---

void CColumnTreeModel::SetItemText(const CColumnTreeItem& item, size_t column, const std::string& text) {
    CColumnTreeNode* node = Resolve(item);
    if (!node) return;
    if (node->texts.size() <= column) node->texts.resize(column + 1);
    node->texts[column] = text;
}

const std::string& CColumnTreeModel::GetItemText(const CColumnTreeItem& item, size_t column) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node || column >= node->texts.size()) return kNoText;
    return node->texts[column];
}

// The tree has taken the data, so it is deleted when no item can receive it.
void CColumnTreeModel::SetItemData(const CColumnTreeItem& item, CColumnTreeItemData* data) {
    CColumnTreeNode* node = Resolve(item);
    if (!node) {
        delete data;
        return;
    }
    // Resetting to the object already held would delete the data being kept.
    if (node->data.get() == data) return;
    node->data.reset(data);
}

CColumnTreeItemData* CColumnTreeModel::GetItemData(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    return node ? node->data.get() : nullptr;
}

CColumnTreeItemData* CColumnTreeModel::DetachItemData(const CColumnTreeItem& item) {
    CColumnTreeNode* node = Resolve(item);
    return node ? node->data.release() : nullptr;
}

void CColumnTreeModel::SetItemImageFlag(const CColumnTreeItem& item, int flag) {
    if (CColumnTreeNode* node = Resolve(item)) node->imageFlag = flag;
}

int CColumnTreeModel::GetItemImageFlag(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    return node ? node->imageFlag : -1;
}

void CColumnTreeModel::SetItemBackground(const CColumnTreeItem& item, uint32_t rgb) {
    if (CColumnTreeNode* node = Resolve(item)) {
        node->hasBackground = true;
        // Only the low 24 bits are kept; any byte above RGB is dropped.
        node->background = rgb & 0xFFFFFFu;
    }
}

void CColumnTreeModel::ClearItemBackground(const CColumnTreeItem& item) {
    if (CColumnTreeNode* node = Resolve(item)) node->hasBackground = false;
}

bool CColumnTreeModel::GetItemBackground(const CColumnTreeItem& item, uint32_t& rgb) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node || !node->hasBackground) return false;
    rgb = node->background;
    return true;
}

// --- Expand state and rows ---

void CColumnTreeModel::SetRootHidden(bool hidden) {
    if (m_rootHidden == hidden) return;
    m_rootHidden = hidden;
    // A hidden root is no row and may not stay selected; SelectItem refuses to select it too.
    if (hidden && m_root && m_root->selected) SetSelectedFlag(m_root.get(), false);
    MarkRowsStale();
}

void CColumnTreeModel::Expand(const CColumnTreeItem& item) {
    CColumnTreeNode* node = Resolve(item);
    if (!node || node->expanded) return;
    node->expanded = true;
    MarkRowsStale();
}

bool CColumnTreeModel::Collapse(const CColumnTreeItem& item) {
    CColumnTreeNode* node = Resolve(item);
    // A hidden root always reports expanded, so it cannot be collapsed.
    if (!node || !node->expanded || (!node->parent && m_rootHidden)) return false;
    node->expanded = false;
    MarkRowsStale();

    // Nothing that cannot be seen stays selected or current.
    bool lostSelection = false;
    // Only the descendants are unselected; the collapsed item keeps its own state.
    for (const auto& child : node->children) lostSelection |= UnselectSubtree(child.get());
    bool currentHidden = false;
    // Walks up from the current item. Meeting the collapsed node as a parent means the current
    // item lies strictly below it and is now hidden.
    for (const CColumnTreeNode* up = Resolve(m_current); up && up->parent; up = up->parent) {
        if (up->parent == node) {
            currentHidden = true;
            break;
        }
    }
    bool changed = lostSelection;
    if (lostSelection) {
        if (!m_multiple) UnselectAll();
        changed |= SetSelectedFlag(node, true);
    }
    // Both the current item and the range anchor move to the collapsed item, so later keyboard
    // moves and shift-clicks start from a shown row.
    if (lostSelection || currentHidden) m_current = m_anchor = HandleOf(node);
    return changed;
}

void CColumnTreeModel::ExpandAll(const CColumnTreeItem& item) {
    CColumnTreeNode* start = Resolve(item);
    if (!start) return;
    // An explicit stack replaces recursion, so deep trees cannot exhaust the call stack. Only
    // nodes with children are marked expanded.
    std::vector<CColumnTreeNode*> pending{start};
    while (!pending.empty()) {
        CColumnTreeNode* node = pending.back();
        pending.pop_back();
        if (!node->children.empty()) node->expanded = true;
        for (const auto& child : node->children) pending.push_back(child.get());
    }
    MarkRowsStale();
}

bool CColumnTreeModel::IsExpanded(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node) return false;
    return node->expanded || (!node->parent && m_rootHidden);
}

// Pre-order: a node's row is its position in m_rows, stamped with the current generation. Children
// of a collapsed node are never visited, so they keep an older generation.
void CColumnTreeModel::AddVisibleRows(CColumnTreeNode* node) const {
    node->row = static_cast<int>(m_rows.size());
    node->rowGeneration = m_rowsGeneration;
    m_rows.push_back(node);
    if (!node->expanded) return;
    for (const auto& child : node->children) AddVisibleRows(child.get());
}

// Const because m_rows and its generation are a mutable cache. Incrementing the generation
// invalidates every old row number at once, and a hidden root is never stamped, so its row reads
// -1.
void CColumnTreeModel::RebuildRows() const {
    if (!m_rowsStale) return;
    m_rowsStale = false;
    ++m_rowsGeneration;
    m_rows.clear();
    if (!m_root) return;
    if (m_rootHidden) {
        for (const auto& child : m_root->children) AddVisibleRows(child.get());
    } else {
        AddVisibleRows(m_root.get());
    }
}

size_t CColumnTreeModel::GetRowCount() const {
    RebuildRows();
    return m_rows.size();
}

CColumnTreeItem CColumnTreeModel::GetRowItem(size_t row) const {
    RebuildRows();
    return row < m_rows.size() ? HandleOf(m_rows[row]) : CColumnTreeItem();
}

int CColumnTreeModel::GetItemRow(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node) return -1;
    // The rebuild must come before the generation check, or a stale stamp could be read.
    RebuildRows();
    return node->rowGeneration == m_rowsGeneration ? node->row : -1;
}

int CColumnTreeModel::GetItemLevel(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    if (!node) return 0;
    // The clamp keeps a hidden root itself, at depth 0, at level 0.
    return std::max(0, node->depth - (m_rootHidden ? 1 : 0));
}

// --- Selection ---

bool CColumnTreeModel::SetSelectedFlag(CColumnTreeNode* node, bool selected) {
    if (node->selected == selected) return false;
    node->selected = selected;
    if (selected) {
        ++m_selectedCount;
    } else {
        --m_selectedCount;
    }
    return true;
}

bool CColumnTreeModel::UnselectSubtree(CColumnTreeNode* node) {
    bool changed = SetSelectedFlag(node, false);
    for (const auto& child : node->children) changed |= UnselectSubtree(child.get());
    return changed;
}

size_t CColumnTreeModel::CountSelected(const CColumnTreeNode* node) const {
    size_t count = node->selected ? 1 : 0;
    for (const auto& child : node->children) count += CountSelected(child.get());
    return count;
}

void CColumnTreeModel::SetMultipleSelection(bool multiple) {
    if (m_multiple == multiple) return;
    m_multiple = multiple;
    if (!multiple && m_selectedCount > 1) {
        // Keeps what GetSelection answers: the current item if selected, else the first selected
        // in depth-first order.
        const CColumnTreeItem keep = GetSelection();
        UnselectAll();
        if (CColumnTreeNode* node = Resolve(keep)) SetSelectedFlag(node, true);
    }
}

bool CColumnTreeModel::SelectItem(const CColumnTreeItem& item, bool select) {
    CColumnTreeNode* node = Resolve(item);
    if (!node || (select && !node->parent && m_rootHidden)) return false;
    bool changed = false;
    // With single selection, every other item is cleared unless this item is already the only one
    // selected. Re-selecting it therefore reports no change.
    if (select && !m_multiple && !(node->selected && m_selectedCount == 1)) changed |= UnselectAll();
    changed |= SetSelectedFlag(node, select);
    // Current item and anchor follow the item even when it is being unselected.
    m_current = m_anchor = item;
    return changed;
}

bool CColumnTreeModel::UnselectAll() {
    // The walk covers hidden items too. True whenever anything was selected.
    if (m_selectedCount == 0 || !m_root) return false;
    UnselectSubtree(m_root.get());
    return true;
}

bool CColumnTreeModel::SelectAll() {
    if (!m_multiple) return false;
    RebuildRows();
    bool changed = false;
    // Only shown rows are selected; selected hidden items stay as they are.
    for (CColumnTreeNode* node : m_rows) changed |= SetSelectedFlag(node, true);
    return changed;
}

bool CColumnTreeModel::IsSelected(const CColumnTreeItem& item) const {
    const CColumnTreeNode* node = Resolve(item);
    return node && node->selected;
}

std::vector<CColumnTreeItem> CColumnTreeModel::GetSelections() const {
    std::vector<CColumnTreeItem> selections;
    if (m_selectedCount == 0) return selections;
    selections.reserve(m_selectedCount);
    // The walk covers hidden items as well and stops once m_selectedCount items are found. Items
    // from GetNext always resolve.
    for (CColumnTreeItem item = GetRootItem(); item.IsOk() && selections.size() < m_selectedCount;
         item = GetNext(item)) {
        if (Resolve(item)->selected) selections.push_back(item);
    }
    return selections;
}

CColumnTreeItem CColumnTreeModel::GetSelection() const {
    if (IsSelected(m_current)) return m_current;
    if (m_selectedCount == 0) return CColumnTreeItem();
    for (CColumnTreeItem item = GetRootItem(); item.IsOk(); item = GetNext(item)) {
        if (Resolve(item)->selected) return item;
    }
    return CColumnTreeItem();
}

CColumnTreeItem CColumnTreeModel::GetCurrentItem() const { return Resolve(m_current) ? m_current : CColumnTreeItem(); }

void CColumnTreeModel::SetCurrentItem(const CColumnTreeItem& item) {
    if (Resolve(item)) m_current = m_anchor = item;
}

// m_rows is indexed directly, so both rows must be in range of a fresh rebuild. ClickItem gets
// them through GetItemRow, which rebuilds. Example: rows 2..5 with keepOthers false selects those
// four and unselects every other node.
bool CColumnTreeModel::SelectRows(int fromRow, int toRow, bool keepOthers) {
    if (fromRow > toRow) std::swap(fromRow, toRow);
    bool changed = false;
    if (!keepOthers && m_selectedCount > 0) {
        // Hidden items may have been selected by the program: walk the whole tree.
        std::vector<CColumnTreeNode*> pending{m_root.get()};
        while (!pending.empty()) {
            CColumnTreeNode* node = pending.back();
            pending.pop_back();
            const bool inRange = node->rowGeneration == m_rowsGeneration && node->row >= fromRow && node->row <= toRow;
            if (!inRange) changed |= SetSelectedFlag(node, false);
            for (const auto& child : node->children) pending.push_back(child.get());
        }
    }
    for (int row = fromRow; row <= toRow; ++row) changed |= SetSelectedFlag(m_rows[row], true);
    return changed;
}

bool CColumnTreeModel::ClickItem(const CColumnTreeItem& item, bool ctrlDown, bool shiftDown) {
    const int row = GetItemRow(item);
    if (row < 0) return false;
    if (!m_multiple) return SelectItem(item, true);

    if (shiftDown) {
        // Without a shown anchor (deleted or hidden), the clicked item becomes the anchor and the
        // range is that one row.
        int anchorRow = GetItemRow(m_anchor);
        if (anchorRow < 0) {
            anchorRow = row;
            m_anchor = item;
        }
        // The anchor stays, so successive shift-clicks all extend from the same row.
        m_current = item;
        return SelectRows(anchorRow, row, ctrlDown);
    }
    // SelectItem also moves the anchor, so a later shift-click ranges from this item.
    if (ctrlDown) return SelectItem(item, !IsSelected(item));
    const bool changed = SelectRows(row, row, false);
    m_current = m_anchor = item;
    return changed;
}

bool CColumnTreeModel::NavigateTo(const CColumnTreeItem& item, bool ctrlDown, bool shiftDown) {
    if (GetItemRow(item) < 0) return false;
    if (m_multiple && ctrlDown && !shiftDown) {
        m_current = item;
        return false;
    }
    // Ctrl is passed as false, so Ctrl+Shift acts as a plain Shift move and replaces the selection
    // with the range.
    return ClickItem(item, false, shiftDown);
}
