#pragma once

#include "columntree/ColumnTreeModel.h"
#include "joblist/JobQueue.h"
#include "joblist/RunLog.h"
#include "skin/SkinPanel.h"

#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AButton;
class CColumnTreeEvent;
class CJobListFile;
class CMediaListCtrl;
class CMediaProber;
class CProfile;
class MediaItemData;
class ZemLogSink;
class ZemStatusSink;

/// The windows the job list keeps in step with the selected job, and the overall progress.
class CJobListCompanions {
public:
    virtual ~CJobListCompanions() = default;
    /// The log window, where the selected job's converter writes (null when there is none).
    virtual ZemLogSink* GetLogSink() = 0;
    /// Brings the log window's text up to date after the selected job's lines were written to it.
    virtual void ShowLog() = 0;
    /// The log window follows `job`: its run record heads its converter lines. With null (no
    /// job selected) it shows the whole run log.
    virtual void SelectLogJob(const MediaItemData* job) {}
    /// The status bar for the selected job's converter (null when there is none). Each call
    /// begins a new attachment: texts posted for the previously selected job are dropped.
    virtual ZemStatusSink* AttachStatusSink() = 0;
    /// Shows `text` in the status bar at once (the empty text clears it).
    virtual void WriteStatusText(const std::string& text) = 0;
    /// Shows the file description of the selected job (nothing for null).
    virtual void ShowFileInfo(const MediaItemData* job) = 0;
    /// The overall progress gauge: shown with a value, or hidden.
    virtual void ShowProgress(bool shown, int value) = 0;
    /// The selected jobs' profiles, for the profile panel.
    virtual void SelectedProfilesChanged(const ProfileList& profiles) = 0;
    /// Conversions started or all ended.
    virtual void EncodingStateChanged(bool active) = 0;
    /// The time left for the whole queue as text; empty while it is unknown or nothing runs.
    virtual void ShowQueueTimeLeft(const std::string& text) {}
    /// The last job of a run has ended: how many files were converted and how many failed.
    virtual void RunFinished(int converted, int failed) {}
    /// The preview must stop: conversions are starting, or the job it shows may change.
    virtual void StopPreview() {}
    /// The converter of `job` starts: a preview that shows the job's file stops first.
    virtual void StopPreviewOf(const MediaItemData& job) {}
    /// Whether the user is typing into one of `job`'s settings (its output name or an option):
    /// the job does not start with a half-typed value.
    virtual bool IsEditingSettingsOf(const MediaItemData& job) { return false; }
    /// Lets the user choose the part of `job` to convert, starting from `startSeconds` and
    /// `durationSeconds` (0: to the end); true with the chosen values when confirmed.
    virtual bool TrimJob(const MediaItemData& job, long& startSeconds, long& durationSeconds) { return false; }
};

/// The job list panel: six image buttons above the list of jobs, and the scheduler that runs
/// their conversions, several at once.
class CMediaListWnd : public CSkinPanel, public CJobQueueHost {
public:
    CMediaListWnd(wxWindow* parent, CJobListCompanions* companions);
    ~CMediaListWnd() override;

    void CreateChildren();
    void PlaceChildren() override;
    /// The least width that shows the job buttons, each as wide as its caption needs, in two
    /// groups apart.
    int GetLeastWidth() const;
    bool LoadSkin(const std::string& skinFolder) override;
    void RefreshLanguage() override;
    void DrawBackGround(wxDC* dc) override;
    std::string GetIniSection() const override { return "MediaList"; }

    /// 1 when a job was added, -1 otherwise. The file is probed through `prober` (a prober of
    /// its own when null); `keepWaiting` is asked while the probe takes long, and false from it
    /// leaves the file out.
    int AddFile(const CColumnTreeItem& parent, const std::string& path, CMediaProber* prober = nullptr,
                const std::function<bool()>& keepWaiting = {});
    /// Adds the dropped files that look like media files and whose names are UTF-8, with a log
    /// line for each other one; true.
    bool AddFiles(const std::vector<std::string>& paths);
    /// Whether a dropped file's extension is one the open dialog offers.
    static bool IsSupportedDrop(const std::string& path);
    /// Shows a message instead of a message box (tests set it).
    static std::function<void(const wxString& text)> s_showMessage;
    /// Asks a question instead of a message box (tests set it): the box's text, caption and
    /// style; returns wxYES, wxNO or wxCANCEL.
    static std::function<int(const wxString& text, const wxString& caption, long style)> s_askQuestion;
    /// The log line for a file that was not added for its type or for a name that is not UTF-8.
    static std::string RefusedFileLine(const std::string& path);
    /// Whether `path` is UTF-8 text, which every name the job list holds must be.
    static bool IsUtf8Name(const std::string& path);
    /// Brings back the jobs kept in `path` and from then on keeps the list there whenever it
    /// changes. Call once the current profile is set (it stands in for a damaged job profile).
    void RestoreJobs(const std::string& path);
    /// Reads the run log of earlier runs from `path` and from then on keeps every record there.
    void KeepRunLog(const std::string& path) { m_runLog.Keep(path); }
    const CRunLog& GetRunLog() const { return m_runLog; }

    void OnBnClickedAdd(wxCommandEvent& event);
    void OnBnClickedRemove(wxCommandEvent& event);
    void OnBnClickedClear(wxCommandEvent& event);
    void OnBnClickedEncode(wxCommandEvent& event);
    void OnBnClickedStop(wxCommandEvent& event);
    void OnBnClickedTrim(wxCommandEvent& event);
    /// The grid changed a trim option: mark the selected jobs that are trimmed.
    void OnTrimStateChanged(wxCommandEvent& event);
    void OnFileEncodeSelected(wxCommandEvent& event);
    void OnFilePauseSelected(wxCommandEvent& event);
    void OnFileStopSelected(wxCommandEvent& event);
    /// Moves the selected jobs one row up (-1) or down (1); the list's order is the order in
    /// which waiting jobs start.
    void MoveSelected(int step);
    /// False when the user declined.
    bool StopEncoding();
    /// Quitting: stops every job without asking (the user was asked already). Converters are
    /// given the time to close their files; HasLiveConverters() says when they are done.
    void StopForQuit();
    /// Some converter process has not ended yet (converting, paused or closing after a stop).
    bool HasLiveConverters() const;

