#pragma once

#include "skin/SkinInfo.h"
#include "skin/SkinItem.h"

#include <wx/panel.h>

class wxDC;

/// A borderless panel that takes its metrics and background from its own section of the
/// current skin, paints that background itself, lays its children out when resized and reloads
/// everything on a skin change. Derived panels register with g_skinMgr at the end of their
/// constructors.
class CSkinPanel : public wxPanel, public CSkinItem {
public:
    CSkinPanel(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    ~CSkinPanel() override;

    virtual void PlaceChildren() {}
    /// Re-reads the skin: margins, background file name and background bitmap.
    bool LoadSkin(const std::string& skinFolder) override;
    double GetSkinScale() const override { return GetContentScaleFactor(); }
    virtual void RefreshLanguage() {}
    virtual void DrawBackGround(wxDC* dc) {}
    /// The panel's section of the skin description; empty means "Main".
    virtual std::string GetIniSection() const { return std::string(); }
    virtual bool GetEnableSizing() const { return true; }

    /// Paints the background on `event`'s device context (or on one made for the call).
    void OnErase(wxEraseEvent& event);
    /// The panel's own sizing, then PlaceChildren().
    void OnSize(wxSizeEvent& event);

    const _SpacingInfo& GetSpacing() const { return m_spacing; }
    const CSkinInfo& GetSkinInfo() const { return m_skinInfo; }
    /// The colour of every text on the panel's surface, its labels included (set on each load).
    const wxColour& GetTextColour() const { return m_textColour; }

protected:
    _SpacingInfo m_spacing;
    CSkinInfo m_skinInfo;
    wxColour m_textColour{20, 20, 20};

private:
    void OnPaint(wxPaintEvent& event);
};
