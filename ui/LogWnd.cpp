/*
 * Implements the log window. Converter lines go into a CLogBuffer from any thread. On the main
 * thread, ShowLog builds the text to show from either the run log or the selected job's record
 * plus the buffer, and writes it to the text box only when it differs from what the box already
 * holds. SelectJob, SelectNoJob and ShowAllJobs change which view applies and keep the check box
 * in step. Saving writes the same text that would be shown.
 */
#include "ui/LogWnd.h"

#include "joblist/RunLog.h"
#include "lang/LangText.h"
#include "settings/WholeFile.h"
#include "ui/CloseOnEscape.h"
#include "ui/DisplayText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMargin = 6;

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CLogWnd, wxDialog)
    EVT_SIZE(CLogWnd::OnSize)
    EVT_CLOSE(CLogWnd::OnClose)
    EVT_CHECKBOX(CLogWnd::ID_ALL_JOBS, CLogWnd::OnAllJobs)
    EVT_BUTTON(CLogWnd::ID_SAVE, CLogWnd::OnSave)
wxEND_EVENT_TABLE()
// clang-format on

CLogWnd::CLogWnd(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Log Window", wxPoint(0, 0), wxSize(500, 500),
               // Resizable, so that long converter messages can be read without scrolling.
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER) {
    // The base class gets a fixed caption; the title in the current language replaces it here.
    SetTitle(LangString(kText_LogWindowTitle));
    m_text = new wxTextCtrl(this, ID_LOG_TEXT, wxEmptyString, wxPoint(0, 0), wxSize(0, 0),
                            wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
    m_allJobs = new wxCheckBox(this, ID_ALL_JOBS, wxEmptyString);
    m_save = new wxButton(this, ID_SAVE, wxEmptyString);
    // Sets the labels and places the controls, which needs all three controls to exist first.
    RefreshLanguage();
    UpdateAllJobsBox();
    CentreOnScreen();
    CloseOnEscape(this);
}

CLogWnd::~CLogWnd() = default;

void CLogWnd::AddLog(const std::string& line) { m_buffer.AddLog(line); }

void CLogWnd::Clear() { m_buffer.Clear(); }

void CLogWnd::RefreshLanguage() {
    m_allJobs->SetLabel(LangString(kText_LogAllJobs));
    m_save->SetLabel(LangString(kText_LogSave));
    PlaceControls();
}

void CLogWnd::SelectJob(const std::string& record) {
    m_jobSelected = true;
    m_record = record;
    UpdateAllJobsBox();
}

void CLogWnd::SelectNoJob() {
    m_jobSelected = false;
    m_record.clear();
    UpdateAllJobsBox();
}

void CLogWnd::ShowAllJobs(bool all) {
    m_allJobsChosen = all;
    UpdateAllJobsBox();
}

bool CLogWnd::IsShowingAllJobs() const { return !m_jobSelected || m_allJobsChosen; }

void CLogWnd::UpdateAllJobsBox() {
    m_allJobs->SetValue(IsShowingAllJobs());
    // Without a selected job, the box is shown checked and cannot be changed.
    m_allJobs->Enable(m_jobSelected);
}

void CLogWnd::OnAllJobs(wxCommandEvent& event) {
    ShowAllJobs(event.IsChecked());
    ShowLog();
}

std::string CLogWnd::GetShownText() const {
    // With no run log set, the all-jobs view is empty.
    if (IsShowingAllJobs()) return m_runLog ? m_runLog->GetText() : std::string();
    return m_record + m_buffer.GetText();
}

void CLogWnd::ShowLog() {
    if (!IsShown()) return;
    std::string lines;
    // This only clears the changed flag, and its return value is ignored: the comparison with
    // m_shown decides whether the box is updated.
    m_buffer.TakeChanges(lines);  // the buffer's text is read again below, under its own lock
    const std::string text = GetShownText();
    if (text == m_shown) return;
    // When the new text only extends the old one, for example "a\n" becoming "a\nb\n", only "b\n"
    // is appended.
    if (IsShowingAllJobs() && !m_shown.empty() && text.compare(0, m_shown.size(), m_shown) == 0) {
        // New records: appended, so the box follows the end of the log.
        m_text->AppendText(ToDisplayText(text.substr(m_shown.size())));
    } else {
        m_text->ChangeValue(ToDisplayText(text));
        // A replaced all-jobs view scrolls to its end; a single job's view keeps its position.
        if (IsShowingAllJobs()) m_text->ShowPosition(m_text->GetLastPosition());
    }
    m_shown = text;
}

void CLogWnd::PlaceControls() {
    if (!m_text || !m_allJobs || !m_save) return;
    const wxSize client = GetClientSize();
    const wxSize box = m_allJobs->GetBestSize();
    // The button is at least 90 pixels wide.
    const wxSize button(std::max(m_save->GetBestSize().x, 90), m_save->GetBestSize().y);
    const int row = std::max(box.y, button.y);
    // The row of controls sits 6 pixels above the bottom edge and is as tall as its taller
    // control.
    const int rowTop = client.y - kMargin - row;
    // The text box fills the full width, from the top down to 6 pixels above the row.
    m_text->SetSize(0, 0, client.x, std::max(0, rowTop - kMargin));
    m_allJobs->SetSize(kMargin, rowTop + (row - box.y) / 2, box.x, box.y);
    m_save->SetSize(client.x - kMargin - button.x, rowTop + (row - button.y) / 2, button.x, button.y);
}

void CLogWnd::OnSize(wxSizeEvent& event) {
    // Skipped, so the default size handling still runs before the controls are placed.
    event.Skip();
    PlaceControls();
}

void CLogWnd::OnClose(wxCloseEvent& event) {
    // A close that can be vetoed only hides the window; a forced close destroys it.
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    Destroy();
}

std::string CLogWnd::DefaultSaveName(std::time_t now) {
    std::tm local{};
    char date[16] = "";
    // If the local time cannot be found, the date part stays empty.
    if (::localtime_r(&now, &local)) std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return std::string("quillmark-log-") + date + ".txt";
}

bool CLogWnd::SaveLog(const std::string& path) const {
    const std::string text = GetShownText();
    return WriteWholeFile(path, text);
}

void CLogWnd::OnSave(wxCommandEvent&) {
    // Brings the text box up to date before the dialog opens.
    ShowLog();
    const wxString wildcard = LangString(kText_LogTextFiles) + " (*.txt)|*.txt|*|*";
    wxFileDialog dialog(this, LangString(kText_LogSaveTitle), wxGetHomeDir(), ToWx(DefaultSaveName(std::time(nullptr))),
                        wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string path = FromWx(dialog.GetPath());
    if (SaveLog(path)) return;
    wxString message = LangString(kText_LogSaveFailed);
    // Each "{file}" in the message becomes the chosen path.
    message.Replace("{file}", ToWx(path));
    wxMessageBox(message, LangString(kText_LogWindowTitle), wxOK | wxICON_ERROR, this);
}
