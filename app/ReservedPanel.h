#pragma once

#include "skin/SkinPanel.h"

#include <string>

class wxStaticText;

/// A skinned panel that holds the place of a panel still to come: it paints its section's
/// background and can show one line of text.
class CReservedPanel : public CSkinPanel {
public:
    CReservedPanel(wxWindow* parent, const std::string& section, int border);

    std::string GetIniSection() const override { return m_section; }
    void DrawBackGround(wxDC* dc) override;
    void PlaceChildren() override;
    void SetText(const wxString& text);

private:
    void OnSizeEvent(wxSizeEvent& event) { OnSize(event); }

    std::string m_section;
    int m_border;
    wxStaticText* m_text = nullptr;
};
