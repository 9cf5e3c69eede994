/*
 * Paints a skinned box: a drag-bar strip across the top, the note background below it, then the
 * title and the comment. The comment is drawn on one line when it fits within 10 px margins and is
 * wrapped otherwise. LoadSkin sets both bitmaps, the header height and the text weight. SetComment
 * stores the texts and repaints. Each mouse event is passed on to the parent with its position
 * moved into the parent's coordinates, on the basis that the box sits against the parent's bottom
 * edge, which GetHeaderRect also takes as given.
 */
#include "profilepanel/CommentCtrl.h"

#include "lang/ZemLanguage.h"
#include "profile/CommentWrap.h"
#include "skin/PictureFile.h"
#include "skin/SkinColour.h"
#include "skin/SkinInfo.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/log.h>

wxCommentCtrl::wxCommentCtrl(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "commentctrl") {
    // With paint-style background and the buffered DC in OnPaint, Draw covers every pixel itself
    // and no erase pass causes flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Text to read beside the grid, which keeps the focus while the selected row's help shows.
    SetCanFocus(false);
    LoadSkin(g_skinMgr.GetSkinPath());
    Bind(wxEVT_PAINT, &wxCommentCtrl::OnPaint, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
          wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
          wxEVT_MOUSEWHEEL}) {
        // Only these mouse events are forwarded; key events stay here.
        Bind(type, &wxCommentCtrl::OnMouse, this);
    }
}

void wxCommentCtrl::LoadSkin(const std::string& folder) {
    // Both bitmaps are reset first so that a skin lacking a file does not keep the previous skin's
    // picture.
    m_dragBar = wxBitmap();
    m_noteBackground = wxBitmap();
    if (!folder.empty()) {
        // A skin without these bitmaps is drawn with plain rectangles; no message for that.
        m_dragBar = LoadSkinBitmap(folder + "/dragbar.bmp", wxBITMAP_TYPE_BMP, GetContentScaleFactor());
        m_noteBackground = LoadSkinBitmap(folder + "/notebg.bmp", wxBITMAP_TYPE_BMP, GetContentScaleFactor());
    }
    // Without a drag bar the height stays as it was: 10 at the start, or the value last given to
    // SetHeaderHeight.
    if (m_dragBar.IsOk()) m_headerHeight = m_dragBar.GetLogicalSize().y;
    m_textWeight = SkinTextWeight(CSkinInfo(folder));
    Refresh();
}

void wxCommentCtrl::SetComment(const std::string& title, const std::string& comment) {
    m_title = title;
    m_comment = comment;
    Refresh();
}

void wxCommentCtrl::RefreshLanguage() { SetComment(std::string(), std::string()); }

void wxCommentCtrl::SetHeaderHeight(int height) {
    // A loaded drag bar decides the height, and `height` is then ignored.
    m_headerHeight = m_dragBar.IsOk() ? m_dragBar.GetLogicalSize().y : height;
    Refresh();
}

wxRect wxCommentCtrl::GetHeaderRect() const {
    const int parentHeight = GetParent() ? GetParent()->GetClientSize().y : 0;
    // The top is the parent's height minus this box's height. Example: parent client height 400,
    // box height 120, so the header runs from y = 280.
    return wxRect(0, parentHeight - GetSize().y, GetSize().x, m_headerHeight);
}

void wxCommentCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void wxCommentCtrl::Draw(wxDC& dc) {
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y, hh = m_headerHeight;
    const wxPen greenPen(wxColour(0, 255, 0));

    if (m_dragBar.IsOk()) {
        wxMemoryDC source(m_dragBar);
        // Logical sizes: a scaled display's copy is cut at the same places as its picture.
        const int barWidth = m_dragBar.GetLogicalSize().x;
        // The tile is cut 20 px in when the bar is wide enough. Width 60 gives x 20, width 30
        // gives 10, and width 15 gives 0.
        const int sliceX = std::min(20, std::max(0, barWidth - 20));
        // Tiles of 20 px are repeated across the full width, and the last one is clipped at the
        // edge.
        for (int k = 0; k < w; k += 20) dc.Blit(k, 0, 20, hh, &source, sliceX, 0);
        // The bar's middle 20 px are drawn again at the centre. With a bar 60 wide they come from
        // x 20 and go to w / 2 - 10.
        dc.Blit(w / 2 - 10, 0, 20, hh, &source, std::max(0, barWidth / 2 - 10), 0);
    } else {
        dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
        dc.SetPen(greenPen);
        dc.DrawRectangle(0, 0, w, hh);
    }

    // The height check matters because the loop below steps by the bitmap height, and a step of 0
    // would never end.
    if (m_noteBackground.IsOk() && m_noteBackground.GetLogicalSize().y > 0) {
        wxMemoryDC source(m_noteBackground);
        const wxSize note = m_noteBackground.GetLogicalSize();
        const int tile = note.y;
        // Each tile is stretched to the full width and keeps its own height. A 30 px tile with hh
        // 10 and h 200 is drawn at y 10, 40 … 190, and the last one is clipped.
        for (int y = hh; y < h; y += tile) dc.StretchBlit(0, y, w, tile, &source, 0, 0, note.x, tile);
    } else {
        dc.SetBrush(wxBrush(wxColour(255, 255, 0)));
        dc.SetPen(greenPen);
        dc.DrawRectangle(0, hh, w, h - hh);
    }

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    // The title goes 5 px below the header and the comment 22 px below it.
    dc.DrawText(ToWx(m_title), 10, hh + 5);

    if (m_comment.empty()) return;
    wxFont commentFont(11, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    commentFont.SetNumericWeight(m_textWeight);
    dc.SetFont(commentFont);
    const wxString comment = ToWx(m_comment);
    const wxSize extent = dc.GetTextExtent(comment);
    // The 20 subtracted is the two 10 px margins; text narrower than that is drawn in one piece.
    if (extent.x < w - 20) {
        dc.DrawText(comment, 10, hh + 22);
        return;
    }
    std::vector<std::string> lines;
    const auto measure = [&dc](const std::string& text) { return dc.GetTextExtent(ToWx(text)).x; };
    // WrapComment breaks the text to w - 20 with the measuring callback and the current language
    // code; when it fails, nothing of the comment is drawn.
    if (!WrapComment(m_comment, w - 20, g_language.GetLangCode(), measure, lines)) return;
    int y = hh + 22;
    for (const auto& line : lines) {
        dc.DrawText(ToWx(line), 10, y);
        // Each line advances by the height of the unwrapped comment plus 2 px.
        y += extent.y + 2;
    }
}

void wxCommentCtrl::OnMouse(wxMouseEvent& event) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    // A copy is sent so that the original event is left as it arrived.
    wxMouseEvent forwarded(event);
    forwarded.SetEventObject(parent);
    forwarded.SetId(parent->GetId());
    forwarded.m_x += GetPosition().x;
    // Example: a click at (5, 3) in a box at x 0 that is 120 high, inside a parent 400 high,
    // reaches the parent at (5, 283), which falls inside GetHeaderRect.
    forwarded.m_y += parent->GetClientSize().y - GetSize().y;
    parent->GetEventHandler()->ProcessEvent(forwarded);
}
