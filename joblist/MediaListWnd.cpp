#include "joblist/MediaListWnd.h"

#include "base/AsciiCase.h"
#include "base/TimeUnits.h"
#include "columntree/ColumnTreeEvent.h"
#include "joblist/ConverterLeftovers.h"
#include "joblist/DvdTitles.h"
#include "joblist/FileNames.h"
#include "joblist/JobListFile.h"
#include "joblist/MediaFilter.h"
#include "joblist/MediaItemData.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaProber.h"
#include "joblist/RunRecord.h"
#include "joblist/TrimStateEvent.h"
#include "lang/CommandIds.h"
#include "lang/LangText.h"
#include "process/ZemLogSink.h"
#include "process/ZemStatusSink.h"
#include "settings/AppPref.h"
#include "settings/OutputFolder.h"
#include "skin/AButton.h"
#include "skin/Accessible.h"
#include "skin/SkinMgr.h"
#include "skin/SkinPainter.h"
#include "text/Utils.h"
#include "text/WxText.h"

#include <wx/dc.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

enum ControlId {
    ID_LIST = 1001,
    ID_ADD_BUTTON = 1002,
    ID_REMOVE_BUTTON = 1003,
    ID_CLEAR_BUTTON = 1004,
    ID_STOP_BUTTON = 1012,
    ID_ENCODE_BUTTON = 1034,
    ID_TRIM_BUTTON = 1112,
    ID_SCHEDULER = 1051,
};

/// `text` with its first `placeholder` replaced; a language file's text is never used as a
/// printf format.
std::string ReplaceFirst(std::string text, const std::string& placeholder, const std::string& value) {
    const size_t at = text.find(placeholder);
    if (at == std::string::npos) return text.empty() ? value : text + " " + value;
    return text.replace(at, placeholder.size(), value);
}

/// The column titles, left to right.
constexpr uint32_t kColumnTitles[] = {kText_ColumnName, kText_ColumnDuration, kText_ColumnType, kText_ColumnOutput,
                                      kText_ColumnStatus};
constexpr int kLabelAlignment = AButton::ALIGN_CENTRE_H | AButton::ALIGN_BOTTOM | AButton::ALIGN_CENTRE_V;

/// The probe's helper program, beside the converter.
std::string ProbeHelperPath() { return g_pref.GetAppRunDir() + "/mediaprobe"; }

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CMediaListWnd, CSkinPanel)
    EVT_BUTTON(ID_ADD_BUTTON, CMediaListWnd::OnBnClickedAdd)
    EVT_BUTTON(ID_REMOVE_BUTTON, CMediaListWnd::OnBnClickedRemove)
    EVT_BUTTON(ID_CLEAR_BUTTON, CMediaListWnd::OnBnClickedClear)
    EVT_BUTTON(ID_ENCODE_BUTTON, CMediaListWnd::OnBnClickedEncode)
    EVT_BUTTON(ID_STOP_BUTTON, CMediaListWnd::OnBnClickedStop)
    EVT_BUTTON(ID_TRIM_BUTTON, CMediaListWnd::OnBnClickedTrim)
    EVT_MENU(MenuCommand(ID_ENCODE_SELECTED), CMediaListWnd::OnFileEncodeSelected)
    EVT_MENU(MenuCommand(ID_PAUSE_SELECTED), CMediaListWnd::OnFilePauseSelected)
    EVT_MENU(MenuCommand(ID_STOP_SELECTED), CMediaListWnd::OnFileStopSelected)
    EVT_MENU(MenuCommand(ID_REMOVE), CMediaListWnd::OnBnClickedRemove)
    EVT_UPDATE_UI_RANGE(ID_ADD_BUTTON, ID_TRIM_BUTTON, CMediaListWnd::OnUpdateButton)
    EVT_TIMER(ID_SCHEDULER, CMediaListWnd::OnTimer)
    EVT_SIZE(CMediaListWnd::OnSizeEvent)
wxEND_EVENT_TABLE()
// clang-format on

CMediaListWnd::CMediaListWnd(wxWindow* parent, CJobListCompanions* companions)
    : CSkinPanel(parent, wxID_ANY), m_companions(companions), m_queue(*this), m_timer(this, ID_SCHEDULER) {
    Bind(wxEVT_TRIM_STATE_CHANGED, &CMediaListWnd::OnTrimStateChanged, this);
    const auto move = [this](int step) { return [this, step](wxCommandEvent&) { MoveSelected(step); }; };
    Bind(wxEVT_MENU, move(-1), MenuCommand(ID_MOVE_UP));
    Bind(wxEVT_MENU, move(1), MenuCommand(ID_MOVE_DOWN));
    m_queue.SetMaxProgressNum(CJobQueue::ProgressNumFromText(g_pref.GetString("ProgressNum", "Preferences", "2")));
    m_queue.SetOverwrite(g_pref.GetInt("Overwrite", "Preferences", 0) != 0);
    m_queue.SetConverterPath(g_pref.GetAppRunDir() + "/vemto");
    m_queue.SetArchitecture(g_pref.GetString("RunArch", "ARCH", "ppc"));
    m_leftMargin = m_skinInfo.GetInt("LeftMargin", "MediaList");
    m_rightMargin = m_skinInfo.GetInt("RightMargin", "MediaList");
    m_buttonSpacing = m_skinInfo.GetInt("ButtonSpacing", "MediaList");
    CreateChildren();
    PlaceChildren();
    g_skinMgr.AddItem(this);
    m_timer.Start(1000);
}

CMediaListWnd::~CMediaListWnd() {
    m_timer.Stop();
    if (!m_list) return;
    // Jobs converting now are kept as such; the next start offers them to be queued again.
    SaveJobs();
    // The records go with the rows; their converters are stopped first, and what a killed one
    // left behind is removed.
    for (MediaItemData* job : GetJobs()) {
        if (job->converter) job->converter->TerminateChildProcess();
        CJobQueue::RemoveConverterLeftovers(*job);
    }
    // The windows around are going: the run log alone hears of the runs that end with the list.
    m_companions = nullptr;
    for (MediaItemData* job : GetJobs()) m_queue.ReportRunEnd(*job, true);
    m_list->DeleteAllItems();
}

