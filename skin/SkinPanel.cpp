#include "skin/SkinPanel.h"

#include "lang/ZemLanguage.h"
#include "skin/SkinColour.h"
#include "skin/SkinMgr.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>

CSkinPanel::CSkinPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxPanel(parent, id, position, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
    m_spacing = {2, 2, 2, 2, 2, 2};
    // The panel paints all of itself, double-buffered, so the toolkit never erases it first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_skinInfo.SetLanguage(&g_language);
    m_skinInfo.Load(g_skinMgr.GetSkinPath());
    Bind(wxEVT_PAINT, &CSkinPanel::OnPaint, this);
}

CSkinPanel::~CSkinPanel() { g_skinMgr.RemoveItem(this); }

bool CSkinPanel::LoadSkin(const std::string& skinFolder) {
    m_skinInfo.Load(g_skinMgr.GetSkinPath());
    m_skinInfo.GetSpacingInfo(&m_spacing, GetIniSection());
    SetBackgroundFile(m_skinInfo.GetString("Background", "", GetIniSection()));
    const bool loaded = CSkinItem::LoadSkin(skinFolder);
    m_textColour = SkinTextColour(m_skinInfo, GetIniSection(), SurfaceColour(GetBackground()));
    // Labels stand on the skin's surface, not on the theme's: they take the skin's colour.
    for (wxWindow* child : GetChildren())
        if (wxDynamicCast(child, wxStaticText)) child->SetForegroundColour(m_textColour);
    return loaded;
}

void CSkinPanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // Whatever the skin leaves unpainted shows the panel's colour, never old pixels.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DrawBackGround(&dc);
}

void CSkinPanel::OnErase(wxEraseEvent& event) {
    if (wxDC* dc = event.GetDC()) {
        DrawBackGround(dc);
        return;
    }
    wxClientDC dc(this);
    DrawBackGround(&dc);
}

void CSkinPanel::OnSize(wxSizeEvent& event) {
    event.Skip();
    PlaceChildren();
    Refresh(false);
}
