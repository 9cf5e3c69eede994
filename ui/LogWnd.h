#pragma once

#include "process/ZemLogSink.h"
#include "ui/LogBuffer.h"

#include <wx/dialog.h>

#include <ctime>
#include <string>

class CRunLog;
class wxButton;
class wxCheckBox;
class wxTextCtrl;

/// The log window. With a job selected it shows that job's record in the run log followed by
/// what its converter wrote on its error output; with no job selected, or with "All jobs"
/// checked, it shows the whole run log. "Save..." writes what it shows to a file.
///
/// Converter lines collect in a buffer from any thread; the text box follows only when
/// ShowLog() is called on the main thread (from the log button, on every change of selection
/// and when a run begins or ends). It starts hidden, and closing it only hides it.
class CLogWnd : public wxDialog, public ZemLogSink {
public:
    enum { ID_LOG_TEXT = 1030, ID_ALL_JOBS = 1031, ID_SAVE = 1032 };

    explicit CLogWnd(wxWindow* parent);
    ~CLogWnd() override;

    /// One line with its "\n"; any thread. See CLogBuffer for what is kept.
    void AddLog(const std::string& line) override;
    /// Empties the buffer; any thread.
    void Clear() override;
    /// While the window is shown, puts a changed text into the text box; main thread. While it
    /// is hidden nothing happens, and the change waits for the next call.
    void ShowLog();
    /// Sizes the text box to the client area above the row of controls.
    void PlaceControls();
    /// Labels in the current language.
    void RefreshLanguage();

    /// The run log to show (not owned; it must outlive this window's use of it). Main thread.
    void SetRunLog(const CRunLog* runLog) { m_runLog = runLog; }
    /// A job is selected: its run log `record` heads its converter lines. Main thread.
    void SelectJob(const std::string& record);
    /// No job is selected: the whole run log shows. Main thread.
    void SelectNoJob();
    /// Shows the whole run log even while a job is selected.
    void ShowAllJobs(bool all);
    bool IsShowingAllJobs() const;

    /// The text the window shows (or would show, while hidden), UTF-8.
    std::string GetShownText() const;
    /// Writes GetShownText() to `path` (through a temporary file, so that a failed write
    /// leaves an earlier file whole); false when it could not.
    bool SaveLog(const std::string& path) const;
    /// The name the save dialog offers: "quillmark-log-2026-12-16.txt" for that local date.
    static std::string DefaultSaveName(std::time_t now);

    wxTextCtrl* GetTextBox() const { return m_text; }
    wxCheckBox* GetAllJobsBox() const { return m_allJobs; }
    const CLogBuffer& GetBuffer() const { return m_buffer; }

private:
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnAllJobs(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    /// The check box follows the view: checked and fixed while no job is selected.
    void UpdateAllJobsBox();

    // Main thread only, except m_buffer.
    wxTextCtrl* m_text = nullptr;
    wxCheckBox* m_allJobs = nullptr;
    wxButton* m_save = nullptr;
    CLogBuffer m_buffer;  // any thread; has its own lock
    const CRunLog* m_runLog = nullptr;
    bool m_jobSelected = false;
    bool m_allJobsChosen = false;  // the user's choice while a job is selected
    std::string m_record;          // the selected job's record
    std::string m_shown;           // what the text box holds

    wxDECLARE_EVENT_TABLE();
};