void CMediaListWnd::CreateChildren() {
    auto button = [this](int id) { return new AButton(this, id, wxPoint(0, 1), wxSize(65, 75)); };
    m_add = button(ID_ADD_BUTTON);
    m_remove = button(ID_REMOVE_BUTTON);
    m_clear = button(ID_CLEAR_BUTTON);
    m_encode = button(ID_ENCODE_BUTTON);
    // Created in the order they stand on the screen, which is the order Tab visits them in.
    m_stop = button(ID_STOP_BUTTON);
    m_trim = button(ID_TRIM_BUTTON);
    m_list = new CMediaListCtrl(this, ID_LIST, wxPoint(1, 78), wxSize(100, 100));
    const int widths[] = {178, 80, 70, 80, 132};
    for (int column = 0; column < 5; ++column)
        m_list->AddColumn(g_language.GetString(kColumnTitles[column]), widths[column]);
    m_list->AddRoot("");
    m_list->SetDropOwner(this);
    m_list->Bind(wxEVT_COLUMNTREE_SEL_CHANGED, &CMediaListWnd::OnSelectionChanged, this);
    m_list->Bind(wxEVT_COLUMNTREE_ITEM_MENU, &CMediaListWnd::OnContextMenu, this);
    m_list->GetItemWindow()->Bind(wxEVT_KEY_DOWN, &CMediaListWnd::OnListKeyDown, this);
    m_list->GetItemWindow()->Bind(wxEVT_MOTION, &CMediaListWnd::OnItemMotion, this);
    RefreshLanguage();
}

void CMediaListWnd::PlaceChildren() {
    m_leftMargin = m_skinInfo.GetInt("LeftMargin", "MediaList");
    m_rightMargin = m_skinInfo.GetInt("RightMargin", "MediaList");
    m_buttonSpacing = m_skinInfo.GetInt("ButtonSpacing", "MediaList");
    if (!m_list) return;
    const wxSize client = GetClientSize();
    const int spacing = m_buttonSpacing;
    // Buttons whose captions need more room than their faces (large fonts, long words) widen.
    for (AButton* button : {m_add, m_remove, m_clear, m_encode, m_stop, m_trim})
        button->SetLeastWidth(button->GetLabelRoom());
    m_add->Move(m_leftMargin, 1);
    m_remove->Move(m_add->GetPosition().x + m_add->GetSize().x + spacing, 1);
    m_clear->Move(m_remove->GetPosition().x + m_remove->GetSize().x + spacing, 1);
    m_trim->Move(client.x - m_rightMargin - m_trim->GetSize().x, 1);
    m_stop->Move(m_trim->GetPosition().x - spacing - m_stop->GetSize().x, 1);
    m_encode->Move(m_stop->GetPosition().x - spacing - m_encode->GetSize().x, 1);
    m_list->SetSize(1, 78, std::max(0, client.x - 2), std::max(0, client.y - 79));
    AdjustWidth();
}

int CMediaListWnd::GetLeastWidth() const {
    if (!m_list) return 0;
    int width = m_leftMargin + m_rightMargin + 4 * m_buttonSpacing + 20;  // 20: the gap between the groups
    for (const AButton* button : {m_add, m_remove, m_clear, m_encode, m_stop, m_trim})
        width += std::max(button->GetSize().x, button->GetLabelRoom());
    return width;
}

bool CMediaListWnd::LoadSkin(const std::string& skinFolder) {
    const bool loaded = CSkinPanel::LoadSkin(skinFolder);
    const wxSize extra(m_skinInfo.GetInt("BtnExtraWidth", "MediaList"), 0);
    m_add->LoadButtonSkin("add", false, extra);
    m_remove->LoadButtonSkin("remove", false, extra);
    m_clear->LoadButtonSkin("clear", false, extra);
    m_encode->LoadButtonSkin(m_encodeShowsPause ? "pause" : "encode", false, extra);
    m_trim->LoadButtonSkin("trim", false, extra);
    m_stop->LoadButtonSkin("stop", false, extra);
    m_list->LoadImages();
    PlaceChildren();
    Refresh(false);
    return loaded;
}

void CMediaListWnd::RefreshLanguage() {
    for (int column = 0; column < 5; ++column)
        m_list->SetColumnText(column, g_language.GetString(kColumnTitles[column]));
    m_list->SetAccessibleName(g_language.GetString(kText_JobListTable));
    NameForReaders(m_list, LangString(kText_JobListTable));
    const std::pair<AButton*, wxString> labels[] = {
        {m_add, LangDialog(kDialogText_Add)},
        {m_remove, LangDialog(kDialogText_Remove)},
        {m_clear, LangDialog(kDialogText_Clear)},
        {m_encode, m_encodeShowsPause ? LangDialog(kDialogText_Pause) : LangDialog(kDialogText_Encode)},
        {m_stop, LangDialog(kDialogText_Stop)},
        {m_trim, LangString(kText_TrimButton)},
    };
    for (const auto& [button, label] : labels) {
        button->m_label = label;
        button->m_labelAlignment = kLabelAlignment;
        button->Refresh(false);
    }
    for (const CColumnTreeItem& row : m_list->GetJobRows()) {
        if (const MediaItemData* job = m_list->GetRecord(row)) {
            if (job->profile) m_list->SetItemText(row, 3, job->profile->GetProfileShortName());
            RefreshItemStatus(row);
        }
    }
    if (!g_skinMgr.GetSkinPath().empty()) LoadSkin(g_skinMgr.GetSkinPath());
    Refresh(false);
}

void CMediaListWnd::DrawBackGround(wxDC* dc) {
    if (m_skinInfo.GetInt("BgMode", GetIniSection()) != 0) return;
    const wxSize client = GetClientSize();
    dc->SetPen(wxPen(wxColour(190, 190, 190)));
    dc->SetBrush(wxBrush(GetBackgroundColour()));
    dc->DrawRectangle(0, 0, client.x, client.y);
    if (const wxBitmap* background = GetBackground()) PaintTopStrip(*dc, *background, client);
}

void CMediaListWnd::OnSizeEvent(wxSizeEvent& event) { OnSize(event); }

