#pragma once

#include "columntree/ColumnTreeEvent.h"
#include "columntree/ColumnTreeModel.h"

#include <wx/containr.h>
#include <wx/control.h>
#include <wx/treebase.h>

#include <memory>
#include <string>
#include <vector>

class wxImageList;
class CAccessibleTable;
class CColumnTreeHeader;
class CColumnTreeTableSource;
class CColumnTreeItemWindow;

/// A tree whose rows have several columns, drawn by itself: a header with the column titles
/// (resized by dragging the separators) above an item window that shows the rows.
///
/// Style bits (the toolkit's tree styles): wxTR_HAS_BUTTONS shows expand buttons,
/// wxTR_MULTIPLE allows several selected rows, wxTR_HIDE_ROOT hides the
/// root, wxTR_ROW_LINES draws a line under every row. No connecting lines are ever drawn and
/// selected rows are always highlighted across their full width; other tree bits are ignored.
/// Labels are never edited by the tree itself: owners place their own editors on the item
/// window over GetCellRect(), and a column's editable flag is for them to read.
///
/// Text is UTF-8 std::string throughout. Items are CColumnTreeItem handles (see there: a
/// handle of a deleted item is no longer IsOk()). Calls of the program send no events.
class CColumnTreeCtrl : public wxNavigationEnabled<wxControl> {
public:
    /// The image of the row image list that marks a row whose image flag is set.
    static constexpr int MARKER_IMAGE = 4;

    CColumnTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTR_HAS_BUTTONS | wxTR_NO_LINES,
                    const wxValidator& validator = wxDefaultValidator, const wxString& name = "columntree");
    ~CColumnTreeCtrl() override;

    // --- Columns ---

    /// Appends a column; returns its index.
    size_t AddColumn(const std::string& title, int width, wxAlignment alignment = wxALIGN_LEFT, bool editable = false);
    size_t GetColumnCount() const { return m_columns.size(); }
    void SetColumnText(size_t column, const std::string& title);
    std::string GetColumnText(size_t column) const;
    /// Widths below MIN_COLUMN_WIDTH are raised to it.
    void SetColumnWidth(size_t column, int width);
    int GetColumnWidth(size_t column) const;
    void SetColumnAlignment(size_t column, wxAlignment alignment);
    wxAlignment GetColumnAlignment(size_t column) const;
    void SetColumnEditable(size_t column, bool editable);
    bool IsColumnEditable(size_t column) const;
    static constexpr int MIN_COLUMN_WIDTH = 10;

    // --- Items (see CColumnTreeModel for each) ---

    CColumnTreeItem AddRoot(const std::string& text, CColumnTreeItemData* data = nullptr);
    CColumnTreeItem GetRootItem() const { return m_model.GetRootItem(); }
    CColumnTreeItem AppendItem(const CColumnTreeItem& parent, const std::string& text,
                               CColumnTreeItemData* data = nullptr);
    void Delete(const CColumnTreeItem& item);
    void MoveItem(const CColumnTreeItem& item, size_t index);
    void DeleteChildren(const CColumnTreeItem& item);
    void DeleteAllItems();

    CColumnTreeItem GetItemParent(const CColumnTreeItem& item) const { return m_model.GetItemParent(item); }
    CColumnTreeItem GetFirstChild(const CColumnTreeItem& item) const { return m_model.GetFirstChild(item); }
    CColumnTreeItem GetLastChild(const CColumnTreeItem& item) const { return m_model.GetLastChild(item); }
    CColumnTreeItem GetNextSibling(const CColumnTreeItem& item) const { return m_model.GetNextSibling(item); }
    CColumnTreeItem GetPrevSibling(const CColumnTreeItem& item) const { return m_model.GetPrevSibling(item); }
    CColumnTreeItem GetNext(const CColumnTreeItem& item) const { return m_model.GetNext(item); }
    bool ItemHasChildren(const CColumnTreeItem& item) const { return m_model.ItemHasChildren(item); }
    size_t GetChildrenCount(const CColumnTreeItem& item, bool recursive = true) const {
        return m_model.GetChildrenCount(item, recursive);
    }

    void SetItemText(const CColumnTreeItem& item, size_t column, const std::string& text);
    const std::string& GetItemText(const CColumnTreeItem& item, size_t column = 0) const {
        return m_model.GetItemText(item, column);
    }
    void SetItemData(const CColumnTreeItem& item, CColumnTreeItemData* data) { m_model.SetItemData(item, data); }
    CColumnTreeItemData* GetItemData(const CColumnTreeItem& item) const { return m_model.GetItemData(item); }
    CColumnTreeItemData* DetachItemData(const CColumnTreeItem& item) { return m_model.DetachItemData(item); }
    /// -1 for none; any other value shows image MARKER_IMAGE of the image list at the row's left
    /// edge, vertically centred, over the row's text.
    void SetItemImageFlag(const CColumnTreeItem& item, int flag);
    int GetItemImageFlag(const CColumnTreeItem& item) const { return m_model.GetItemImageFlag(item); }
    /// An invalid colour removes the item's own background.
    void SetItemBackgroundColour(const CColumnTreeItem& item, const wxColour& colour);
    /// Invalid when the item has no background of its own.
    wxColour GetItemBackgroundColour(const CColumnTreeItem& item) const;

    // --- Expanding ---

    void Expand(const CColumnTreeItem& item);
    void Collapse(const CColumnTreeItem& item);
    void ExpandAll();
    bool IsExpanded(const CColumnTreeItem& item) const { return m_model.IsExpanded(item); }

    // --- Selection ---

    void SelectItem(const CColumnTreeItem& item, bool select = true);
    void UnselectAll();
    bool IsSelected(const CColumnTreeItem& item) const { return m_model.IsSelected(item); }
    size_t GetSelectedCount() const { return m_model.GetSelectedCount(); }
    /// In row order.
    std::vector<CColumnTreeItem> GetSelections() const { return m_model.GetSelections(); }
    CColumnTreeItem GetSelection() const { return m_model.GetSelection(); }
    CColumnTreeItem GetCurrentItem() const { return m_model.GetCurrentItem(); }
    uint64_t GetItemKey(const CColumnTreeItem& item) const { return m_model.GetItemKey(item); }

    // --- Rows and geometry ---

    size_t GetRowCount() const { return m_model.GetRowCount(); }
    CColumnTreeItem GetRowItem(size_t row) const { return m_model.GetRowItem(row); }
    /// -1 for an item that is not shown.
    int GetItemRow(const CColumnTreeItem& item) const { return m_model.GetItemRow(item); }
    int GetRowHeight() const { return m_rowHeight; }
    /// The cell of a shown item in the item window's coordinates (so scrolled away cells lie
    /// outside its client area). False for a hidden item or a column that does not exist.
    bool GetCellRect(const CColumnTreeItem& item, size_t column, wxRect& rect) const;
    /// The item under a point of the item window, and the column (-1 outside every column).
    CColumnTreeItem HitTest(const wxPoint& point, int* column = nullptr) const;
    /// Expands the item's ancestors and scrolls its row into view.
    void EnsureVisible(const CColumnTreeItem& item);

    /// The window that shows the rows: editors are placed on it, drop targets set on it.
    wxWindow* GetItemWindow() const;
    wxWindow* GetHeaderWindow() const;

    // --- Look ---

    /// Row images; only MARKER_IMAGE is drawn (see SetItemImageFlag). Set does not take the
    /// list, Assign does.
    void SetImageList(wxImageList* images);
    void AssignImageList(wxImageList* images);
    wxImageList* GetImageList() const { return m_images; }
    /// Expand buttons from four images: collapsed, collapsed and selected, expanded, expanded
    /// and selected. Without such a list the theme's expanders are drawn.
    void SetButtonsImageList(wxImageList* images);
    void AssignButtonsImageList(wxImageList* images);
    wxImageList* GetButtonsImageList() const { return m_buttonImages; }
    /// On: a row's background is painted only while it is selected, from its left edge to 10
    /// pixels short of its right edge. Off: every row's background is painted (its own colour,
    /// or the selection).
    void SetMacDrawingStyle(bool on);
    bool IsMacDrawingStyle() const { return m_macDrawingStyle; }
    /// Colours of the rows and the header. An invalid colour leaves that part in the theme's
    /// own look, so a default-constructed set is the native list.
    struct Colours {
        wxColour background, text, selection, selectionText, header, headerText;
    };
    void SetColours(const Colours& colours);
    const Colours& GetColours() const { return m_colours; }
    /// The rows' background as painted (the set colour, else the theme's).
    wxColour GetRowsBackground() const;
    /// The rows' font; the header keeps the system's.
    bool SetFont(const wxFont& font) override;
    void SetFocus() override;

    // --- Screen readers ---

    /// What screen readers call the table of rows (empty: the first column's title).
    void SetAccessibleName(const std::string& name) { m_accessibleName = name; }
    const std::string& GetAccessibleName() const { return m_accessibleName; }
    /// Names an editor placed over a cell of the item's row after the row's first column, and
    /// ties it to that cell as its label, so that a reader says which value is being edited.
    void LabelEditor(wxWindow* editor, const CColumnTreeItem& item);
    /// The table screen readers read the rows as (made on the first question of a reader).
    CAccessibleTable& GetAccessibleTable() const { return *m_accessibleTable; }

