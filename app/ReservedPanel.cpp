/*
 * A skinned placeholder panel that registers with the skin manager, paints its section's
 * nine-slice background and keeps one text label inset by the skin's spacing.
 */
#include "app/ReservedPanel.h"

#include "skin/SkinMgr.h"
#include "skin/SkinPainter.h"

#include <wx/stattext.h>

CReservedPanel::CReservedPanel(wxWindow* parent, const std::string& section, int border)
    : CSkinPanel(parent, wxID_ANY), m_section(section), m_border(border) {
    m_text = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(12, 12), wxDefaultSize, wxST_NO_AUTORESIZE);
    Bind(wxEVT_SIZE, &CReservedPanel::OnSizeEvent, this);
    g_skinMgr.AddItem(this);
}

void CReservedPanel::DrawBackGround(wxDC* dc) {
    // Only background mode 0 with an image is painted here.
    if (m_skinInfo.GetInt("BgMode", m_section) != 0 || !GetBackground()) return;
    PaintNineSliceClipped(*dc, *GetBackground(), m_border, GetClientSize());
}

void CReservedPanel::PlaceChildren() {
    const wxSize client = GetClientSize();
    // The label's width never goes below zero, and a height of -1 keeps its current height.
    m_text->SetSize(m_spacing.left + 10, m_spacing.top + 10,
                    std::max(0, client.x - m_spacing.left - m_spacing.right - 20), -1);
}

void CReservedPanel::SetText(const wxString& text) {
    m_text->SetLabel(text);
    PlaceChildren();
}
