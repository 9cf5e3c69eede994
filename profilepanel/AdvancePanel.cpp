/*
 * Shows the enabled-profile list as a check list box and writes it back to the list file after
 * every change. The constructor runs three steps in order: CreateChildren makes the controls,
 * InitListBox loads m_profiles and adds one item per profile, and PlaceChildren lays them out.
 * Item i of the box always stands for profile i, so a click or Select all / Unselect all copies
 * every mark back by index and saves. IsNoneProfileChecked is the test the dialog makes before
 * leaving the page.
 */
#include "profilepanel/AdvancePanel.h"

#include "lang/LangText.h"
#include "settings/AppPref.h"
#include "skin/Accessible.h"
#include "text/WxText.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Empty by default, so IsNoneProfileChecked uses the message box.
std::function<void(const wxString&, const wxString&)> CAdvancePanel::s_showMessage;

// clang-format off
wxBEGIN_EVENT_TABLE(CAdvancePanel, wxPanel)
    EVT_CHECKLISTBOX(wxID_ANY, CAdvancePanel::OnCheckProfile)
    EVT_BUTTON(CAdvancePanel::ID_SEL_ALL, CAdvancePanel::OnSelAll)
    EVT_BUTTON(CAdvancePanel::ID_UNSEL_ALL, CAdvancePanel::OnUnselAll)
wxEND_EVENT_TABLE()
// clang-format on

CAdvancePanel::CAdvancePanel(wxWindow* parent)
    : CAdvancePanel(parent, g_pref.GetAppProfileDir(), g_pref.GetSettingsDir() + "/preferences.ini") {}

CAdvancePanel::CAdvancePanel(wxWindow* parent, const std::string& profileFolder, const std::string& listPath)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_profiles(profileFolder, listPath) {
    // InitListBox fills m_listBox and PlaceChildren adds the controls to sizers, so both need
    // CreateChildren to have run first.
    CreateChildren();
    InitListBox();
    PlaceChildren();
}

void CAdvancePanel::CreateChildren() {
    wxString text = LangString(kText_ProfilesExplanation);
    // The language text holds a backslash followed by n where a line should break; this turns each
    // one into a real line break.
    text.Replace("\\n", "\n");
    m_text = new wxStaticText(this, wxID_ANY, text);
    m_listBox = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(440, 250));
    LabelFieldBy(m_listBox, m_text);
    m_selAll = new wxButton(this, ID_SEL_ALL, LangString(kText_SelectAll));
    m_unselAll = new wxButton(this, ID_UNSEL_ALL, LangString(kText_UnselectAll));
}

void CAdvancePanel::InitListBox() {
    m_profiles.Load();
    // Emptying first lets a reload start over instead of adding to the old items.
    m_listBox->Clear();
    for (size_t index = 0; index < m_profiles.GetCount(); ++index) {
        // Items are added in profile index order; SaveChecks relies on item i matching profile i.
        const unsigned int item = m_listBox->Append(ToWx(m_profiles.GetLabel(index)));
        m_listBox->Check(item, m_profiles.IsChecked(index));
    }
}

void CAdvancePanel::PlaceChildren() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_selAll);
    // A 5 px gap between the two buttons and a 10 px gap after the second.
    row->Add(5, 5);
    row->Add(m_unselAll);
    row->Add(10, 10);

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_text);
    box->Add(10, 10);
    // As wide as the explanation above it, so that the buttons below end where the list ends.
    box->Add(m_listBox, 0, wxEXPAND);
    box->Add(15, 15);
    box->Add(row, 0, wxALIGN_RIGHT);
    box->Add(15, 15);
    SetSizer(box);
}

bool CAdvancePanel::IsNoneProfileChecked() {
    // Nothing is shown and false is returned while at least one profile is checked.
    if (!m_profiles.IsNoneChecked()) return false;
    const wxString text = LangString(kText_NoProfileChecked);
    if (s_showMessage)
        s_showMessage(text, "Message");
    else
        wxMessageBox(text, "Message", wxOK | wxCENTRE, wxGetTopLevelParent(this));
    return true;
}

void CAdvancePanel::SaveChecks() {
    for (size_t index = 0; index < m_profiles.GetCount(); ++index)
        m_profiles.SetChecked(index, m_listBox->IsChecked(static_cast<unsigned int>(index)));
    // A file that cannot be written leaves the previous list in force; there is nothing the
    // user could do about it here.
    m_profiles.Save();
}

void CAdvancePanel::CheckAll(bool checked) {
    // Check() sends no check list box event, so the marks are saved here rather than by
    // OnCheckProfile.
    for (unsigned int item = 0; item < m_listBox->GetCount(); ++item) m_listBox->Check(item, checked);
    SaveChecks();
}

// Each single click rewrites the whole list, not just the clicked item.
void CAdvancePanel::OnCheckProfile(wxCommandEvent&) { SaveChecks(); }

void CAdvancePanel::OnSelAll(wxCommandEvent&) { CheckAll(true); }

void CAdvancePanel::OnUnselAll(wxCommandEvent&) { CheckAll(false); }
