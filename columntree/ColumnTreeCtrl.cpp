/*
 * Implements the column tree control by keeping the rows' data in a model and the columns in a
 * vector, and passing every change on to the header and the item window that draw them. Calls that
 * change which rows exist or are shown end in RowsChanged, which has the item window redo its
 * scroll range and repaint. Calls that change one item's looks end in RefreshItem, which also
 * tells the accessible table. The constructor builds its parts in a fixed order, because each part
 * reads the one made before it. All geometry comes from column widths summed from the left and one
 * row height shared by every row.
 */
#include "columntree/ColumnTreeCtrl.h"

#include "columntree/AccessibleTable.h"
#include "columntree/ColumnTreeHeader.h"
#include "columntree/ColumnTreeItemWindow.h"
#include "columntree/ColumnTreeTableSource.h"

#include <wx/imaglist.h>
#include <wx/settings.h>

#include <algorithm>

wxDEFINE_EVENT(wxEVT_COLUMNTREE_SEL_CHANGED, CColumnTreeEvent);
wxDEFINE_EVENT(wxEVT_COLUMNTREE_ITEM_ACTIVATED, CColumnTreeEvent);
wxDEFINE_EVENT(wxEVT_COLUMNTREE_ITEM_MENU, CColumnTreeEvent);

CColumnTreeCtrl::CColumnTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style, const wxValidator& validator, const wxString& name) {
    Create(parent, id, position, size, style, validator, name);
    // The style bits go to the model after Create, so the model knows whether the root row is
    // hidden and whether several rows may be selected.
    m_model.SetRootHidden((style & wxTR_HIDE_ROOT) != 0);
    m_model.SetMultipleSelection((style & wxTR_MULTIPLE) != 0);

    m_header = new CColumnTreeHeader(this);
    m_itemWindow = new CColumnTreeItemWindow(this);
    // The source reads this control and the table reads the source, so they are made in this
    // order; only then can the item window be pointed at the table.
    m_accessibleSource = std::make_unique<CColumnTreeTableSource>(*this);
    m_accessibleTable = std::make_unique<CAccessibleTable>(m_itemWindow, *m_accessibleSource);
    m_itemWindow->SetAccessibleTable(m_accessibleTable.get());
    // Placed at once: a scrolled window left at its tiny default size cannot fit its scroll bars.
    PlaceChildren();
    // The row height depends on the item window's font, so it can be worked out only once that
    // window exists.
    UpdateRowHeight();
    // Bound rather than put in an event table, so that it runs before the size handlers of
    // derived windows, which find the item window already in place.
    Bind(wxEVT_SIZE, &CColumnTreeCtrl::OnSize, this);
}

CColumnTreeCtrl::~CColumnTreeCtrl() {
    // The item window outlives this part of the control: it must no longer report to the table.
    m_itemWindow->SetAccessibleTable(nullptr);
    // The rows' data is deleted while the windows still exist, as it would be row by row.
    m_model.DeleteAllItems();
}

// --- Columns ---

size_t CColumnTreeCtrl::AddColumn(const std::string& title, int width, wxAlignment alignment, bool editable) {
    Column column;
    column.title = title;
    // Narrow widths are raised: AddColumn("Name", 4) stores 10, MIN_COLUMN_WIDTH. Out-of-range
    // indices in the setters below are ignored, and the getters return an empty or zero value for
    // them.
    column.width = std::max(width, MIN_COLUMN_WIDTH);
    column.alignment = alignment;
    column.editable = editable;
    m_columns.push_back(column);
    ColumnsChanged();
    // The new column is the last one, so its index is the size minus one.
    return m_columns.size() - 1;
}

void CColumnTreeCtrl::SetColumnText(size_t column, const std::string& title) {
    if (column >= m_columns.size()) return;
    m_columns[column].title = title;
    // Only the header shows titles, so only the header is repainted; the rows keep their layout.
    m_header->Refresh();
}

std::string CColumnTreeCtrl::GetColumnText(size_t column) const {
    return column < m_columns.size() ? m_columns[column].title : std::string();
}

void CColumnTreeCtrl::SetColumnWidth(size_t column, int width) {
    if (column >= m_columns.size()) return;
    m_columns[column].width = std::max(width, MIN_COLUMN_WIDTH);
    ColumnsChanged();
}

int CColumnTreeCtrl::GetColumnWidth(size_t column) const {
    return column < m_columns.size() ? m_columns[column].width : 0;
}

