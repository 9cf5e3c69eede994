#pragma once

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

/// The file information window: the description of the selected job's media file. The main
/// window creates it once, hidden, and shows it on request; closing it only hides it. The job
/// list fills it on every change of selection: ClearText(), AppendText() for every piece of
/// the description, then ShowText().
class CInfoDlg : public wxDialog {
public:
    static constexpr size_t MAX_PIECE_CHARACTERS = 499;

    explicit CInfoDlg(wxWindow* parent);

    /// The title in the language now in use.
    void RefreshLanguage();
    /// Empties the buffer and the text box.
    void ClearText();
    /// Appends four blanks and `text` to the buffer (not to the text box) when `text` has 1 to
    /// MAX_PIECE_CHARACTERS characters; other texts are ignored.
    void AppendText(const std::string& text);
    /// Puts the buffer into the text box, laid out by LayOutText, and makes the window large
    /// enough for it (it grows, never shrinks, and stays on the screen).
    void ShowText();
    /// The description in columns: headings at the left, each "label: value" line indented
    /// with its value at the same column as every other value, one blank line before each
    /// heading and never two in a row.
    static std::string LayOutText(const std::string& description);

    const std::string& GetBuffer() const { return m_buffer; }
    wxTextCtrl* GetTextBox() const { return m_text; }

private:
    void PlaceControls();
    void FitText(const wxString& text);

    wxTextCtrl* m_text = nullptr;
    std::string m_buffer;
};
