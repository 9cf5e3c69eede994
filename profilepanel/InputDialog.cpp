/*
 * Builds and runs a modal prompt for one line of text. The constructor creates the children,
 * places them by hand in the fixed 400 by 200 frame and centres the dialog. OK and Enter both go
 * through Accept, which stores the text in m_value and ends with ID_OK_BUTTON, or with wxID_CANCEL
 * when the text is empty; Cancel and Escape end with wxID_CANCEL. While AnswerHook is set,
 * ShowModal passes the dialog to the hook instead of showing it.
 */
#include "profilepanel/InputDialog.h"

#include "lang/LangText.h"
#include "settings/AppPref.h"
#include "text/WxText.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// Empty until a test sets it, so ShowModal normally runs the real dialog.
std::function<int(wxInputDialog&)> wxInputDialog::AnswerHook;

wxInputDialog::wxInputDialog(wxWindow* parent, const std::string& caption, const std::string& value,
                             const std::string& explanation)
    : wxDialog(parent, wxID_ANY, ToWx(g_pref.GetString("Package", "Application", "Quillmark")), wxDefaultPosition,
               wxSize(400, 200), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      m_caption(caption),
      m_explanation(explanation),
      m_value(value) {
    // Creation must come first, because PlaceChildren reads the sizes of the note label and the OK
    // button.
    CreateChildren();
    PlaceChildren();
    Centre(wxBOTH);
}

void wxInputDialog::CreateChildren() {
    m_captionText = new wxStaticText(this, wxID_ANY, ToWx(m_caption));
    m_textBox = new wxTextCtrl(this, ID_TEXT, ToWx(m_value), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    // The caret starts after the given value, so typing adds to it.
    m_textBox->SetInsertionPointEnd();
    m_label = new wxStaticText(this, wxID_ANY, LangString(kText_InputNote));
    std::string explanation = m_explanation;
    // Every '+' is dropped from the shown text only; GetExplanation still returns the text
    // unchanged.
    explanation.erase(std::remove(explanation.begin(), explanation.end(), '+'), explanation.end());
    m_explanationText =
        new wxStaticText(this, wxID_ANY, ToWx(explanation), wxDefaultPosition, wxSize(300, 100), wxST_NO_AUTORESIZE);
    m_cancelButton = new wxButton(this, ID_CANCEL_BUTTON, LangString(kText_Cancel));
    m_okButton = new wxButton(this, ID_OK_BUTTON, LangString(kText_InputOk));
    m_okButton->SetDefault();
    SetEscapeId(ID_CANCEL_BUTTON);
    SetAffirmativeId(ID_OK_BUTTON);

    Bind(wxEVT_BUTTON, &wxInputDialog::OnOK, this, ID_OK_BUTTON);
    // wxTE_PROCESS_ENTER makes Enter in the box raise this event, and OnEnter takes the text from
    // the event rather than from the box.
    Bind(wxEVT_TEXT_ENTER, &wxInputDialog::OnEnter, this, ID_TEXT);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, ID_CANCEL_BUTTON);
}

void wxInputDialog::PlaceChildren() {
    const wxSize client = GetClientSize();
    m_captionText->Move(15, 20);
    m_textBox->SetSize(135, 20, client.x - 150, wxDefaultCoord);
    m_label->Move(15, 55);
    // Example: a note 60 pixels wide in a 380-pixel client puts the explanation at x 90, with
    // width min(300, 380 - 90 - 15) = 275.
    const int explanationX = m_label->GetSize().x + 30;
    // The explanation keeps its fixed box, but never reaches past the dialog's right edge.
    const int explanationWidth = std::min(300, client.x - explanationX - 15);
    m_explanationText->SetSize(explanationX, 55, explanationWidth, 100);
    m_explanationText->Wrap(explanationWidth);
    const int buttonHeight = m_okButton->GetSize().y;
    m_cancelButton->SetSize(client.x - 190, client.y - buttonHeight - 35, 80, wxDefaultCoord);
    m_okButton->SetSize(client.x - 95, client.y - buttonHeight - 35, 80, wxDefaultCoord);
}

int wxInputDialog::ShowModal() {
    if (AnswerHook) return AnswerHook(*this);
    return wxDialog::ShowModal();
}

void wxInputDialog::OnOK(wxCommandEvent&) { Accept(m_textBox->GetValue()); }

void wxInputDialog::OnEnter(wxCommandEvent& event) { Accept(event.GetString()); }

void wxInputDialog::Accept(const wxString& text) {
    m_value = FromWx(text);
    // An empty text still replaces m_value before the dialog ends as cancelled.
    EndModal(m_value.empty() ? wxID_CANCEL : ID_OK_BUTTON);
}
