#include "ui/About.h"

#include "settings/AppPref.h"
#include "skin/PictureFile.h"
#include "text/WxText.h"
#include "ui/CloseOnEscape.h"
#include "ui/StaticLink.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 285;

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CAbout, wxDialog)
    EVT_ERASE_BACKGROUND(CAbout::OnErase)
    EVT_PAINT(CAbout::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

CAbout::CAbout(wxWindow* parent)
    : wxDialog(parent, 1, wxString(), wxDefaultPosition, wxSize(500, 500), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // The picture is drawn behind the texts by the erase handler, so the toolkit must not paint
    // a background of its own over it.
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    // Without the picture the dialog simply has no background.
    m_background = LoadBitmapFile(g_pref.GetAppBuddleDir() + "/bg_about.png", wxBITMAP_TYPE_PNG);
    CreateChildren();
    CentreOnScreen();
    CloseOnEscape(this);
}

void CAbout::CreateChildren() {
    const _AppInfo& info = g_pref.GetAppInfo();
    std::string name = g_pref.GetDisplayName();
    if (!info.product_version.empty()) name += " " + info.product_version;
    m_name = new wxStaticText(this, wxID_ANY, ToWx(name));
    wxFont bold = m_name->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_name->SetFont(bold);
    m_notice = new wxStaticText(this, wxID_ANY, ToWx(info.copyright));
    m_link = new CStaticLink(this, wxID_ANY, ToWx(info.company_name), info.company_url, false);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(150, 150);  // room for the artwork at the top of the picture
    for (wxWindow* line : std::initializer_list<wxWindow*>{m_name, m_notice, m_link}) {
        column->Add(line);
        column->Add(5, 5);
    }
    column->Add(20, 20);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(20, 20);
    row->Add(column, 1);
    row->Add(20, 20);
    SetSizer(row);
    // The picture is made for this client size; the texts fit it in every language.
    SetClientSize(kWidth, kHeight);
    Layout();
    // The link is a window of its own that paints its background: it takes the picture's
    // colour where it stands (the picture is flat below its artwork).
    if (m_background.IsOk()) {
        const wxImage picture = m_background.ConvertToImage();
        const wxPoint at = m_link->GetPosition();
        if (at.x >= 0 && at.y >= 0 && at.x < picture.GetWidth() && at.y < picture.GetHeight())
            m_link->SetBackgroundColour(
                wxColour(picture.GetRed(at.x, at.y), picture.GetGreen(at.x, at.y), picture.GetBlue(at.x, at.y)));
    }
}

void CAbout::OnErase(wxEraseEvent& event) {
    if (!m_background.IsOk()) {
        event.Skip();
        return;
    }
    if (wxDC* dc = event.GetDC()) {
        dc->DrawBitmap(m_background, 0, 0, false);
    } else {
        wxClientDC client(this);
        client.DrawBitmap(m_background, 0, 0, false);
    }
}

void CAbout::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }
