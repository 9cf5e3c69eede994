#pragma once

#include <wx/app.h>

#include <string>

class CBundleInfo;

/// The application object: start-up only.
class CMainApp : public wxApp {
public:
    bool OnInit() override;

private:
    /// Makes the folder that holds the bundle the working directory and names the application
    /// after the bundle, whatever the executable was started as.
    void EnterBundleFolder();
    void InitAppInfo(const CBundleInfo& bundle);
    std::string GetDisplayName(const CBundleInfo& bundle) const;
};

wxDECLARE_APP(CMainApp);