void CMediaListWnd::AdjustWidth() {
    // The columns share the width the rows have, so that no sideways scrolling is needed.
    const int width = m_list->GetItemWindow()->GetClientSize().x;
    // The status column holds a percentage with the time left ("27%  0:15 left").
    int bases[] = {178, 80, 70, 80, 130};
    // No column is narrower than its title in this desktop's font (the title has 6 pixels of
    // room at each side), so large fonts and long words show whole titles.
    // The same for a duration, which always has its eight characters.
    const wxWindow* header = m_list->GetHeaderWindow();
    const wxWindow* rows = m_list->GetItemWindow();
    int total = 0;
    for (int column = 0; column < 5; ++column) {
        if (header)
            bases[column] = std::max(bases[column], header->GetTextExtent(ToWx(m_list->GetColumnText(column))).x + 16);
        if (column == 1 && rows) bases[column] = std::max(bases[column], rows->GetTextExtent("00:00:00").x + 16);
        total += bases[column];
    }
    const int share = (width - total) / 5;
    for (int column = 0; column < 5; ++column) m_list->SetColumnWidth(column, std::max(30, share + bases[column]));
}

// --- Adding -------------------------------------------------------------------------------

int CMediaListWnd::AddFile(const CColumnTreeItem& parent, const std::string& path, CMediaProber* prober,
                           const std::function<bool()>& keepWaiting) {
    if (!parent.IsOk() || !m_profile || path.find(".app") != std::string::npos) return -1;
    std::optional<CMediaProber> ownProber;
    if (!prober) prober = &ownProber.emplace(ProbeHelperPath());
    auto job = std::make_unique<MediaItemData>();
    job->sourcePath = path;
    job->profile = m_profile->Clone();
    job->profile->SetOutputName(JobTitleOf(path));
    bool givenUp = false;
    const bool probed = prober->Probe(path, job->fileInfo, [&] {
        givenUp = keepWaiting && !keepWaiting();
        return !givenUp;
    }) == 1;
    if (givenUp) return -1;
    const _ZemFileInfo& info = job->fileInfo;
    job->status = probed && (info.hours > 0 || info.minutes > 0 || info.seconds > 0) ? JOB_READY : JOB_UNUSABLE;
    // A file added while jobs convert or wait joins the run.
    if (job->status == JOB_READY && IsEncoding(true)) job->status = JOB_WAITING;
    job->duration = info.hours * 3600 + info.minutes * 60 + info.seconds;
    if (job->status != JOB_UNUSABLE && !info.dvd_titles.empty()) {
        // A DVD title set: a job for each title (program chain) long enough to matter.
        const int minimum = g_pref.GetInt(kDvdMinimumSecondsKey, "Preferences", kDvdMinimumSecondsDefault);
        for (int number : DvdTitlesToAdd(info.dvd_titles, minimum)) {
            auto title = std::make_unique<MediaItemData>();
            title->sourcePath = path;
            title->fileInfo = info;
            title->profile = m_profile->Clone();
            ChooseDvdTitle(*title, number);
            title->profile->SetOutputName(DvdOutputName(path, number));
            title->status = title->duration > 0 || title->fileInfo.microseconds > 0 ? job->status : JOB_UNUSABLE;
            InsertJobRow(parent, title.release());
        }
        return 1;
    }
    InsertJobRow(parent, job.release());
    return 1;
}

CColumnTreeItem CMediaListWnd::InsertJobRow(const CColumnTreeItem& parent, MediaItemData* job) {
    const CColumnTreeItem row = m_list->AppendItem(parent, JobRowTitle(*job));
    m_list->SetItemData(row, job);
    RefreshItemLength(row);
    m_list->SetItemText(row, 2, " " + AsciiLower(GetFileExt(job->sourcePath)));
    if (job->profile) m_list->SetItemText(row, 3, job->profile->GetProfileShortName());
    m_list->SetItemImageFlag(row, job->imageFlag);
    RefreshItemStatus(row);
    return row;
}

void CMediaListWnd::RestoreJobs(const std::string& path) {
    m_listFile = std::make_unique<CJobListFile>(path);
    CMediaProber prober(ProbeHelperPath());
    std::vector<std::unique_ptr<MediaItemData>> jobs = m_listFile->Load(m_profile, &prober);
    // Converters of an earlier run that did not end well may have left their hidden outputs.
    std::vector<std::string> folders = m_listFile->GetOutputFolders();
    folders.push_back(LoadOutputDir());
    RemoveStaleConverterOutputs(folders);
    if (jobs.empty()) return;
    wxBusyCursor busy;
    m_list->Freeze();
    for (auto& job : jobs) InsertJobRow(m_list->GetRootItem(), job.release());
    m_list->Thaw();
    SaveJobs();
}

void CMediaListWnd::SaveJobs() {
    if (m_listFile && m_list) m_listFile->Save(GetJobs());
}

std::function<void(const wxString&)> CMediaListWnd::s_showMessage;

std::string CMediaListWnd::RefusedFileLine(const std::string& path) {
    if (!IsUtf8Name(path)) {
        // The whole path, each stray byte written as an octal escape: the name alone would not
        // tell the user which file it was.
        static const wxMBConvUTF8 lenient(wxMBConvUTF8::MAP_INVALID_UTF8_TO_OCTAL);
        return ReplaceFirst(g_language.GetString(kText_NameNotUtf8), "{file}",
                            FromWx(wxString(path.data(), lenient, path.size())));
    }
    return ReplaceFirst(g_language.GetString(kText_FileTypeNotTaken), "{file}", GetFileName(path));
}

bool CMediaListWnd::IsUtf8Name(const std::string& path) {
    return path.empty() || !wxString::FromUTF8(path.data(), path.size()).empty();
}

bool CMediaListWnd::IsSupportedDrop(const std::string& path) { return IsSupportedMediaName(path); }

