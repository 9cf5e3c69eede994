/*
 * Runs the snapshot page: a read-only box shows the folder, Browse replaces it and Open hands it
 * to the desktop. Browse goes from the shown path through a chooser and an acceptance check to
 * both the box and the stored "SnapPath"; a refused folder changes neither. The three static
 * hooks, empty unless set, take the place of the folder chooser, the message box and the launcher.
 */
#include "ui/SnapPanel.h"

#include "lang/LangText.h"
#include "skin/Accessible.h"
#include "settings/AppPref.h"
#include "settings/SnapFolder.h"
#include "text/WxText.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

std::function<bool(const std::string&, std::string&)> CSnapPanel::s_chooseFolder;
std::function<void(const wxString&, const wxString&)> CSnapPanel::s_showMessage;
std::function<void(const std::string&)> CSnapPanel::s_openFolder;

// clang-format off
wxBEGIN_EVENT_TABLE(CSnapPanel, wxPanel)
    EVT_BUTTON(CSnapPanel::ID_SNAP_BROWSE, CSnapPanel::OnBrowse)
    EVT_BUTTON(CSnapPanel::ID_SNAP_OPEN, CSnapPanel::OnOpen)
wxEND_EVENT_TABLE()
// clang-format on

CSnapPanel::CSnapPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER) {
    CreateChildren();
    PlaceChildren();
}

std::string CSnapPanel::GetSnapPath() { return LoadSnapPath(); }

void CSnapPanel::CreateChildren() {
    // Read-only, so the box changes only through Browse and keeps matching the stored folder.
    m_pathBox = new wxTextCtrl(this, wxID_ANY, ToWx(GetSnapPath()), wxDefaultPosition, wxSize(440, -1), wxTE_READONLY);
    m_browseButton = new wxButton(this, ID_SNAP_BROWSE, LangString(kText_SnapshotBrowse));
    m_openButton = new wxButton(this, ID_SNAP_OPEN, LangDialog(kDialogText_OpenFolder));
    m_label = new wxStaticText(this, wxID_ANY, LangString(kText_SnapshotFolderLabel));
    LabelFieldBy(m_pathBox, m_label);
}

void CSnapPanel::PlaceChildren() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(10, 10);
    row->Add(m_browseButton);
    row->Add(3, 3);
    row->Add(m_openButton);

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(40, 40);
    box->Add(m_label);
    box->Add(15, 15);
    box->Add(m_pathBox);
    box->Add(15, 15);
    box->Add(row, 0, wxALIGN_RIGHT);
    box->Add(70, 70);
    SetSizer(box);
}

std::string CSnapPanel::GetShownPath() const { return FromWx(m_pathBox->GetValue()); }

bool CSnapPanel::ChooseFolder(const std::string& startFolder, std::string& chosen) {
    // A set hook answers alone and no dialog opens; the chooser itself is parented to the
    // top-level window.
    if (s_chooseFolder) return s_chooseFolder(startFolder, chosen);
    wxDirDialog chooser(wxGetTopLevelParent(this), wxEmptyString, ToWx(startFolder),
                        wxDD_DEFAULT_STYLE | wxDD_NEW_DIR_BUTTON);
    if (chooser.ShowModal() != wxID_OK) return false;
    chosen = FromWx(chooser.GetPath());
    return true;
}

void CSnapPanel::ShowRefusal() {
    const wxString text = LangString(kText_SnapshotFolderNotWritable);
    const wxString caption = ToWx(g_pref.GetString("Package", "Application", "Quillmark"));
    if (s_showMessage)
        s_showMessage(text, caption);
    else
        wxMessageBox(text, caption, wxOK, wxGetTopLevelParent(this));
}

void CSnapPanel::OnBrowse(wxCommandEvent&) {
    std::string start = GetShownPath();
    // A shown folder that no longer exists would give the chooser nowhere to start, so the default
    // snapshot folder is offered instead.
    if (!wxFileName::DirExists(ToWx(start))) start = DefaultSnapPath();
    std::string chosen;
    if (!ChooseFolder(start, chosen)) return;
    // On refusal, both the box and the stored preference keep the previous folder.
    if (!IsSnapFolderAccepted(chosen)) {
        ShowRefusal();
        return;
    }
    // ChangeValue sends no text event, and the store follows so the preference always matches the
    // box.
    m_pathBox->ChangeValue(ToWx(chosen));
    StoreSnapPath(chosen);
}

void CSnapPanel::OnOpen(wxCommandEvent&) {
    const std::string folder = GetShownPath();
    StoreSnapPath(folder);
    wxGetTopLevelParent(this)->Refresh();
    const wxString name = ToWx(folder);
    // An empty or absent path opens nothing and shows no message; an existing file of that name is
    // still passed on to be opened.
    if (folder.empty() || !(wxFileName::DirExists(name) || wxFileName::FileExists(name))) return;
    if (s_openFolder)
        s_openFolder(folder);
    else
        wxLaunchDefaultApplication(name);
}
