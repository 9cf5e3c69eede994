#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>

class wxTextCtrl;
class wxStaticText;
class wxCommandEvent;

/// A small modal dialog that asks for one line of text, with a caption beside the text box and
/// an explanation below it. ShowModal() returns ID_OK_BUTTON only with a non-empty text.
class wxInputDialog : public wxDialog {
public:
    static constexpr int ID_OK_BUTTON = 5100;
    static constexpr int ID_CANCEL_BUTTON = 5101;
    static constexpr int ID_TEXT = 1070;

    wxInputDialog(wxWindow* parent, const std::string& caption, const std::string& value,
                  const std::string& explanation);

    /// Runs the dialog, or, while AnswerHook is set, asks the hook instead (it may SetValue()
    /// and returns the result the dialog would have ended with).
    int ShowModal() override;

    /// The entered text (initially the given value).
    const std::string& GetValue() const { return m_value; }
    void SetValue(const std::string& value) { m_value = value; }
    const std::string& GetCaption() const { return m_caption; }
    const std::string& GetExplanation() const { return m_explanation; }

    /// Answers every dialog in place of the user while set (tests).
    static std::function<int(wxInputDialog&)> AnswerHook;

private:
    void CreateChildren();
    void PlaceChildren();
    void OnOK(wxCommandEvent& event);
    void OnEnter(wxCommandEvent& event);
    /// Ends with OK for a non-empty text, as cancelled otherwise.
    void Accept(const wxString& text);

    std::string m_caption;
    std::string m_explanation;
    std::string m_value;
    wxStaticText* m_captionText = nullptr;
    wxTextCtrl* m_textBox = nullptr;
    wxStaticText* m_label = nullptr;
    wxStaticText* m_explanationText = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxButton* m_okButton = nullptr;
};
