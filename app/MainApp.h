#pragma once

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

class CBundleInfo;
class CSingleInstance;

/// The application object: start-up, and keeping to one window per settings folder.
class CMainApp : public wxApp {
public:
    CMainApp();
    ~CMainApp() override;
    bool OnInit() override;
    /// A launch that handed its files to the running window ends here, without a window.
    int OnRun() override;
    int OnExit() override;

    /// The command line's arguments as the system gave them, before the toolkit made text of
    /// them (it leaves out, with only a line on standard error, any that are not text in the
    /// system's encoding); set by main().
    static std::vector<std::string> s_commandLine;

private:
    /// Makes the folder that holds the bundle the working directory and names the application
    /// after the bundle, whatever the executable was started as.
    void EnterBundleFolder();
    void InitAppInfo(const CBundleInfo& bundle);
    std::string GetDisplayName(const CBundleInfo& bundle) const;
    /// Files a later launch handed over become jobs, as the command line's do, and the window
    /// comes to the front; false while the window is disabled (by a modal dialog or an
    /// application-modal progress dialog: they are offered again).
    static bool TakeHandedOverFiles(const std::vector<std::string>& files);

    std::unique_ptr<CSingleInstance> m_instance;
    bool m_handedOver = false;  // another instance runs for the settings folder: no window here
    int m_handOverExitCode = 0;  // 1 when the running instance did not take the files
};

wxDECLARE_APP(CMainApp);