void CColumnTreeCtrl::SetColumnAlignment(size_t column, wxAlignment alignment) {
    if (column >= m_columns.size()) return;
    m_columns[column].alignment = alignment;
    ColumnsChanged();
}

wxAlignment CColumnTreeCtrl::GetColumnAlignment(size_t column) const {
    return column < m_columns.size() ? m_columns[column].alignment : wxALIGN_LEFT;
}

void CColumnTreeCtrl::SetColumnEditable(size_t column, bool editable) {
    // The editable flag is only read by owners, so nothing is repainted.
    if (column < m_columns.size()) m_columns[column].editable = editable;
}

bool CColumnTreeCtrl::IsColumnEditable(size_t column) const {
    return column < m_columns.size() && m_columns[column].editable;
}

int CColumnTreeCtrl::GetColumnsWidth() const {
    int width = 0;
    for (const Column& column : m_columns) width += column.width;
    return width;
}

// Sums the widths of the columns to the left; an index past the end gives the total width.
// Example: widths 100, 50 and 80 give x 150 for column 2.
int CColumnTreeCtrl::GetColumnX(size_t column) const {
    int x = 0;
    for (size_t index = 0; index < column && index < m_columns.size(); ++index) x += m_columns[index].width;
    return x;
}

// Widths and alignment affect the header and every row, so both are redrawn and the scroll range
// is redone.
void CColumnTreeCtrl::ColumnsChanged() {
    m_header->Refresh();
    RowsChanged();
}

// --- Items ---

CColumnTreeItem CColumnTreeCtrl::AddRoot(const std::string& text, CColumnTreeItemData* data) {
    // The model changes first, then RowsChanged, so the scroll range follows the new count of
    // shown rows.
    const CColumnTreeItem root = m_model.AddRoot(text, data);
    RowsChanged();
    return root;
}

CColumnTreeItem CColumnTreeCtrl::AppendItem(const CColumnTreeItem& parent, const std::string& text,
                                            CColumnTreeItemData* data) {
    const CColumnTreeItem item = m_model.AppendItem(parent, text, data);
    RowsChanged();
    return item;
}

void CColumnTreeCtrl::Delete(const CColumnTreeItem& item) {
    m_model.Delete(item);
    RowsChanged();
}

void CColumnTreeCtrl::MoveItem(const CColumnTreeItem& item, size_t index) {
    m_model.MoveItem(item, index);
    RowsChanged();
}

void CColumnTreeCtrl::DeleteChildren(const CColumnTreeItem& item) {
    m_model.DeleteChildren(item);
    RowsChanged();
}

void CColumnTreeCtrl::DeleteAllItems() {
    m_model.DeleteAllItems();
    RowsChanged();
}

void CColumnTreeCtrl::SetItemText(const CColumnTreeItem& item, size_t column, const std::string& text) {
    m_model.SetItemText(item, column, text);
    RefreshItem(item);
}

void CColumnTreeCtrl::SetItemImageFlag(const CColumnTreeItem& item, int flag) {
    m_model.SetItemImageFlag(item, flag);
    RefreshItem(item);
}

void CColumnTreeCtrl::SetItemBackgroundColour(const CColumnTreeItem& item, const wxColour& colour) {
    // A valid colour is packed as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000. Alpha is
    // dropped, and GetItemBackgroundColour unpacks the same layout.
    if (colour.IsOk()) {
        m_model.SetItemBackground(item,
                                  (uint32_t(colour.Red()) << 16) | (uint32_t(colour.Green()) << 8) | colour.Blue());
    } else {
        m_model.ClearItemBackground(item);
    }
    RefreshItem(item);
}

void CColumnTreeCtrl::SetColours(const Colours& colours) {
    m_colours = colours;
    // The item window's background follows GetRowsBackground: the set colour, or the theme's list
    // colour when that colour is invalid.
    m_itemWindow->SetBackgroundColour(GetRowsBackground());
    m_itemWindow->Refresh();
    m_header->Refresh();
}

wxColour CColumnTreeCtrl::GetRowsBackground() const {
    return m_colours.background.IsOk() ? m_colours.background : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
}

