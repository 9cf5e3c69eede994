#include "ui/StatusBarWnd.h"

#include "lang/LangText.h"
#include "skin/Accessible.h"
#include "skin/SkinMgr.h"
#include "ui/DisplayText.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>

#include <algorithm>

namespace {

void Copy(wxDC& target, int x, int y, wxDC& source, int sourceX, int sourceY, int width, int height) {
    if (width <= 0 || height <= 0) return;
    target.Blit(x, y, width, height, &source, sourceX, sourceY, wxCOPY, true);
}

/// The bar's frame: the corners of the bitmap at the corners of the bar, its edges repeated
/// along the sides up to the far corners, and its centre tiled inside from (border, border).
/// Edge and centre pieces are exactly the bitmap's edge and centre, so a bar as high as its
/// bitmap shows the bitmap's rows unchanged, and a wider bar repeats the middle seamlessly.
void PaintFramedStrip(wxDC& dc, const wxBitmap& bitmap, int c, const wxSize& client) {
    // Logical sizes: a scaled display's copy is cut at the same places as its picture.
    const int bw = static_cast<int>(bitmap.GetLogicalWidth());
    const int bh = static_cast<int>(bitmap.GetLogicalHeight());
    if (bw < 2 * c || bh < 2 * c) return;
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    const int right = client.x - c;
    const int bottom = client.y - c;
    const int pieceWidth = bw - 2 * c;
    const int pieceHeight = bh - 2 * c;

    Copy(dc, 0, 0, source, 0, 0, c, c);
    Copy(dc, right, 0, source, bw - c, 0, c, c);
    Copy(dc, 0, bottom, source, 0, bh - c, c, c);
    Copy(dc, right, bottom, source, bw - c, bh - c, c, c);
    if (pieceWidth > 0) {
        for (int x = c; x < right; x += pieceWidth) {
            const int width = std::min(pieceWidth, right - x);
            Copy(dc, x, 0, source, c, 0, width, c);
            Copy(dc, x, bottom, source, c, bh - c, width, c);
        }
    }
    if (pieceHeight > 0) {
        for (int y = c; y < bottom; y += pieceHeight) {
            const int height = std::min(pieceHeight, bottom - y);
            Copy(dc, 0, y, source, 0, c, c, height);
            Copy(dc, right, y, source, bw - c, c, c, height);
        }
    }
    if (pieceWidth > 0 && pieceHeight > 0) {
        for (int y = c; y < bottom; y += pieceHeight)
            for (int x = c; x < right; x += pieceWidth)
                Copy(dc, x, y, source, c, c, std::min(pieceWidth, right - x), std::min(pieceHeight, bottom - y));
    }
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CStatusBarWnd, CSkinPanel)
    // The frame's right end moves with the width, so every resize repaints the whole bar.
    EVT_SIZE(CStatusBarWnd::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

CStatusBarWnd::CStatusBarWnd(wxWindow* parent) : CSkinPanel(parent, wxID_ANY) {
    // Only a line of text: neither Tab nor a click stops here.
    m_container.DisableSelfFocus();
    CreateChildren();
    PlaceChildren();
    NameForReaders(this, LangString(kText_ColumnStatus));
    g_skinMgr.AddItem(this);
}

void CStatusBarWnd::PlaceChildren() { Refresh(); }

bool CStatusBarWnd::LoadSkin(const std::string& skinFolder) { return CSkinPanel::LoadSkin(skinFolder); }

void CStatusBarWnd::RefreshLanguage() {
    NameForReaders(this, LangString(kText_ColumnStatus));
    Refresh();
}

void CStatusBarWnd::DrawBackGround(wxDC* dc) {
    const wxBitmap* background = GetBackground();
    if (!dc || !background || !background->IsOk()) return;
    if (m_skinInfo.GetInt("BgMode", GetIniSection()) != 0) return;
    const wxSize client = GetClientSize();
    PaintFramedStrip(*dc, *background, m_cornerSize, client);
    dc->SetFont(GetFont());
    dc->SetTextForeground(GetTextColour());
    int textEnd = client.x;
    if (!m_rightText.empty()) {
        const wxString right = ToDisplayText(m_rightText);
        const int rightX = std::max(m_textPosition.x, client.x - dc->GetTextExtent(right).x - m_textPosition.x);
        dc->DrawText(right, rightX, m_textPosition.y);
        textEnd = rightX - m_textPosition.x;
    }
    if (m_text.empty()) return;
    wxDCClipper clip(*dc, wxRect(0, 0, std::max(0, textEnd), client.y));
    dc->DrawText(ToDisplayText(m_text), m_textPosition);
}

int CStatusBarWnd::GetLeastHeight() const { return GetCharHeight() + 2 * m_textPosition.y; }

void CStatusBarWnd::SetRightText(const std::string& text) {
    if (text == m_rightText) return;
    m_rightText = text;
    Refresh();
}

void CStatusBarWnd::WriteText(std::string text) {
    ++m_attachment;
    m_text = std::move(text);
    Refresh();
    Update();
}

void CStatusBarWnd::PostStatusText(const std::string& text) {
    const unsigned attachment = m_attachment.load();
    // CallAfter on the bar itself: if the bar is gone before the call runs, the call goes with it.
    CallAfter([this, attachment, text] { ShowPosted(attachment, text); });
}

void CStatusBarWnd::ShowPosted(unsigned attachment, const std::string& text) {
    if (attachment != m_attachment.load()) return;
    m_text = text;
    Refresh();
    Update();
}
