#pragma once

#include "app/MainMetrics.h"
#include "joblist/MediaListWnd.h"
#include "skin/SkinInfo.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AButton;
class CInfoDlg;
class CLogWnd;
class COutputPanel;
class CPropfileSet;
class CPlayerWnd;
class CTrimDlg;
class CStatusBarWnd;
class CTitleBar;
class wxDialog;
class wxGauge;
class wxMenu;
class wxNotificationMessageBase;

/// The application's only top-level window: the job list over the output panel, the progress
/// row and the status bar on the left; the profile panel over the player on the right; the menus.
class CMainFrame : public wxFrame, public CJobListCompanions {
public:
    explicit CMainFrame(const wxString& title);
    ~CMainFrame() override;

    void CreateChildren();
    void PlaceChildren();
    /// Loads the remembered skin into the catalogue; false when it did not load.
    bool InitSkin();
    /// Re-reads every text of the window from the language table.
    void RefreshLanguage();
    CMediaListWnd* GetMediaList() const { return m_mediaList; }
    COutputPanel* GetOutputPanel() const { return m_outputPanel; }
    CPropfileSet* GetProfilePanel() const { return m_profilePanel; }
    CPlayerWnd* GetPlayer() const { return m_player; }
    CInfoDlg* GetInfoDlg() const { return m_infoDlg; }

    CLogWnd* GetLogWnd() const { return m_logWnd; }
    CStatusBarWnd* GetStatusWnd() const { return m_statusBar; }

    // CJobListCompanions
    ZemLogSink* GetLogSink() override;
    void ShowLog() override;
    void SelectLogJob(const MediaItemData* job) override;
    ZemStatusSink* AttachStatusSink() override;
    void WriteStatusText(const std::string& text) override;
    void ShowFileInfo(const MediaItemData* job) override;
    void ShowProgress(bool shown, int value) override;
    void SelectedProfilesChanged(const ProfileList& profiles) override;
    void EncodingStateChanged(bool active) override;
    void ShowQueueTimeLeft(const std::string& text) override;
    void RunFinished(int converted, int failed) override;
    void StopPreview() override;
    void StopPreviewOf(const MediaItemData& job) override;
    bool IsEditingSettingsOf(const MediaItemData& job) override;
    bool TrimJob(const MediaItemData& job, long& startSeconds, long& durationSeconds) override;
    /// The trim dialog while it is open, else null.
    CTrimDlg* GetTrimDialog() const { return m_trimDialog; }

    /// The text of the last notice of a finished run (empty before the first).
    const wxString& GetLastNotice() const { return m_lastNotice; }
    /// Whether the window has been closed and waits for its converters to close their files.
    bool IsQuitting() const { return m_quitting; }

    /// Shows the dialogs of the menus (skin chooser, about); tests replace the modal loop.
    static std::function<int(wxDialog&)> s_showModal;

    /// Opens an address in the user's preferred program; false when no program could be asked
    /// or the address is not one to open (only web, mail and file addresses are).
    static bool LaunchBrowser(const std::string& url);
    /// "file://" address of the help page in the Resources folder.
    static std::string HelpUrl(const std::string& resourcesFolder);
    /// The feedback address as a browser understands it: an address without a scheme names a
    /// page in the Resources folder.
    static std::string ResolveAddress(const std::string& address, const std::string& resourcesFolder);

private:
    void ReadMetrics();
    /// Once shown, when the toolkit's controls and menu bar have their real sizes: the least
    /// window size again, and a window smaller than it grows.
    void FitToFont();
    void LoadBackdrop();
    /// The application icon in every size the bundle holds, for the window manager and task bar.
    void LoadIcons();
    void BuildMenuBar();
    wxMenu* BuildLanguageMenu();
    void PlaceOnScreen(int width, int height);

    void OnLanguageSelection(wxCommandEvent& event);
    void OnHelpContents(wxCommandEvent& event);
    void OnFeedback(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLogButton(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    void OnShowInformation(wxCommandEvent& event);
    void OnJobCommand(wxCommandEvent& event);
    void OnUpdateJobCommand(wxUpdateUIEvent& event);
    void OnChangeSkin(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    /// Metrics, backdrop, the log button and the layout from the skin now in use.
    void ReloadSkin();
    int ShowDialog(wxDialog& dialog);
    void OnQuitWait(wxTimerEvent& event);

    class FrameSkin;
    std::unique_ptr<FrameSkin> m_frameSkin;
    CSkinInfo m_skinInfo;
    _MainMetrics m_metrics;
    CTitleBar* m_titleBar = nullptr;
    CMediaListWnd* m_mediaList = nullptr;
    CPropfileSet* m_profilePanel = nullptr;
    CPlayerWnd* m_player = nullptr;
    CTrimDlg* m_trimDialog = nullptr;
    COutputPanel* m_outputPanel = nullptr;
    CStatusBarWnd* m_statusBar = nullptr;
    wxGauge* m_gauge = nullptr;
    CLogWnd* m_logWnd = nullptr;
    CInfoDlg* m_infoDlg = nullptr;
    AButton* m_logButton = nullptr;
    wxString m_title;  // the title without the progress of a run
    wxString m_lastNotice;
    // The notice of the last finished run: the desktop's, or the toolkit's own popup where the
    // desktop has no notification service. Kept until the next one replaces it.
    std::unique_ptr<wxNotificationMessageBase> m_notice;
    bool m_quitting = false;
    wxTimer m_quitWait;  // while quitting: polls until every converter has closed its file

    wxDECLARE_EVENT_TABLE();
};

/// The main window, or null before it exists and after it is gone.
CMainFrame* GetMainFrm();
