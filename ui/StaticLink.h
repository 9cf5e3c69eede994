#pragma once

// clang-format off
// The native label first: the generic one, included alone, leaves it undeclared.
#include <wx/stattext.h>
#include <wx/generic/stattextg.h>
// clang-format on

#include <functional>
#include <string>

/// A text label that behaves as a link (the generic label, which, unlike the native one, has a
/// window of its own to receive the mouse): underlined, a hand pointer over it, and a click opens its
/// web or mail address with the desktop's browser or mail program.
class CStaticLink : public wxGenericStaticText {
public:
    /// Opens an address; the application points it at its browser opener. Without one the
    /// toolkit's default browser is asked.
    using Opener = std::function<bool(const std::string& address)>;
    static Opener s_open;

    CStaticLink(wxWindow* parent, wxWindowID id, const wxString& label, const std::string& target, bool mail,
                const wxPoint& position = wxDefaultPosition);

    const std::string& GetTarget() const { return m_target; }
    bool IsMail() const { return m_mail; }
    /// What a click opens.
    std::string GetAddress() const;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnErase(wxEraseEvent& event);

    std::string m_target;
    bool m_mail = false;

    wxDECLARE_EVENT_TABLE();
};
