#include "app/MainApp.h"

#include "app/AppStartup.h"
#include "app/MainFrame.h"
#include "joblist/MediaListWnd.h"
#include "lang/ZemLanguage.h"
#include "settings/AppPref.h"
#include "settings/BundleInfo.h"
#include "settings/BundleLocation.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"

#include <wx/image.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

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
    // Files named on the command line (as a desktop's "Open with" passes them) become jobs.
    std::vector<std::string> files;
    for (int index = 1; index < argc; ++index)
        files.push_back(ResolveCommandLinePath(FromWx(argv[index]), callerFolder));
    if (!files.empty()) frame->GetMediaList()->AddFiles(files);
    return true;
}
