#pragma once

#include "skin/SkinPanel.h"

/// The strip along the top of the main window that shows the skin's title artwork (section
/// "TitleBar"): the background bitmap tiled over the whole bar. It has no controls, and mouse
/// presses on it do nothing (it does not move the window).
class CTitleBar : public CSkinPanel {
public:
    explicit CTitleBar(wxWindow* parent);

    bool LoadSkin(const std::string& skinFolder) override;
    void DrawBackGround(wxDC* dc) override;
    std::string GetIniSection() const override { return "TitleBar"; }

private:
    void OnMouseIgnored(wxMouseEvent& event) {}
    /// The tiles start at the top-left corner whatever the size, so a resize only needs the
    /// newly exposed part painted, which the toolkit asks for by itself.
    void OnSizeIgnored(wxSizeEvent& event) {}

    wxDECLARE_EVENT_TABLE();
};
