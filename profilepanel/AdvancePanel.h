#pragma once

#include "profile/EnabledProfiles.h"

#include <wx/panel.h>

#include <functional>

class wxButton;
class wxCheckListBox;
class wxStaticText;

/// The profile page of the preferences dialog: one check box per profile file, choosing which
/// profiles the profile list offers. Every change rewrites `preferences.ini` at once.
class CAdvancePanel : public wxPanel {
public:
    enum {
        ID_SEL_ALL = 1080,
        ID_UNSEL_ALL = 1081,
    };

    /// Lists the profile files of the resource folder's "profile" folder and checks those that
    /// `preferences.ini` (in the settings folder) names, or all of them without that file.
    explicit CAdvancePanel(wxWindow* parent);
    /// The same with other folders; `listPath` is the full path of the list file.
    CAdvancePanel(wxWindow* parent, const std::string& profileFolder, const std::string& listPath);

    /// True, after telling the user, when the user changed the list and it names no profile:
    /// the dialog must then stay on this page.
    bool IsNoneProfileChecked();
    /// Whether the user changed the list; once true it stays true.
    bool IsChanged() const { return m_profiles.IsChanged(); }
    int GetEnabledCount() const { return m_profiles.GetEnabledCount(); }

    /// When set, shown in place of the message box (text, caption).
    static std::function<void(const wxString& text, const wxString& caption)> s_showMessage;

    wxCheckListBox* GetListBox() const { return m_listBox; }
    const CEnabledProfiles& GetProfiles() const { return m_profiles; }

    void OnCheckProfile(wxCommandEvent& event);
    void OnSelAll(wxCommandEvent& event);
    void OnUnselAll(wxCommandEvent& event);

private:
    void CreateChildren();
    void InitListBox();
    void PlaceChildren();
    /// Takes the list box's check marks and rewrites the list file.
    void SaveChecks();
    void CheckAll(bool checked);

    CEnabledProfiles m_profiles;
    wxStaticText* m_text = nullptr;
    wxCheckListBox* m_listBox = nullptr;
    wxButton* m_selAll = nullptr;
    wxButton* m_unselAll = nullptr;

    wxDECLARE_EVENT_TABLE();
};
