#pragma once

#include <wx/panel.h>

#include <functional>
#include <string>

class wxButton;
class wxStaticText;
class wxTextCtrl;

/// The snapshot page of the preferences dialog: the folder where the player saves snapshots,
/// a button to choose another and one to open it in the file manager. The folder is kept as
/// "Preferences"/"SnapPath" (see SnapFolder.h).
class CSnapPanel : public wxPanel {
public:
    enum {
        ID_SNAP_BROWSE = 1109,
        ID_SNAP_OPEN = 1113,
    };

    explicit CSnapPanel(wxWindow* parent);

    void CreateChildren();
    void PlaceChildren();

    /// The snapshot folder, created when nothing of its name exists.
    static std::string GetSnapPath();

    /// Stand-ins for the user and the desktop. When set, `s_chooseFolder` answers in place of
    /// the folder chooser (true and the folder for OK, false for cancel), `s_showMessage` in
    /// place of the message box, and `s_openFolder` opens a folder instead of the file manager.
    static std::function<bool(const std::string& startFolder, std::string& chosen)> s_chooseFolder;
    static std::function<void(const wxString& text, const wxString& caption)> s_showMessage;
    static std::function<void(const std::string& folder)> s_openFolder;

    wxTextCtrl* GetPathBox() const { return m_pathBox; }
    std::string GetShownPath() const;

    void OnBrowse(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);

private:
    bool ChooseFolder(const std::string& startFolder, std::string& chosen);
    void ShowRefusal();

    wxStaticText* m_label = nullptr;
    wxTextCtrl* m_pathBox = nullptr;
    wxButton* m_browseButton = nullptr;
    wxButton* m_openButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
