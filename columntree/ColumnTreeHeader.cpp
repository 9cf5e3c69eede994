/*
 * Draws the column titles above a column tree's rows and lets a drag on a separator set a column's
 * width. Painting and separator hit-testing both start at minus the item window's sideways scroll
 * position and add each column's width in turn, so the titles stay lined up with the scrolled
 * rows. Both read the owner's column list, colours and item window directly. A left press within
 * kSeparatorGrip pixels of a column's right edge captures the mouse and stores that column's index
 * in m_resizing. Later moves set its width until the button is released or the capture is lost,
 * and both of these reset m_resizing to -1.
 */
#include "columntree/ColumnTreeHeader.h"

#include "columntree/ColumnTreeCtrl.h"
#include "columntree/ColumnTreeItemWindow.h"
#include "text/WxText.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>

#include <cstdlib>

namespace {

/// How close to a separator the pointer must be to grab it.
constexpr int kSeparatorGrip = 4;

}  // namespace

CColumnTreeHeader::CColumnTreeHeader(CColumnTreeCtrl* owner)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      m_owner(owner) {
    // The paint handler clears or draws over the area itself, so the background is not erased
    // first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CColumnTreeHeader::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CColumnTreeHeader::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CColumnTreeHeader::OnMouse, this);
    Bind(wxEVT_MOTION, &CColumnTreeHeader::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &CColumnTreeHeader::OnMouse, this);
    // A lost capture must end a drag, or m_resizing would stay set and later moves would keep
    // resizing the column with no button held.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CColumnTreeHeader::OnCaptureLost, this);
}

wxSize CColumnTreeHeader::DoGetBestSize() const {
    // A width of -1 leaves the width to the owner's layout. The height is the theme's header
    // button height. The cast is needed because the renderer takes a non-const window.
    return wxSize(-1, wxRendererNative::Get().GetHeaderButtonHeight(const_cast<CColumnTreeHeader*>(this)));
}

// The header has no scrollbar of its own: the item window's unscrolled x for its client origin is
// how far the rows are scrolled, and the header follows it.
int CColumnTreeHeader::ScrollOffset() const { return m_owner->m_itemWindow->CalcUnscrolledPosition(wxPoint(0, 0)).x; }

int CColumnTreeHeader::SeparatorAt(int x) const {
    // Example: widths 100 and 80, scrolled by 30, give edges at 70 and 150, so x = 73 finds column
    // 0. When two edges lie within the grip, the leftmost wins.
    int edge = -ScrollOffset();
    for (size_t index = 0; index < m_owner->m_columns.size(); ++index) {
        edge += m_owner->m_columns[index].width;
        if (std::abs(x - edge) <= kSeparatorGrip) return static_cast<int>(index);
    }
    return -1;
}

void CColumnTreeHeader::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    if (m_owner->m_colours.header.IsOk()) {
        PaintFlat(dc);
        return;
    }
    wxRendererNative& renderer = wxRendererNative::Get();
    const wxSize client = GetClientSize();
    int x = -ScrollOffset();
    for (const CColumnTreeCtrl::Column& column : m_owner->m_columns) {
        wxHeaderButtonParams params;
        params.m_labelText = ToWx(column.title);
        params.m_labelAlignment = column.alignment;
        // The flags are 0, so there is no hover or pressed look and no sort arrow.
        renderer.DrawHeaderButton(this, dc, wxRect(x, 0, column.width, client.y), 0, wxHDR_SORT_ICON_NONE, &params);
        x += column.width;
    }
    // The rest of the width looks like an empty title, as native lists do.
    if (x < client.x) renderer.DrawHeaderButton(this, dc, wxRect(x, 0, client.x - x, client.y));
}

void CColumnTreeHeader::PaintFlat(wxDC& dc) {
    // The theme's header buttons cannot take a skin's colours: titles on a plain strip with a
    // line between columns and along the bottom, as the rows below are drawn.
    const CColumnTreeCtrl::Colours& colours = m_owner->m_colours;
    const wxColour background = colours.header;
    // A background with luminance below 0.5 counts as dark. It gets lighter lines (140) and white
    // default text, while a light one gets darker lines (80) and black text.
    const bool dark = background.GetLuminance() < 0.5;
    const wxColour line = background.ChangeLightness(dark ? 140 : 80);
    const wxColour text = colours.headerText.IsOk() ? colours.headerText : (dark ? *wxWHITE : *wxBLACK);
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(text);
    dc.SetPen(wxPen(line));
    int x = -ScrollOffset();
    for (const CColumnTreeCtrl::Column& column : m_owner->m_columns) {
        const wxRect cell(x, 0, column.width, client.y);
        // The label is inset 6 pixels on each side. In a column narrower than 12 pixels the title
        // is skipped, but its separator is still drawn.
        const wxRect label = cell.Deflate(6, 0);
        if (label.width > 0) {
            wxDCClipper clip(dc, label);
            const wxString shown = wxControl::Ellipsize(ToWx(column.title), dc, wxELLIPSIZE_END, label.width);
            dc.DrawLabel(shown, label, column.alignment | wxALIGN_CENTRE_VERTICAL);
        }
        dc.DrawLine(cell.GetRight(), 3, cell.GetRight(), client.y - 3);
        x += column.width;
    }
    dc.DrawLine(0, client.y - 1, client.x, client.y - 1);
}

void CColumnTreeHeader::OnMouse(wxMouseEvent& event) {
    const int x = event.GetX();
    // The capture sends every mouse event here during a drag. Leaving the window does not end it;
    // only the button release or a lost capture does.
    if (m_resizing >= 0) {
        if (event.Dragging() || event.Moving()) {
            // The new width keeps the pointer's offset from the edge. Example: a column 100 wide
            // pressed at x = 102 gives an origin of 2, and moving to 150 makes it 148 wide.
            m_owner->SetColumnWidth(static_cast<size_t>(m_resizing), x - m_resizeOrigin);
            // Repaints at once so the titles follow the pointer during the drag.
            Update();
        } else if (event.LeftUp()) {
            EndResize();
        }
        return;
    }
    // Leaving the window restores the normal cursor.
    const int separator = event.Leaving() ? -1 : SeparatorAt(x);
    SetCursor(separator >= 0 ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
    if (event.LeftDown() && separator >= 0) {
        m_resizing = separator;
        m_resizeOrigin = x - m_owner->GetColumnWidth(static_cast<size_t>(separator));
        CaptureMouse();
    }
}

void CColumnTreeHeader::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_resizing = -1;
    SetCursor(wxNullCursor);
}

void CColumnTreeHeader::EndResize() {
    m_resizing = -1;
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxNullCursor);
}