bool CMediaListWnd::AddFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> accepted, refused;
    // A name that is not UTF-8 cannot be shown, stored in the job list or handed to the converter.
    for (const std::string& path : paths)
        (IsUtf8Name(path) && IsSupportedDrop(path) ? accepted : refused).push_back(path);
    AddPaths(accepted);
    // In the run log, which the log window shows while no job is selected (all were refused,
    // say), and after the new rows took the selection (which clears the log) under the job
    // shown, so that the lines stay.
    for (const std::string& path : refused)
        m_runLog.Append("[" + RunRecord::TimeText(std::time(nullptr)) + "] " + RefusedFileLine(path) + "\n");
    ZemLogSink* log = m_companions && !refused.empty() ? m_companions->GetLogSink() : nullptr;
    if (log) {
        for (const std::string& path : refused) log->AddLog(RefusedFileLine(path) + "\n");
        m_companions->ShowLog();
    }
    return true;
}

void CMediaListWnd::AddPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    // The new rows take the selection, which stops the preview anyway; stopping it first also
    // frees the DVD title reader (one title at a time) for probing a DVD title being added.
    if (m_companions) m_companions->StopPreview();
    if (!m_profile) {
        // Without a profile no job can be made: say so rather than drop the files in silence.
        const std::string text =
            ReplaceFirst(g_language.GetString(kText_NoProfileLoaded), "{folder}", g_pref.GetAppProfileDir());
        if (s_showMessage)
            s_showMessage(ToWx(text));
        else
            wxMessageBox(ToWx(text), ToWx(g_pref.GetDisplayName()), wxOK | wxICON_WARNING, this);
        return;
    }
    wxString title = LangString(kText_AddFilesTitle);
    if (title.empty()) title = "Open";
    wxBusyCursor busy;
    std::unique_ptr<wxProgressDialog> progress;
    const auto showProgress = [&] {
        progress = std::make_unique<wxProgressDialog>(title, wxString(), static_cast<int>(paths.size()), this,
                                                      wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_CAN_ABORT);
    };
    const auto start = std::chrono::steady_clock::now();
    CMediaProber prober(ProbeHelperPath());
    m_list->Freeze();
    for (size_t index = 0; index < paths.size(); ++index) {
        // A file whose probe takes long (up to the prober's time limit) shows the progress too,
        // whose updates keep the windows painted; its Cancel gives the file up.
        const auto probeStart = std::chrono::steady_clock::now();
        bool cancelled = false;
        AddFile(m_list->GetRootItem(), paths[index], &prober, [&] {
            if (!progress && std::chrono::steady_clock::now() - probeStart > std::chrono::seconds(1)) showProgress();
            cancelled = progress && !progress->Update(static_cast<int>(index), ToWx(GetFileName(paths[index])));
            return !cancelled;
        });
        if (cancelled) break;
        // Many files take a while to examine: after a moment, show how far it has got.
        if (!progress && paths.size() > 5 && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(400))
            showProgress();
        if (progress && !progress->Update(static_cast<int>(index + 1), ToWx(GetFileName(paths[index])))) break;
    }
    m_list->Thaw();
    SaveJobs();
}