wxColour CColumnTreeCtrl::GetItemBackgroundColour(const CColumnTreeItem& item) const {
    uint32_t rgb = 0;
    // When the model reports no colour of the item's own, the result is an invalid wxColour.
    if (!m_model.GetItemBackground(item, rgb)) return wxColour();
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// --- Expanding and selection ---

void CColumnTreeCtrl::Expand(const CColumnTreeItem& item) {
    m_model.Expand(item);
    RowsChanged();
}

void CColumnTreeCtrl::Collapse(const CColumnTreeItem& item) {
    m_model.Collapse(item);
    RowsChanged();
}

void CColumnTreeCtrl::ExpandAll() {
    m_model.ExpandAll(m_model.GetRootItem());
    RowsChanged();
}

void CColumnTreeCtrl::SelectItem(const CColumnTreeItem& item, bool select) {
    // The model reports whether anything changed, so a selection that is already in place causes
    // no repaint.
    if (m_model.SelectItem(item, select)) m_itemWindow->Refresh();
}

void CColumnTreeCtrl::UnselectAll() {
    if (m_model.UnselectAll()) m_itemWindow->Refresh();
}

// --- Rows and geometry ---

bool CColumnTreeCtrl::GetCellRect(const CColumnTreeItem& item, size_t column, wxRect& rect) const {
    const int row = m_model.GetItemRow(item);
    if (row < 0 || column >= m_columns.size()) return false;
    // The logical position is the column's x and the row times the row height, shifted by the
    // scroll offset. Example: row 3 with height 20, scrolled down 40 pixels, gives y 20.
    const wxPoint topLeft = m_itemWindow->CalcScrolledPosition(wxPoint(GetColumnX(column), row * m_rowHeight));
    rect = wxRect(topLeft, wxSize(m_columns[column].width, m_rowHeight));
    return true;
}

CColumnTreeItem CColumnTreeCtrl::HitTest(const wxPoint& point, int* column) const {
    // Works in unscrolled coordinates, so rows are found by their place in the whole list.
    const wxPoint logical = m_itemWindow->CalcUnscrolledPosition(point);
    if (column) {
        *column = -1;
        int x = 0;
        for (size_t index = 0; index < m_columns.size(); ++index) {
            // The column ranges are half-open, so a point on a boundary belongs to the column on
            // its right.
            if (logical.x >= x && logical.x < x + m_columns[index].width) *column = static_cast<int>(index);
            x += m_columns[index].width;
        }
    }
    // Integer division rounds toward zero, so -5 / 20 would give row 0; points above the first row
    // are rejected before that.
    if (logical.y < 0) return CColumnTreeItem();
    // Example: y 65 with row height 20 gives row 3.
    return m_model.GetRowItem(static_cast<size_t>(logical.y / m_rowHeight));
}

void CColumnTreeCtrl::EnsureVisible(const CColumnTreeItem& item) {
    if (!item.IsOk()) return;
    bool expanded = false;
    // Ancestors are expanded through the model directly, so the rows are rebuilt once afterwards
    // rather than once for each ancestor.
    for (CColumnTreeItem up = m_model.GetItemParent(item); up.IsOk(); up = m_model.GetItemParent(up)) {
        if (!m_model.IsExpanded(up)) {
            m_model.Expand(up);
            expanded = true;
        }
    }
    if (expanded) RowsChanged();
    // The row is read only after RowsChanged, because expanding ancestors moves rows.
    m_itemWindow->ScrollToRow(m_model.GetItemRow(item));
}

wxWindow* CColumnTreeCtrl::GetItemWindow() const { return m_itemWindow; }

wxWindow* CColumnTreeCtrl::GetHeaderWindow() const { return m_header; }

void CColumnTreeCtrl::RowsChanged() { m_itemWindow->RowsChanged(); }

void CColumnTreeCtrl::RefreshItem(const CColumnTreeItem& item) {
    // Screen readers are told of the change even when the repaint below is skipped.
    m_accessibleTable->Changed();
    // While rows are being added the whole window is due for repainting anyway; asking for the
    // row now would rebuild the rows after every single addition.
    if (m_itemWindow->IsLayoutStale()) return;
    const int row = m_model.GetItemRow(item);
    // An item that is not shown (row -1) needs no repaint. A shown one repaints a band one row
    // high and as wide as the client area, at its scrolled position.
    if (row < 0) return;
    const wxPoint top = m_itemWindow->CalcScrolledPosition(wxPoint(0, row * m_rowHeight));
    m_itemWindow->RefreshRect(wxRect(0, top.y, m_itemWindow->GetClientSize().x, m_rowHeight));
}

// --- Look ---

void CColumnTreeCtrl::SetImageList(wxImageList* images) {
    // Set drops any list owned before, then points at the caller's list without owning it.
    m_ownedImages.reset();
    m_images = images;
    UpdateRowHeight();
}

void CColumnTreeCtrl::AssignImageList(wxImageList* images) {
    // Assign owns the list, so it is deleted with the control or when another list replaces it.
    m_ownedImages.reset(images);
    m_images = images;
    UpdateRowHeight();
}

void CColumnTreeCtrl::SetButtonsImageList(wxImageList* images) {
    m_ownedButtonImages.reset();
    m_buttonImages = images;
    UpdateRowHeight();
}

void CColumnTreeCtrl::AssignButtonsImageList(wxImageList* images) {
    m_ownedButtonImages.reset(images);
    m_buttonImages = images;
    UpdateRowHeight();
}

void CColumnTreeCtrl::SetMacDrawingStyle(bool on) {
    m_macDrawingStyle = on;
    m_itemWindow->Refresh();
}

bool CColumnTreeCtrl::SetFont(const wxFont& font) {
    if (!wxControl::SetFont(font)) return false;
    // m_itemWindow is still null if the font is set before the constructor has made the children.
    if (m_itemWindow) {
        m_itemWindow->SetFont(font);
        UpdateRowHeight();
    }
    return true;
}

// Focus is passed on to the item window that shows the rows.
void CColumnTreeCtrl::SetFocus() { m_itemWindow->SetFocus(); }

void CColumnTreeCtrl::LabelEditor(wxWindow* editor, const CColumnTreeItem& item) {
    // The editor is labelled with the item's first-column text, at the item's current row and
    // column 0.
    m_accessibleTable->LabelWindow(editor, GetItemText(item, 0), m_model.GetItemRow(item), 0);
}

void CColumnTreeCtrl::UpdateRowHeight() {
    // The text height plus 8, raised to the marker image's height plus 2 and the first button
    // image's height plus 4. Example: a char height of 14 gives 22, and a 24-pixel marker raises
    // it to 26.
    int height = m_itemWindow->GetCharHeight() + 8;
    int imageWidth = 0;
    int imageHeight = 0;
    // The marker image counts only if the list holds image MARKER_IMAGE, and the button images
    // count only if there are all four.
    if (m_images && m_images->GetImageCount() > MARKER_IMAGE &&
        m_images->GetSize(MARKER_IMAGE, imageWidth, imageHeight))
        height = std::max(height, imageHeight + 2);
    if (m_buttonImages && m_buttonImages->GetImageCount() >= 4 && m_buttonImages->GetSize(0, imageWidth, imageHeight))
        height = std::max(height, imageHeight + 4);
    m_rowHeight = height;
    RowsChanged();
}

wxSize CColumnTreeCtrl::DoGetBestClientSize() const {
    // The columns' total width, at least 100, by the header's height plus eight rows.
    return wxSize(std::max(GetColumnsWidth(), 100), m_header->GetBestSize().y + 8 * m_rowHeight);
}

void CColumnTreeCtrl::OnSize(wxSizeEvent& event) {
    PlaceChildren();
    // Skipped so that other size handlers also run after the children are placed.
    event.Skip();
}

void CColumnTreeCtrl::PlaceChildren() {
    const wxSize client = GetClientSize();
    const int headerHeight = m_header->GetBestSize().y;
    m_header->SetSize(0, 0, client.x, headerHeight);
    // The item window gets the space left below the header, and its height is never negative.
    m_itemWindow->SetSize(0, headerHeight, client.x, std::max(0, client.y - headerHeight));
}

// --- Drawing and events ---

void CColumnTreeCtrl::DrawRow(wxDC& dc, const CColumnTreeItem& item, const wxRect& rowRect) {
    // By default the item window paints the row; derived controls may override this.
    m_itemWindow->PaintRow(dc, item, rowRect);
}

void CColumnTreeCtrl::SendEvent(wxEventType type, const CColumnTreeItem& item, int column, const wxPoint& point) {
    CColumnTreeEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetItem(item);
    event.SetColumn(column);
    event.SetPoint(point);
    // The event is processed at once through the control's own handler chain, with this control as
    // its object.
    GetEventHandler()->ProcessEvent(event);
}
