#pragma once

#include "columntree/ColumnTreeModel.h"

#include <wx/scrolwin.h>

class CAccessibleTable;
class CColumnTreeCtrl;

/// The rows of a column tree: paints the rows that meet the area being repainted, scrolls by
/// whole rows, and turns mouse and keyboard use into selection, expanding and the tree's events.
class CColumnTreeItemWindow : public wxScrolledCanvas {
public:
    explicit CColumnTreeItemWindow(CColumnTreeCtrl* owner);

    /// The rows or columns changed: the scroll range is brought up to date when idle (or at
    /// the next scroll), and everything is repainted.
    void RowsChanged();
    /// Brings the scroll range up to date now if it is out of date.
    void UpdateLayout();
    /// True from a change of rows until the next UpdateLayout; the whole window is due for
    /// repainting meanwhile.
    bool IsLayoutStale() const { return m_layoutStale; }
    /// Scrolls as little as needed to show the row entirely.
    void ScrollToRow(int row);
    /// Draws one row: background, expand button, texts, marker image.
    void PaintRow(wxDC& dc, const CColumnTreeItem& item, const wxRect& rowRect);
    /// Where the focus shows while the rows have it, in unscrolled coordinates: the current
    /// row, else the first row, else the whole window; empty without the focus.
    wxRect GetFocusIndicatorRect() const;

    /// Every change of what the rows show repaints them: screen readers hear of it too.
    void SetAccessibleTable(CAccessibleTable* table) { m_accessibleTable = table; }
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    void OnInternalIdle() override;

private:
    /// Width of one level of indentation, which is also the room of an expand button.
    int IndentWidth() const;
    bool HasButtons() const;
    bool IsOnButton(const CColumnTreeItem& item, const wxPoint& point) const;
    void DrawButton(wxDC& dc, const CColumnTreeItem& item, const wxRect& area, bool selected);
    void DrawCellText(wxDC& dc, const wxString& text, int left, int right, int top, int alignment);
    int RowsPerPage() const;
    void DrawFocusIndicator(wxDC& dc);

    void ToggleExpanded(const CColumnTreeItem& item);
    void SelectionChangedByUser(bool changed, const CColumnTreeItem& item, int column, const wxPoint& point);
    void MoveToRow(int row, const wxKeyEvent& event);

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocusChange(wxFocusEvent& event);

    CColumnTreeCtrl* m_owner;
    bool m_layoutStale = true;
    CAccessibleTable* m_accessibleTable = nullptr;
};
