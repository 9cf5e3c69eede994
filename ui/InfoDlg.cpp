#include "ui/InfoDlg.h"

#include "ui/DisplayText.h"

#include <wx/textctrl.h>

#include <algorithm>

namespace {

/// The text box keeps this much of the window free on every side.
constexpr int kMargin = 8;

size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

CInfoDlg::CInfoDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "File Info", wxDefaultPosition, wxSize(500, 500),
               // Resizable, for long paths and files with many streams.
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
    SetSize(400, 300);
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
    PlaceControls();
    CentreOnScreen();
    // Not skipped: the dialog's own sizing would stretch the text box over the margins.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { PlaceControls(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (!event.CanVeto()) {
            Destroy();
            return;
        }
        event.Veto();
        Hide();
    });
}

void CInfoDlg::PlaceControls() {
    if (!m_text) return;
    const wxSize client = GetClientSize();
    m_text->SetSize(kMargin, kMargin, std::max(0, client.x - 2 * kMargin), std::max(0, client.y - 2 * kMargin));
}

void CInfoDlg::ClearText() {
    m_buffer.clear();
    m_text->ChangeValue(wxEmptyString);
}

void CInfoDlg::AppendText(const std::string& text) {
    const size_t characters = CharacterCount(text);
    if (characters == 0 || characters > MAX_PIECE_CHARACTERS) return;
    m_buffer += "    ";
    m_buffer += text;
}

void CInfoDlg::ShowText() { m_text->ChangeValue(ToDisplayText(m_buffer)); }
