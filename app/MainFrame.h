#pragma once

#include <wx/frame.h>

#include <string>

class wxMenu;

/// The application's only top-level window: menus, and (as they arrive) the panels.
class CMainFrame : public wxFrame {
public:
    explicit CMainFrame(const wxString& title);
    ~CMainFrame() override;

    /// Re-reads every text of the window from the language table.
    void RefreshLanguage();
    /// Opens an address in the user's preferred program; false when no program could be asked.
    static bool LaunchBrowser(const std::string& url);

    /// "file://" address of the help page in the Resources folder.
    static std::string HelpUrl(const std::string& resourcesFolder);
    /// The feedback address as a browser understands it: an address without a scheme names a
    /// page in the Resources folder.
    static std::string ResolveAddress(const std::string& address, const std::string& resourcesFolder);

private:
    void BuildMenuBar();
    wxMenu* BuildLanguageMenu();
    void PlaceOnScreen(int width, int height);

    void OnLanguageSelection(wxCommandEvent& event);
    void OnHelpContents(wxCommandEvent& event);
    void OnFeedback(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnUpdateNeedsJobList(wxUpdateUIEvent& event);

    wxDECLARE_EVENT_TABLE();
};

/// The main window, or null before it exists and after it is gone.
CMainFrame* GetMainFrm();