void CMediaListWnd::OnBnClickedAdd(wxCommandEvent&) {
    if (!CanAdd()) return;
    wxString title = LangString(kText_AddFilesTitle);
    if (title.empty()) title = "Open";
    // The dialog opens where the user last took files from.
    const wxString folder = ToWx(g_pref.GetString("last_openpath", "Preferences", ""));
    wxFileDialog dialog(this, title, folder, wxEmptyString, GetOpenFilter(),
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    if (chosen.empty()) return;
    g_pref.PutString("last_openpath", std::filesystem::path(FromWx(chosen[0])).parent_path().string(), "Preferences");
    std::vector<std::string> paths;
    for (const wxString& path : chosen) paths.push_back(FromWx(path));
    AddPaths(paths);
}

// --- Removing -------------------------------------------------------------------------------

bool CMediaListWnd::DeleteIdleRows(const std::vector<CColumnTreeItem>& rows) {
    // A busy job keeps its row: its record holds the converter that still runs or closes its
    // file, and the scheduler still has to judge its end.
    std::vector<CColumnTreeItem> idle;
    for (const CColumnTreeItem& row : rows) {
        const MediaItemData* job = m_list->GetRecord(row);
        if (!job || !CJobQueue::IsBusy(*job)) idle.push_back(row);
    }
    if (idle.empty()) return false;
    // The settings of the jobs about to go are not shown any longer (the panels hold them).
    if (m_companions) m_companions->SelectedProfilesChanged(ProfileList());
    for (const CColumnTreeItem& row : idle) {
        // The run log hears of a run that ended but was not yet told before the job goes.
        if (MediaItemData* job = m_list->GetRecord(row)) m_queue.ReportRunEnd(*job);
        m_list->DeleteItem(row);
    }
    MediaListItemChangedHandler(m_list->GetSelectedCount() == 1 ? m_list->GetSelection() : CColumnTreeItem());
    if (m_list->GetSelectedCount() == 0 && m_companions) m_companions->WriteStatusText("");
    SaveJobs();
    return true;
}

void CMediaListWnd::OnBnClickedRemove(wxCommandEvent&) {
    if (!CanRemove()) return;
    DeleteIdleRows(m_list->GetSelections());
}

void CMediaListWnd::OnBnClickedClear(wxCommandEvent&) {
    if (!CanClear()) return;
    if (m_companions) m_companions->StopPreview();
    DeleteIdleRows(m_list->GetJobRows());
    if (!IsEncoding(false)) m_queue.ResetRunningCount();
}

void CMediaListWnd::OnTrimStateChanged(wxCommandEvent&) {
    for (const CColumnTreeItem& row : m_list->GetSelections()) {
        MediaItemData* job = m_list->GetRecord(row);
        if (!job || !job->profile) continue;
        // Read as the converter reads them: a duration may be written as HH:MM:SS too.
        const double start = SecondsFromMicroseconds(job->profile->GetStartTime());
        const double duration = SecondsFromMicroseconds(job->profile->GetDuration());
        const bool trimmed = start > 0 || (duration > 0 && duration < job->duration);
        job->imageFlag = trimmed ? 4 : -1;
        m_list->SetItemImageFlag(row, job->imageFlag);
        RefreshItemLength(row);
    }
    m_list->Refresh();
    SaveJobs();
}

void CMediaListWnd::OnBnClickedTrim(wxCommandEvent&) {
    if (!CanTrim() || !m_companions) return;
    const CColumnTreeItem row = m_list->GetSelection();
    MediaItemData* job = m_list->GetRecord(row);
    if (!job || !job->profile) return;
    std::error_code error;
    if (!std::filesystem::exists(job->sourcePath, error)) {
        const wxString text = LangString(kText_SourceMissing) + "\n" + ToWx(job->sourcePath);
        if (s_showMessage)
            s_showMessage(text);
        else
            wxMessageBox(text, LangString(kText_TrimTitle), wxOK | wxICON_INFORMATION, this);
        return;
    }
    // The engine plays one file at a time: the preview makes way for the dialog's player.
    m_companions->StopPreview();
    long start = static_cast<long>(WholeSecondsFromMicroseconds(job->profile->GetStartTime()));
    long duration = static_cast<long>(WholeSecondsFromMicroseconds(job->profile->GetDuration()));
    // A waiting job does not start while its part is being chosen.
    m_trimmedJob = job;
    const bool chosen = m_companions->TrimJob(*job, start, duration);
    m_trimmedJob = nullptr;
    if (!chosen) return;

    // An end at the job's end is kept as "to the end": the job's length in whole seconds drops
    // the fraction of its last second, which a duration of that length would cut off.
    const bool toTheEnd = start + duration >= job->duration;
    job->profile->SetVal("ss", Utils::ToTimeEx(static_cast<int>(start)));
    job->profile->SetVal("t", toTheEnd ? std::string("0") : std::to_string(duration));
    MediaListItemChangedHandler(row);
    const bool trimmed = start > 0 || !toTheEnd;
    job->imageFlag = trimmed ? 4 : -1;
    m_list->SetItemImageFlag(row, job->imageFlag);
    RefreshItemLength(row);
    m_list->Refresh();
    SaveJobs();
}

// --- Converting -----------------------------------------------------------------------------

void CMediaListWnd::StartTimer(int milliseconds) { m_timer.Start(milliseconds); }

void CMediaListWnd::OnBnClickedEncode(wxCommandEvent&) {
    if (!CanEncode()) return;
    // A preview goes on; it stops when the job it shows starts converting.
    m_queue.Encode(GetJobs());
    RefreshAllRows();
    StartTimer(250);
}

void CMediaListWnd::OnFileEncodeSelected(wxCommandEvent&) {
    if (!CanEncodeSelected()) return;
    m_queue.EncodeSelected(GetSelectedJobs());
    RefreshAllRows();
    StartTimer(250);
}

void CMediaListWnd::OnFilePauseSelected(wxCommandEvent&) {
    m_queue.PauseSelected(GetJobs(), GetSelectedJobs());
    RefreshAllRows();
}

void CMediaListWnd::OnFileStopSelected(wxCommandEvent&) {
    m_queue.StopSelected(GetJobs(), GetSelectedJobs());
    RefreshAllRows();
    ClearStatusWhenIdle();
    if (CJobQueue::HasClosingConverters(GetJobs())) StartTimer(250);
}

void CMediaListWnd::OnBnClickedStop(wxCommandEvent&) { StopEncoding(); }

bool CMediaListWnd::StopEncoding() {
    const bool stopped = m_queue.Stop(GetJobs());
    RefreshAllRows();
    ClearStatusWhenIdle();
    // The timer removes what stopped converters leave behind once they have ended.
    if (stopped && CJobQueue::HasClosingConverters(GetJobs())) StartTimer(250);
    return stopped;
}

void CMediaListWnd::StopForQuit() {
    const JobList jobs = GetJobs();
    m_queue.StopSelected(jobs, jobs);
    RefreshAllRows();
    if (HasLiveConverters()) StartTimer(250);
}

bool CMediaListWnd::HasLiveConverters() const {
    const JobList jobs = GetJobs();
    return std::any_of(jobs.begin(), jobs.end(),
                       [](const MediaItemData* job) { return job->converter && job->converter->IsChildRunning(); });
}

void CMediaListWnd::OnTimer(wxTimerEvent&) { Tick(); }

void CMediaListWnd::Tick() {
    const JobList selected = GetSelectedJobs();
    std::vector<std::pair<const ZemRedir*, int>> before;
    for (const MediaItemData* job : selected) before.emplace_back(job->converter.get(), job->status);
    const JobList jobs = GetJobs();
    const bool active = m_queue.Tick(jobs);
    RefreshAllRows();
    // A selected job that has just started or ended shows its log and status at once.
    for (size_t index = 0; index < selected.size(); ++index) {
        const std::pair<const ZemRedir*, int> now(selected[index]->converter.get(), selected[index]->status);
        if (now != before[index] && m_list->GetSelectedCount() == 1) {
            RefreshListItemLog(m_list->GetSelection());
            RefreshListItemStatus(m_list->GetSelection());
            break;
        }
    }
    if (!m_companions) return;
    if (active) {
        m_companions->ShowProgress(true, CJobQueue::GaugeValue(jobs));
        const std::optional<double> left = CJobQueue::QueueTimeLeft(jobs, std::chrono::steady_clock::now());
        m_companions->ShowQueueTimeLeft(
            left ? ReplaceFirst(g_language.GetString(kText_QueueTimeLeft), "%s", CTimeLeft::Format(*left))
                 : std::string());
        return;
    }
    m_companions->ShowProgress(false, 0);
    ClearStatusWhenIdle();
    if (!CJobQueue::HasClosingConverters(jobs)) m_timer.Stop();
}

void CMediaListWnd::ClearStatusWhenIdle() {
    if (!m_companions || IsEncoding(true)) return;
    m_companions->ShowQueueTimeLeft("");
    m_companions->WriteStatusText("");
    // A selected failed job keeps its reason in the status bar.
    if (m_list->GetSelectedCount() == 1) RefreshListItemStatus(m_list->GetSelection());
}

// --- Rows -----------------------------------------------------------------------------------

std::string CMediaListWnd::StatusText(const MediaItemData& job) {
    char percent[32];
    switch (job.status) {
    case JOB_READY: return "-";
    case JOB_CONVERTING: std::snprintf(percent, sizeof percent, "%d%%", CJobQueue::Percentage(job)); return percent;
    case JOB_WAITING: return g_language.GetString(kText_StatusWaiting);
    case JOB_PAUSED: return g_language.GetString(kText_StatusPaused);
    case JOB_RESUMING:
        if (!job.converter) return g_language.GetString(kText_StatusResuming);
        std::snprintf(percent, sizeof percent, "%d%%", CJobQueue::Percentage(job));
        return percent;
    case JOB_DONE: return g_language.GetString(kText_StatusCompleted);
    case JOB_STOPPED: return g_language.GetString(kText_StatusStopped);
    case JOB_UNUSABLE: return g_language.GetString(kText_StatusUnsupported);
    default: return g_language.GetString(kText_StatusFailed);
    }
}

void CMediaListWnd::RefreshItemStatus(const CColumnTreeItem& row) {
    MediaItemData* job = m_list->GetRecord(row);
    if (!job) return;
    if (job->status == JOB_CONVERTING || job->status == JOB_RESUMING) job->progress = CJobQueue::Percentage(*job);
    std::string text = StatusText(*job);
    if (const std::optional<double> left = CJobQueue::JobTimeLeft(*job, std::chrono::steady_clock::now()))
        text += "  " + ReplaceFirst(g_language.GetString(kText_JobTimeLeft), "%s", CTimeLeft::Format(*left));
    if (m_list->GetItemText(row, 4) != text) m_list->SetItemText(row, 4, text);
}

void CMediaListWnd::RefreshAllRows() {
    for (const CColumnTreeItem& row : m_list->GetJobRows()) RefreshItemStatus(row);
    SaveJobs();
    // The profile panel locks the settings of a selected job while its converter runs or is
    // paused, and unlocks them once it has ended: it hears of every such change.
    if (IsSelectedEncoding(false) != m_selectionBusy) NotifySelectedProfiles();
}

void CMediaListWnd::RefreshItemLength(const CColumnTreeItem& row) {
    const MediaItemData* job = m_list->GetRecord(row);
    if (!job) return;
    // The part that will be converted; a trimmed row carries its marker besides.
    const long seconds = std::lround(CJobQueue::JobLength(*job));
    char length[32];
    std::snprintf(length, sizeof length, " %02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (m_list->GetItemText(row, 1) != length) m_list->SetItemText(row, 1, length);
}

void CMediaListWnd::NotifySelectedProfiles() {
    m_selectionBusy = IsSelectedEncoding(false);
    if (!m_companions) return;
    ProfileList profiles;
    GetProfileList(profiles);
    m_companions->SelectedProfilesChanged(profiles);
}

void CMediaListWnd::OnSelectionChanged(CColumnTreeEvent& event) {
    if (m_companions) m_companions->StopPreview();
    MediaListItemChangedHandler(m_list->GetSelectedCount() == 1 ? m_list->GetSelection() : event.GetItem());
}

void CMediaListWnd::MediaListItemChangedHandler(const CColumnTreeItem& row) {
    // Edits made to the previously selected jobs' options are kept before the grid moves on.
    SaveJobs();
    RefreshListItemLog(row);
    RefreshListItemStatus(row);
    NotifySelectedProfiles();
}

void CMediaListWnd::RefreshListItemLog(const CColumnTreeItem& row) {
    MediaItemData* job = row.IsOk() ? m_list->GetRecord(row) : nullptr;
    if (m_companions) m_companions->ShowFileInfo(job);
    ZemLogSink* log = m_companions ? m_companions->GetLogSink() : nullptr;
    if (!log) return;
    m_logJob = job;
    m_companions->SelectLogJob(job);
    for (MediaItemData* each : GetJobs())
        if (each->converter) each->converter->SetLogWnd(nullptr);
    log->Clear();
    if (job && job->converter && job->status != JOB_READY && job->status != JOB_WAITING &&
        job->status != JOB_UNUSABLE) {
        job->converter->SetLogWnd(log);
        job->converter->PrintLog();
    }
    m_companions->ShowLog();
}

void CMediaListWnd::RefreshListItemStatus(const CColumnTreeItem& row) {
    MediaItemData* job = row.IsOk() ? m_list->GetRecord(row) : nullptr;
    if (!m_companions || !job) return;
    for (MediaItemData* each : GetJobs())
        if (each->converter) each->converter->SetStatusWnd(nullptr);
    ZemStatusSink* status = m_companions->AttachStatusSink();  // texts posted for the previous job are dropped
    if (!status) return;
    // The bar follows a converter while it converts or is paused; a finished or stopped job's
    // last progress line would be stale, while a failed job tells why it failed.
    if (job->status == JOB_FAILED)
        m_companions->WriteStatusText(CJobQueue::FailureReason(*job));
    else if (job->converter &&
             (job->status == JOB_CONVERTING || job->status == JOB_PAUSED || job->status == JOB_RESUMING))
        job->converter->SetStatusWnd(status);
    else
        m_companions->WriteStatusText("");
}

void CMediaListWnd::OnListKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Alt with an arrow moves the selected jobs, as the Edit menu's items do.
    if ((key == WXK_UP || key == WXK_DOWN || key == WXK_NUMPAD_UP || key == WXK_NUMPAD_DOWN) &&
        event.GetModifiers() == wxMOD_ALT) {
        MoveSelected(key == WXK_UP || key == WXK_NUMPAD_UP ? -1 : 1);
        return;
    }
    // Both keys that mean "delete" to users remove the selected jobs, as the Remove button does.
    if ((key != WXK_DELETE && key != WXK_BACK && key != WXK_NUMPAD_DELETE) || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    wxCommandEvent remove(wxEVT_BUTTON, ID_REMOVE_BUTTON);
    OnBnClickedRemove(remove);
}

void CMediaListWnd::OnItemMotion(wxMouseEvent& event) {
    event.Skip();
    const CColumnTreeItem row = m_list->HitTest(event.GetPosition());
    const MediaItemData* job = row.IsOk() ? m_list->GetRecord(row) : nullptr;
    const wxString reason = job && job->status == JOB_FAILED ? ToWx(CJobQueue::FailureReason(*job)) : wxString();
    wxWindow* items = m_list->GetItemWindow();
    const wxString current = items->GetToolTipText();
    if (reason == current) return;
    if (reason.empty())
        items->UnsetToolTip();
    else
        items->SetToolTip(reason);
}

void CMediaListWnd::OnContextMenu(CColumnTreeEvent& event) {
    wxMenu menu;
    menu.Append(MenuCommand(ID_ENCODE_SELECTED), LangMenu(ID_ENCODE_SELECTED));
    menu.Append(MenuCommand(ID_PAUSE_SELECTED), LangMenu(ID_PAUSE_SELECTED));
    menu.Append(MenuCommand(ID_STOP_SELECTED), LangMenu(ID_STOP_SELECTED));
    menu.AppendSeparator();
    menu.Append(MenuCommand(ID_MOVE_UP), LangMenu(ID_MOVE_UP) + "\tAlt+Up");
    menu.Append(MenuCommand(ID_MOVE_DOWN), LangMenu(ID_MOVE_DOWN) + "\tAlt+Down");
    menu.AppendSeparator();
    menu.Append(MenuCommand(ID_REMOVE), LangMenu(ID_REMOVE));
    menu.Enable(MenuCommand(ID_MOVE_UP), CanMove(-1));
    menu.Enable(MenuCommand(ID_MOVE_DOWN), CanMove(1));
    menu.Enable(MenuCommand(ID_ENCODE_SELECTED), CanEncodeSelected());
    menu.Enable(MenuCommand(ID_PAUSE_SELECTED), CanPauseOrStopSelected());
    menu.Enable(MenuCommand(ID_STOP_SELECTED), CanPauseOrStopSelected());
    menu.Enable(MenuCommand(ID_REMOVE), CanRemove());
    PopupMenu(&menu, ScreenToClient(m_list->GetItemWindow()->ClientToScreen(event.GetPoint())));
}

// --- Profiles -------------------------------------------------------------------------------

void CMediaListWnd::SetProfile(CProfile* profile) {
    m_profile = profile;
    if (!profile) return;
    for (const CColumnTreeItem& row : m_list->GetSelections()) {
        MediaItemData* job = m_list->GetRecord(row);
        if (!job || !job->profile) break;
        // A job whose converter runs or is paused keeps the settings it was started with: a
        // resumed converter could not take others, and the row must say what it makes.
        if (job->status == JOB_CONVERTING || job->status == JOB_PAUSED || job->status == JOB_RESUMING) continue;
        if (job->profile->GetProfileName(false) == profile->GetProfileName(false)) continue;
        const std::string outputName = job->profile->GetOutputName();
        const int dvdChain = JobDvdChain(*job->profile);
        const std::string dvdAngle = job->profile->GetVal("angle");
        job->profile = profile->Clone();
        job->profile->SetOutputName(outputName);
        // A DVD title's job converts the same title, from the same angle, whatever its profile.
        if (dvdChain > 0 && ChooseDvdTitle(*job, dvdChain) && job->profile->HasOption("angle") && !dvdAngle.empty())
            job->profile->SetVal("angle", dvdAngle);
        m_list->SetItemText(row, 3, job->profile->GetProfileShortName());
        m_list->SetItemImageFlag(row, -1);
        job->imageFlag = -1;
        RefreshItemLength(row);
    }
    SaveJobs();
}

void CMediaListWnd::GetProfileList(ProfileList& list) const {
    for (const CColumnTreeItem& row : m_list->GetSelections())
        if (const MediaItemData* job = m_list->GetRecord(row))
            if (job->profile) list.push_back(job->profile.get());
}

// --- State queries and enable rules ---------------------------------------------------------

JobList CMediaListWnd::GetJobs() const {
    JobList jobs;
    for (const CColumnTreeItem& row : m_list->GetJobRows())
        if (MediaItemData* job = m_list->GetRecord(row)) jobs.push_back(job);
    return jobs;
}

JobList CMediaListWnd::GetSelectedJobs() const {
    JobList jobs;
    for (const CColumnTreeItem& row : m_list->GetSelections())
        if (MediaItemData* job = m_list->GetRecord(row)) jobs.push_back(job);
    return jobs;
}

bool CMediaListWnd::IsEncoding(bool includeWaiting) const { return CJobQueue::IsEncoding(GetJobs(), includeWaiting); }

bool CMediaListWnd::IsSelectedEncoding(bool flag) const {
    const JobList selected = GetSelectedJobs();
    return std::any_of(selected.begin(), selected.end(), [flag](const MediaItemData* job) {
        return job->status == JOB_CONVERTING || job->status == JOB_RESUMING || (!flag && job->status == JOB_PAUSED);
    });
}

size_t CMediaListWnd::GetSelectedCount() const { return m_list->GetSelectedCount(); }
size_t CMediaListWnd::GetItemCount() const { return m_list->GetJobRows().size(); }

// Files may be added while jobs convert: they join the run.
bool CMediaListWnd::CanAdd() const { return true; }
// Busy jobs (converting, paused, or a converter still closing its file after a stop) keep their
// rows until they have ended; Remove and Clear take the others.
bool CMediaListWnd::CanRemove() const {
    const JobList selected = GetSelectedJobs();
    return std::any_of(selected.begin(), selected.end(),
                       [](const MediaItemData* job) { return !CJobQueue::IsBusy(*job); });
}
bool CMediaListWnd::CanClear() const {
    const JobList jobs = GetJobs();
    return std::any_of(jobs.begin(), jobs.end(), [](const MediaItemData* job) { return !CJobQueue::IsBusy(*job); });
}
bool CMediaListWnd::CanEncode() const { return GetItemCount() > 0; }
bool CMediaListWnd::CanStop() const { return GetItemCount() > 0 && IsEncoding(false); }
bool CMediaListWnd::CanTrim() const {
    const JobList selected = GetSelectedJobs();
    // The trim dialog plays the file: not one the probe could not read.
    return GetSelectedCount() == 1 && selected.size() == 1 && !CJobQueue::IsBusy(*selected[0]) &&
           selected[0]->status != JOB_UNUSABLE;
}
bool CMediaListWnd::CanEncodeSelected() const { return GetSelectedCount() > 0 && !IsSelectedEncoding(true); }
bool CMediaListWnd::CanPauseOrStopSelected() const { return IsSelectedEncoding(true); }

bool CMediaListWnd::CanMove(int step) const {
    // Some selected row has a row that is not selected next to it on that side.
    const std::vector<CColumnTreeItem> rows = m_list->GetJobRows();
    const long count = static_cast<long>(rows.size());
    for (long index = 0; index < count; ++index) {
        const long next = index + step;
        if (m_list->IsSelected(rows[index]) && next >= 0 && next < count && !m_list->IsSelected(rows[next]))
            return true;
    }
    return false;
}

void CMediaListWnd::MoveSelected(int step) {
    if (step == 0 || !CanMove(step)) return;
    const std::vector<CColumnTreeItem> rows = m_list->GetJobRows();
    const int count = static_cast<int>(rows.size());
    // Each selected row moves one step unless the end or a selected row that could not move
    // blocks it, so that a block of selected rows moves as one and rows at the end stay.
    std::vector<CColumnTreeItem> order = rows;
    int blocked = step < 0 ? -1 : count;
    for (int k = 0; k < count; ++k) {
        const int index = step < 0 ? k : count - 1 - k;
        if (!m_list->IsSelected(order[index])) continue;
        const int target = index + step;
        if (target == blocked) {
            blocked = index;
            continue;
        }
        std::swap(order[index], order[target]);
        blocked = target;
    }
    for (int index = 0; index < count; ++index) m_list->MoveItem(order[index], static_cast<size_t>(index));
    if (m_list->GetSelectedCount() > 0)
        m_list->EnsureVisible(m_list->GetSelections()[step < 0 ? 0 : m_list->GetSelectedCount() - 1]);
    SaveJobs();
}

void CMediaListWnd::OnUpdateButton(wxUpdateUIEvent& event) {
    switch (event.GetId()) {
    case ID_ADD_BUTTON: event.Enable(CanAdd()); break;
    case ID_REMOVE_BUTTON: event.Enable(CanRemove()); break;
    case ID_CLEAR_BUTTON: event.Enable(CanClear()); break;
    case ID_ENCODE_BUTTON: event.Enable(CanEncode()); break;
    case ID_STOP_BUTTON: event.Enable(CanStop()); break;
    case ID_TRIM_BUTTON: event.Enable(CanTrim()); break;
    default: event.Skip(); break;
    }
}

// --- Questions and news for the scheduler ---------------------------------------------------

std::function<int(const wxString&, const wxString&, long)> CMediaListWnd::s_askQuestion;

int CMediaListWnd::Ask(const wxString& text, const wxString& caption, long style) {
    if (s_askQuestion) return s_askQuestion(text, caption, style);
    return wxMessageBox(text, caption, style, this);
}

CJobQueueHost::RedoAnswer CMediaListWnd::AskConvertFinishedAgain() {
    // No is the default, so that Enter does not make copies of every finished file; Escape
    // (Cancel) starts nothing at all.
    switch (Ask(LangString(kText_ConvertAgainQuestion), LangString(kText_ConvertAgainCaption),
                wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION)) {
    case wxYES: return RedoAnswer::Yes;
    case wxNO: return RedoAnswer::No;
    default: return RedoAnswer::Cancel;
    }
}

bool CMediaListWnd::AskStopAll() {
    return Ask(LangString(kText_StopAllQuestion), LangString(kText_StopAllCaption),
               wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) == wxYES;
}

void CMediaListWnd::ShowPauseFailed() {
    wxMessageBox(LangString(kText_PauseFailed), LangString(kText_MessageTitle), wxOK, this);
}

void CMediaListWnd::EncodingStateChanged(bool active) { SetButtonStateImage(active); }

std::string CMediaListWnd::GetOutputFolder() { return LoadOutputDir(); }

void CMediaListWnd::JobStarted(MediaItemData& job, const std::string& commandLine) {
    job.runRecord = RunRecord::StartLines(std::time(nullptr), job.sourcePath, commandLine);
    m_runLog.Append(job.runRecord);
    RunRecordChanged(job);
}

void CMediaListWnd::JobEnded(MediaItemData& job) {
    const std::string line =
        RunRecord::EndLine(RunRecord::EndOf(job, std::time(nullptr), std::chrono::steady_clock::now()));
    job.runRecord += line;
    m_runLog.Append(line);
    RunRecordChanged(job);
}

void CMediaListWnd::RunRecordChanged(const MediaItemData& job) {
    if (!m_companions) return;
    if (&job == m_logJob) m_companions->SelectLogJob(&job);
    m_companions->ShowLog();
}

void CMediaListWnd::RunFinished(int converted, int failed) {
    if (m_companions) m_companions->RunFinished(converted, failed);
}

bool CMediaListWnd::MayStart(const MediaItemData& job) {
    if (&job == m_trimmedJob) return false;
    return !m_companions || !m_companions->IsEditingSettingsOf(job);
}

void CMediaListWnd::ConverterStarting(const MediaItemData& job) {
    // A job is not previewed and converted at once (a DVD title is read by one reader at a
    // time): the preview makes way before the converter starts.
    if (m_companions) m_companions->StopPreviewOf(job);
}

double CMediaListWnd::GetSourceLength(const CProfile* profile) const {
    if (!profile) return 0;
    for (const MediaItemData* job : GetJobs()) {
        if (job->profile.get() != profile) continue;
        const _ZemFileInfo& info = job->fileInfo;
        return info.hours * 3600.0 + info.minutes * 60.0 + info.seconds + SecondsFromMicroseconds(info.microseconds);
    }
    return 0;
}

const _ZemFileInfo* CMediaListWnd::GetSourceInfo(const CProfile* profile) const {
    if (!profile) return nullptr;
    for (const MediaItemData* job : GetJobs())
        if (job->profile.get() == profile) return &job->fileInfo;
    return nullptr;
}

void CMediaListWnd::SetButtonStateImage(bool active) {
    if (m_companions) m_companions->EncodingStateChanged(active);
    m_encodeShowsPause = active;
    m_encode->LoadButtonSkin(active ? "pause" : "encode", false,
                             wxSize(m_skinInfo.GetInt("BtnExtraWidth", "MediaList"), 0));
    m_encode->m_label = active ? LangDialog(kDialogText_Pause) : LangDialog(kDialogText_Encode);
    m_encode->m_labelAlignment = kLabelAlignment;
    PlaceChildren();  // the other caption may need another width
    m_encode->Refresh(false);
}