    void SetProfile(CProfile* profile);
    CProfile* GetProfile() const { return m_profile; }
    void GetProfileList(ProfileList& list) const;
    void SetMaxProgressNum(int maximum) { m_queue.SetMaxProgressNum(maximum); }
    /// The probed length in seconds of the job that owns `profile`; 0 when no job owns it or
    /// its length is unknown.
    double GetSourceLength(const CProfile* profile) const;
    /// The description of the file the job owning `profile` converts; null when no job owns it.
    const _ZemFileInfo* GetSourceInfo(const CProfile* profile) const;
    void SetOverwrite(bool overwrite) { m_queue.SetOverwrite(overwrite); }
    CJobQueue& GetQueue() { return m_queue; }
    CMediaListCtrl* GetListCtrl() const { return m_list; }

    bool IsEncoding(bool includeWaiting) const;
    bool IsSelectedEncoding(bool flag) const;
    size_t GetSelectedCount() const;
    size_t GetItemCount() const;
    JobList GetJobs() const;
    JobList GetSelectedJobs() const;
    double GetSessionEncodingTime() const { return CJobQueue::SessionEncodingTime(GetJobs()); }
    double GetSessionLeftTime() const { return CJobQueue::SessionLeftTime(GetJobs()); }

    // Enable rules, shared with the main window's menus.
    bool CanAdd() const;
    bool CanRemove() const;
    bool CanClear() const;
    bool CanEncode() const;
    bool CanStop() const;
    bool CanTrim() const;
    bool CanEncodeSelected() const;
    bool CanPauseOrStopSelected() const;
    bool CanMove(int step) const;

    void AdjustWidth();
    void RefreshItemStatus(const CColumnTreeItem& row);
    void MediaListItemChangedHandler(const CColumnTreeItem& row);
    /// One scheduler tick (the timer calls it).
    void Tick();
    /// The text of the status column for a job.
    static std::string StatusText(const MediaItemData& job);

    // CJobQueueHost
    RedoAnswer AskConvertFinishedAgain() override;
    bool AskStopAll() override;
    void ShowPauseFailed() override;
    void EncodingStateChanged(bool active) override;
    std::string GetOutputFolder() override;
    void RunFinished(int converted, int failed) override;
    void JobStarted(MediaItemData& job, const std::string& commandLine) override;
    void JobEnded(MediaItemData& job) override;
    bool MayStart(const MediaItemData& job) override;
    void ConverterStarting(const MediaItemData& job) override;

private:
    /// Adds every path as a job, with a busy cursor and, when it takes a while, a progress
    /// dialog that can stop it.
    void AddPaths(const std::vector<std::string>& paths);
    /// Appends a row showing the job, which the row then owns.
    CColumnTreeItem InsertJobRow(const CColumnTreeItem& parent, MediaItemData* job);
    /// Keeps the list in its file (when RestoreJobs gave it one); cheap when nothing changed.
    void SaveJobs();
    void StartTimer(int milliseconds);
    void RefreshAllRows();
    /// The Duration column: the length that will be converted.
    void RefreshItemLength(const CColumnTreeItem& row);
    /// Tells the profile panel about the selected jobs' profiles again.
    void NotifySelectedProfiles();
    /// Deletes the rows whose jobs are not busy; returns whether any went.
    bool DeleteIdleRows(const std::vector<CColumnTreeItem>& rows);
    /// Both texts of the status bar cleared when nothing converts any more.
    void ClearStatusWhenIdle();
    int Ask(const wxString& text, const wxString& caption, long style);
    void RefreshListItemLog(const CColumnTreeItem& row);
    void RefreshListItemStatus(const CColumnTreeItem& row);
    /// The log window shows the job's record anew when the job is the one it follows.
    void RunRecordChanged(const MediaItemData& job);
    void SetButtonStateImage(bool active);
    void OnTimer(wxTimerEvent& event);
    void OnSelectionChanged(CColumnTreeEvent& event);
    void OnContextMenu(CColumnTreeEvent& event);
    void OnListKeyDown(wxKeyEvent& event);
    void OnUpdateButton(wxUpdateUIEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    /// A failed row tells why in its tool tip.
    void OnItemMotion(wxMouseEvent& event);

    CJobListCompanions* m_companions;
    CJobQueue m_queue;
    CProfile* m_profile = nullptr;  // not owned: the template every new job clones
    CMediaListCtrl* m_list = nullptr;
    AButton* m_add = nullptr;
    AButton* m_remove = nullptr;
    AButton* m_clear = nullptr;
    AButton* m_encode = nullptr;
    AButton* m_trim = nullptr;
    AButton* m_stop = nullptr;
    wxTimer m_timer;
    std::unique_ptr<CJobListFile> m_listFile;
    CRunLog m_runLog;
    const MediaItemData* m_logJob = nullptr;  // the job the log window follows; compared, never read
    bool m_encodeShowsPause = false;
    bool m_selectionBusy = false;                 ///< a selected job was busy when the panel last heard
    const MediaItemData* m_trimmedJob = nullptr;  ///< the job whose trim dialog is open
    int m_leftMargin = 0, m_rightMargin = 0, m_buttonSpacing = 0;

    wxDECLARE_EVENT_TABLE();
};
