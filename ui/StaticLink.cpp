#include "ui/StaticLink.h"

#include "text/WxText.h"
#include "ui/LinkAddress.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <iostream>

CStaticLink::Opener CStaticLink::s_open;

// clang-format off
wxBEGIN_EVENT_TABLE(CStaticLink, wxGenericStaticText)
    EVT_LEFT_DOWN(CStaticLink::OnLeftDown)
    EVT_ENTER_WINDOW(CStaticLink::OnEnter)
    EVT_LEAVE_WINDOW(CStaticLink::OnLeave)
    EVT_ERASE_BACKGROUND(CStaticLink::OnErase)
wxEND_EVENT_TABLE()
// clang-format on

CStaticLink::CStaticLink(wxWindow* parent, wxWindowID id, const wxString& label, const std::string& target, bool mail,
                         const wxPoint& position)
    : wxGenericStaticText(parent, id, label, position, wxDefaultSize, 0),
      m_target(LinkTarget(FromWx(label), target, mail)),
      m_mail(mail) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetUnderlined(true);
    SetFont(font);
    SetForegroundColour(wxColour(0x1A, 0x5F, 0xB4));  // the desktop's usual link blue
    SetToolTip(ToWx(GetAddress()));
}

std::string CStaticLink::GetAddress() const { return LinkAddress(m_target, m_mail); }

void CStaticLink::OnLeftDown(wxMouseEvent&) {
    // A failure to open is not reported: the desktop says nothing either when no browser is set.
    const std::string address = GetAddress();
    if (!IsOpenableAddress(address)) {
        std::cerr << "not opened: \"" << address << "\" is not a web, mail or file address" << std::endl;
        return;
    }
    if (s_open)
        s_open(address);
    else
        wxLaunchDefaultBrowser(ToWx(address));
}

void CStaticLink::OnEnter(wxMouseEvent& event) {
    SetCursor(wxCursor(wxCURSOR_HAND));
    event.Skip();
}

void CStaticLink::OnLeave(wxMouseEvent& event) {
    SetCursor(wxCursor(wxCURSOR_ARROW));
    event.Skip();
}

void CStaticLink::OnErase(wxEraseEvent& event) {
    // The parent's background shows through: nothing of the label's own is painted.
    if (wxDC* dc = event.GetDC()) {
        dc->SetPen(wxPen(wxColour(0, 0, 255)));
        dc->SetBrush(wxBrush(wxColour(0, 0, 255)));
    }
}
