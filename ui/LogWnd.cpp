#include "ui/LogWnd.h"

#include "lang/LangText.h"
#include "ui/DisplayText.h"

#include <wx/textctrl.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CLogWnd, wxDialog)
    EVT_SIZE(CLogWnd::OnSize)
    EVT_CLOSE(CLogWnd::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

CLogWnd::CLogWnd(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Log Window", wxPoint(0, 0), wxSize(500, 500),
               // Resizable, so that long converter messages can be read without scrolling.
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER) {
    SetTitle(LangString(755));
    m_text = new wxTextCtrl(this, ID_LOG_TEXT, wxEmptyString, wxPoint(0, 0), wxSize(0, 0),
                            wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
    PlaceControls();
    CentreOnScreen();
}

CLogWnd::~CLogWnd() = default;

void CLogWnd::AddLog(const std::string& line) { m_buffer.AddLog(line); }

void CLogWnd::Clear() { m_buffer.Clear(); }

void CLogWnd::ShowLog() {
    if (!IsShown()) return;
    std::string text;
    // The buffer's lock is released before the text box is touched.
    if (m_buffer.TakeChanges(text)) m_text->ChangeValue(ToDisplayText(text));
}

void CLogWnd::PlaceControls() {
    if (m_text) m_text->SetSize(GetClientSize());
}

void CLogWnd::OnSize(wxSizeEvent& event) {
    event.Skip();
    PlaceControls();
}

void CLogWnd::OnClose(wxCloseEvent& event) {
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    Destroy();
}
