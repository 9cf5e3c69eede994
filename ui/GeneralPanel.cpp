/*
 * Builds the general preferences page and keeps it in step with the stored preferences. The
 * constructor creates the controls, each reading its starting value from g_pref, and then lays
 * them out in one column. Every change is written back to g_pref at once by its event handler.
 * While the `isEncoding` callback returns true, the update-UI handler disables the hidden
 * overwrite box and OnOverwrite ignores changes. The number of conversions and the DVD minimum may
 * change at any time.
 */
#include "ui/GeneralPanel.h"

#include "joblist/DvdTitles.h"
#include "joblist/JobQueue.h"
#include "lang/LangText.h"
#include "skin/Accessible.h"
#include "settings/AppPref.h"
#include "text/WxText.h"

#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cstdlib>

// clang-format off
wxBEGIN_EVENT_TABLE(CGeneralPanel, wxPanel)
    EVT_RADIOBOX(CGeneralPanel::ID_OVERWRITE, CGeneralPanel::OnOverwrite)
    EVT_COMBOBOX(CGeneralPanel::ID_PROGRESS_NUM, CGeneralPanel::OnSetProgressNum)
    EVT_SPINCTRL(CGeneralPanel::ID_DVD_MINIMUM, CGeneralPanel::OnSetDvdMinimum)
    EVT_UPDATE_UI(CGeneralPanel::ID_OVERWRITE, CGeneralPanel::OnUpdateControls)
wxEND_EVENT_TABLE()
// clang-format on

CGeneralPanel::CGeneralPanel(wxWindow* parent, std::function<bool()> isEncoding)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_isEncoding(std::move(isEncoding)) {
    CreateChildren();
    PlaceChildren();
}

void CGeneralPanel::CreateChildren() {
    const wxString options[] = {LangString(kText_OverwriteReplace), LangString(kText_OverwriteKeep)};
    m_overwrite = new wxRadioBox(this, ID_OVERWRITE, LangString(kText_OverwriteChoice), wxDefaultPosition,
                                 wxSize(440, -1), 2, options, 2, wxRA_SPECIFY_ROWS);
    // Stored nonzero means replace (selection 0) and zero means keep (selection 1), so the default
    // of 0 selects keep.
    m_overwrite->SetSelection(g_pref.GetInt("Overwrite", "Preferences", 0) != 0 ? 0 : 1);
    // The choice stays as stored; the job list reads it from the preferences.
    m_overwrite->Hide();

    m_label = new wxStaticText(this, wxID_ANY, LangString(kText_ConversionCountLabel));

    wxArrayString counts;
    // The choices are the texts "1" to "10".
    for (int count = 1; count <= 10; ++count) counts.Add(wxString::Format("%d", count));
    m_progressNum =
        new wxComboBox(this, ID_PROGRESS_NUM, wxEmptyString, wxDefaultPosition, wxDefaultSize, counts, wxCB_READONLY);
    LabelFieldBy(m_progressNum, m_label);
    // "2" is used when nothing is stored.
    const wxString stored = ToWx(g_pref.GetString("ProgressNum", "Preferences", "2"));
    // A read-only box can only show one of its choices; anything else stays blank but counts.
    const int index = m_progressNum->FindString(stored, true);
    // For a stored "12", no choice matches, so the box stays blank and the text is kept for
    // GetMaxProgressNum to report.
    if (index != wxNOT_FOUND)
        m_progressNum->SetSelection(index);
    else
        m_storedProgressNum = stored;

    m_dvdMinimumLabel = new wxStaticText(this, wxID_ANY, LangString(kText_DvdMinimumLabel));
    // The range is 0 to 86400 seconds, one day.
    m_dvdMinimum = new wxSpinCtrl(this, ID_DVD_MINIMUM, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 0, 24 * 3600,
                                  g_pref.GetInt(kDvdMinimumSecondsKey, "Preferences", kDvdMinimumSecondsDefault));
    m_dvdMinimumUnit = new wxStaticText(this, wxID_ANY, LangString(kText_SecondsUnit));
    LabelFieldBy(m_dvdMinimum, m_dvdMinimumLabel);
}

void CGeneralPanel::PlaceChildren() {
    auto* box = new wxBoxSizer(wxVERTICAL);
    // Spacers of 20 pixels sit at the top and bottom, 10 between groups and 5 between each label
    // and its field.
    box->Add(20, 20);
    box->Add(m_overwrite);
    box->Add(10, 10);
    box->Add(m_label);
    box->Add(5, 5);
    box->Add(m_progressNum);
    box->Add(10, 10);
    box->Add(m_dvdMinimumLabel);
    box->Add(5, 5);
    auto* dvdMinimum = new wxBoxSizer(wxHORIZONTAL);
    dvdMinimum->Add(m_dvdMinimum);
    // The unit label sits 5 pixels right of the field and is centred on it vertically.
    dvdMinimum->Add(m_dvdMinimumUnit, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
    box->Add(dvdMinimum);
    box->Add(20, 20);
    SetSizer(box);
}

bool CGeneralPanel::IsOverwrite() const { return m_overwrite->GetSelection() == 0; }

int CGeneralPanel::GetMaxProgressNum() const {
    // With no choice selected, the value that was stored and is not among the choices counts
    // instead.
    const wxString text =
        m_progressNum->GetSelection() != wxNOT_FOUND ? m_progressNum->GetValue() : m_storedProgressNum;
    return CJobQueue::ProgressNumFromText(FromWx(text));
}

void CGeneralPanel::OnOverwrite(wxCommandEvent&) {
    // The box is also disabled while encoding, through OnUpdateControls.
    if (IsEncoding()) return;
    // This is the reverse of the mapping used when loading: selection 0 (replace) stores 1.
    g_pref.PutInt("Overwrite", m_overwrite->GetSelection() == 0 ? 1 : 0, "Preferences");
}

void CGeneralPanel::OnSetProgressNum(wxCommandEvent&) {
    // Also while conversions run: the job list applies the new number at once.
    m_storedProgressNum.clear();
    g_pref.PutString("ProgressNum", FromWx(m_progressNum->GetValue()), "Preferences");
}

void CGeneralPanel::OnSetDvdMinimum(wxSpinEvent&) {
    // Unlike the overwrite choice, this value is stored even while encoding.
    g_pref.PutInt(kDvdMinimumSecondsKey, m_dvdMinimum->GetValue(), "Preferences");
}

// Bound only to ID_OVERWRITE, so the other fields stay enabled.
void CGeneralPanel::OnUpdateControls(wxUpdateUIEvent& event) { event.Enable(!IsEncoding()); }
