#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>

class CStaticLink;
class wxStaticText;

/// The about dialog: our artwork as the background, the application's name and version, its
/// legal notice and a link to its makers' page. The background comes from the Resources folder,
/// not from the skin.
class CAbout : public wxDialog {
public:
    explicit CAbout(wxWindow* parent);

    const wxBitmap& GetBackgroundPicture() const { return m_background; }
    wxStaticText* GetNameText() const { return m_name; }
    wxStaticText* GetNoticeText() const { return m_notice; }
    CStaticLink* GetLink() const { return m_link; }

private:
    void CreateChildren();
    void OnErase(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxBitmap m_background;
    wxStaticText* m_name = nullptr;
    wxStaticText* m_notice = nullptr;
    CStaticLink* m_link = nullptr;

    wxDECLARE_EVENT_TABLE();
};