protected:
    /// Draws one row into the item window's paint context (logical coordinates). Only rows
    /// that meet the area being repainted are drawn.
    virtual void DrawRow(wxDC& dc, const CColumnTreeItem& item, const wxRect& rowRect);
    wxSize DoGetBestClientSize() const override;

private:
    friend class CColumnTreeHeader;
    friend class CColumnTreeItemWindow;
    friend class CColumnTreeTableSource;

    struct Column {
        std::string title;
        int width = 0;
        wxAlignment alignment = wxALIGN_LEFT;
        bool editable = false;
    };

    void OnSize(wxSizeEvent& event);
    /// The header across the top, the item window below it.
    void PlaceChildren();
    void UpdateRowHeight();
    /// After a change of rows: new scroll range and a repaint.
    void RowsChanged();
    /// After a change of one item's looks.
    void RefreshItem(const CColumnTreeItem& item);
    void ColumnsChanged();
    int GetColumnsWidth() const;
    int GetColumnX(size_t column) const;
    void SendEvent(wxEventType type, const CColumnTreeItem& item, int column, const wxPoint& point);

    CColumnTreeModel m_model;
    std::vector<Column> m_columns;
    CColumnTreeHeader* m_header = nullptr;
    CColumnTreeItemWindow* m_itemWindow = nullptr;
    wxImageList* m_images = nullptr;
    wxImageList* m_buttonImages = nullptr;
    std::unique_ptr<wxImageList> m_ownedImages;
    std::unique_ptr<wxImageList> m_ownedButtonImages;
    bool m_macDrawingStyle = false;
    int m_rowHeight = 20;
    Colours m_colours;
    std::string m_accessibleName;
    /// The table goes before its source.
    std::unique_ptr<CColumnTreeTableSource> m_accessibleSource;
    std::unique_ptr<CAccessibleTable> m_accessibleTable;
};
