#include "app/MainApp.h"

#include "app/AppStartup.h"
#include "app/BrowserAddress.h"
#include "app/InstanceAddress.h"
#include "app/MainFrame.h"
#include "app/SingleInstance.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaListWnd.h"
#include "lang/ZemLanguage.h"
#include "settings/AppPref.h"
#include "settings/BundleInfo.h"
#include "settings/BundleLocation.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"

#include <wx/image.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

std::vector<std::string> CMainApp::s_commandLine;

CMainApp::CMainApp() = default;
CMainApp::~CMainApp() = default;

void CMainApp::EnterBundleFolder() {
    const BundleLocation location = LocateBundle(CurrentExecutablePath());
    if (location.inBundle && chdir(location.folder.c_str()) != 0)
        std::cout << "cannot enter " << location.folder << ": " << std::strerror(errno) << std::endl;
    if (!location.appName.empty()) SetAppName(ToWx(location.appName));
}

void CMainApp::InitAppInfo(const CBundleInfo& bundle) { ::InitAppInfo(bundle, g_pref, std::cout); }

std::string CMainApp::GetDisplayName(const CBundleInfo& bundle) const {
    return ::GetDisplayName(bundle, SystemLanguageName(), g_pref.GetAppName());
}

bool CMainApp::OnInit() {
    // Files named on the command line are relative to the folder the caller was in.
    std::error_code noFolder;
    const std::string callerFolder = std::filesystem::current_path(noFolder).string();
    EnterBundleFolder();
    g_pref.SetAppName(FromWx(GetAppName()));
    // Files named on the command line (as a desktop's "Open with" passes them) become jobs.
    std::vector<std::string> files;
    for (int index = 1; index < argc; ++index)
        files.push_back(ResolveCommandLinePath(FromWx(argv[index]), callerFolder));
    // Names that are not UTF-8 go on as they are, so that the job list tells the user in its log
    // why it does not take them.
    for (size_t index = 1; index < s_commandLine.size(); ++index)
        if (!CMediaListWnd::IsUtf8Name(s_commandLine[index]))
            files.push_back(ResolveCommandLinePath(s_commandLine[index], callerFolder));

    // One window per settings folder: a later launch gives its files to the running one before
    // it reads or writes any setting, and ends.
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    m_instance = std::make_unique<CSingleInstance>();
    const CSingleInstance::Role role = m_instance->Claim(
        LocateInstance(g_pref.GetSettingsDir(), g_pref.GetAppName(), runtimeFolder ? runtimeFolder : ""), files);
    if (role != CSingleInstance::Role::primary) {
        m_handedOver = true;
        if (role == CSingleInstance::Role::no_answer) {
            std::cerr << g_pref.GetAppName() << ": the running instance did not take the files" << std::endl;
            m_handOverExitCode = 1;
        }
        return true;
    }

    CBundleInfo bundle;
    bundle.Load(g_pref.GetAppBuddleDir() + "/../Info.plist");
    g_pref.SetDisplayName(GetDisplayName(bundle));
    InitAppInfo(bundle);

    InitLanguage(g_pref, g_language, SystemLanguageName());
    g_skinMgr.SetSkinLibPath(g_pref.GetAppSkinDir());

    // The media libraries of today register their formats and codecs themselves.
    wxInitAllImageHandlers();

    CMainFrame* frame = new CMainFrame(ToWx(g_pref.GetDisplayName()));
    frame->Show(true);
    // The keyboard starts on the job list, the window's main part.
    frame->GetMediaList()->GetListCtrl()->SetFocus();
    if (!files.empty()) frame->GetMediaList()->AddFiles(files);
    m_instance->Listen(&CMainApp::TakeHandedOverFiles, [] { return GetMainFrm() && !GetMainFrm()->IsQuitting(); });
    return true;
}

int CMainApp::OnRun() { return m_handedOver ? m_handOverExitCode : wxApp::OnRun(); }

int CMainApp::OnExit() {
    // The socket and the lock go with the window, before the toolkit's own clean-up.
    m_instance.reset();
    RemoveForwardingPages();
    return wxApp::OnExit();
}

bool CMainApp::TakeHandedOverFiles(const std::vector<std::string>& files) {
    CMainFrame* frame = GetMainFrm();
    if (!frame || frame->IsQuitting()) return true;  // no window to take them any more
    if (!frame->IsEnabled()) return false;            // a modal dialog has the window
    if (!files.empty()) frame->GetMediaList()->AddFiles(files);
    if (frame->IsIconized()) frame->Iconize(false);
    frame->Show();
    frame->Raise();
    // Where the desktop keeps another window in front, the task bar shows that this one asks.
    if (!frame->IsActive()) frame->RequestUserAttention();
    return true;
}
