#include "ui/InfoDlg.h"

#include "base/Trim.h"
#include "lang/LangText.h"
#include "ui/CloseOnEscape.h"
#include "ui/DisplayText.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

/// The text box keeps this much of the window free on every side.
constexpr int kMargin = 8;

size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

/// Columns a text takes in fixed-width letters: Chinese, Japanese and Korean characters and the
/// full-width forms take two.
size_t DisplayColumns(const std::string& text) {
    size_t columns = 0;
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t code = lead;
        if (length == 3 && at + 2 < text.size())
            code = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[at + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(text[at + 2]) & 0x3Fu);
        const bool wide = length == 4 || (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                          (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                          (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                          (code >= 0xFFE0 && code <= 0xFFE6);
        columns += wide ? 2 : 1;
        at += length;
    }
    return columns;
}

/// The description's lines are indented and aligned with spaces and tabs.
constexpr std::string_view kIndent = " \t";

/// One line of the description: a heading, or a label with its value.
struct InfoLine {
    bool item = false;
    std::string label;  ///< the heading's text, or the label with its colon
    std::string value;
};

}  // namespace

CInfoDlg::CInfoDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangString(kText_FileInfoTitle), wxDefaultPosition, wxSize(500, 500),
               // Resizable, for long paths and files with many streams.
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
    SetSize(400, 300);
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL | wxHSCROLL | wxTE_DONTWRAP);
    // Fixed-width letters, so that the values stand in one column.
    m_text->SetFont(wxFont(wxFontInfo(m_text->GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
    PlaceControls();
    CentreOnScreen();
    CloseOnEscape(this);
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

void CInfoDlg::RefreshLanguage() { SetTitle(LangString(kText_FileInfoTitle)); }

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

std::string CInfoDlg::LayOutText(const std::string& description) {
    std::vector<InfoLine> lines;
    size_t labelWidth = 0;
    size_t start = 0;
    while (start <= description.size()) {
        const size_t end = std::min(description.find('\n', start), description.size());
        const std::string line = Trimmed(description.substr(start, end - start), kIndent);
        start = end + 1;
        InfoLine entry;
        // A label ends at the first colon followed by a blank (or the end): the value (a folder,
        // say) may hold colons of its own.
        size_t colon = line.find(':');
        while (colon != std::string::npos && colon + 1 < line.size() && line[colon + 1] != ' ' &&
               line[colon + 1] != '\t')
            colon = line.find(':', colon + 1);
        // Chinese and Japanese labels may end with the full-width colon instead.
        static const std::string kWideColon = "\xEF\xBC\x9A";
        size_t labelEnd = colon == std::string::npos ? std::string::npos : colon + 1;
        const size_t wide = line.find(kWideColon);
        if (wide != std::string::npos && (labelEnd == std::string::npos || wide < colon))
            labelEnd = wide + kWideColon.size();
        if (labelEnd != std::string::npos) {
            entry.item = true;
            entry.label = line.substr(0, labelEnd);
            entry.value = Trimmed(line.substr(labelEnd), kIndent);
            labelWidth = std::max(labelWidth, DisplayColumns(entry.label));
        } else {
            entry.label = line;
        }
        lines.push_back(entry);
    }
    std::string laidOut;
    bool blank = true;  // no blank line at the top
    for (const InfoLine& line : lines) {
        if (!line.item && line.label.empty()) {
            if (!blank) laidOut += "\n";
            blank = true;
            continue;
        }
        if (line.item) {
            laidOut += "  " + line.label + std::string(labelWidth - DisplayColumns(line.label) + 2, ' ') + line.value;
        } else {
            if (!blank) laidOut += "\n";  // a heading begins a block of its own
            laidOut += line.label;
        }
        laidOut += "\n";
        blank = false;
    }
    while (!laidOut.empty() && laidOut.back() == '\n') laidOut.pop_back();
    return laidOut;
}

void CInfoDlg::ShowText() {
    const wxString text = ToDisplayText(LayOutText(m_buffer));
    m_text->ChangeValue(text);
    FitText(text);
}

void CInfoDlg::FitText(const wxString& text) {
    wxClientDC dc(m_text);
    dc.SetFont(m_text->GetFont());
    int width = 0, lines = 0;
    wxStringTokenizer tokens(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens()) {
        width = std::max(width, dc.GetTextExtent(tokens.GetNextToken()).x);
        ++lines;
    }
    const int lineHeight = dc.GetCharHeight();
    // The text box's own frame and inner margins, and room for a scroll bar.
    const int extra = 2 * kMargin + 40;
    wxSize wanted(width + extra, (lines + 1) * lineHeight + extra);
    const wxRect screen = wxDisplay(this).GetClientArea();
    wanted.x = std::min(wanted.x, screen.width * 9 / 10);
    wanted.y = std::min(wanted.y, screen.height * 9 / 10);
    const wxSize client = GetClientSize();
    if (wanted.x > client.x || wanted.y > client.y)
        SetClientSize(std::max(wanted.x, client.x), std::max(wanted.y, client.y));
}
