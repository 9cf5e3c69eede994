/*
 * Paints the bar's skin background over the whole client area with PaintNineSlice, but only when
 * the skin's BgMode for the "TitleBar" section is 0. The constructor adds the bar to the global
 * skin manager and keeps its container from taking focus.
 */
#include "ui/TitleBar.h"

#include "skin/SkinMgr.h"
#include "skin/SkinPainter.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CTitleBar, CSkinPanel)
    EVT_LEFT_DOWN(CTitleBar::OnMouseIgnored)
    EVT_LEFT_UP(CTitleBar::OnMouseIgnored)
    EVT_LEAVE_WINDOW(CTitleBar::OnMouseIgnored)
    EVT_SIZE(CTitleBar::OnSizeIgnored)
wxEND_EVENT_TABLE()
// clang-format on

CTitleBar::CTitleBar(wxWindow* parent) : CSkinPanel(parent, wxID_ANY) {
    m_container.DisableSelfFocus();  // artwork only
    g_skinMgr.AddItem(this);
}

bool CTitleBar::LoadSkin(const std::string& skinFolder) { return CSkinPanel::LoadSkin(skinFolder); }

void CTitleBar::DrawBackGround(wxDC* dc) {
    const wxBitmap* background = GetBackground();
    if (!dc || !background || !background->IsOk()) return;
    // Any BgMode other than 0 leaves the bar unpainted by this method.
    if (m_skinInfo.GetInt("BgMode", GetIniSection()) != 0) return;
    PaintNineSlice(*dc, *background, 0, GetClientSize());
}
