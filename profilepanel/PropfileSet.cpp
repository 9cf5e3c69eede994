/*
 * Runs the side bar. It lists the .pf files of the application's profile folder, filtered by the
 * enabled names, and shows either the general controls or the hidden option grid. Choosing a
 * template passes it to the job list and the grid. RefreshProfileList then loads the quality boxes
 * and output name from m_currentProfiles, which holds the selected jobs' profiles or the template
 * alone, and edits write back to those profiles. m_filling is raised while the panel fills its own
 * controls, so the handlers ignore the events this raises. The last entry of the profile choice
 * and of each quality box opens a prompt instead of holding a value.
 */
#include "profilepanel/PropfileSet.h"

#include "base/AsciiCase.h"
#include "joblist/MediaListWnd.h"
#include "joblist/TrackChoices.h"
#include "lang/LangText.h"
#include "profile/EnabledProfiles.h"
#include "profile/ProfileFromFile.h"
#include "profilepanel/AdvPropCtrl.h"
#include "profilepanel/DRMListCtrl.h"
#include "profilepanel/FlyWord.h"
#include "settings/AppPref.h"
#include "skin/AButton.h"
#include "skin/Accessible.h"
#include "skin/SkinColour.h"
#include "skin/SkinMgr.h"
#include "skin/SkinPainter.h"

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <filesystem>

namespace {

enum ControlId {
    ID_PANEL = 1062,
    ID_GENERAL = 1064,
    ID_ADVANCE = 1065,
    ID_PROFILE_LIST = 1018,
    ID_AUDIO_QUALITY = 1056,
    ID_VIDEO_QUALITY = 1054,
    ID_OUTPUT_NAME = 1020,
};

constexpr int kMargin = 20;
constexpr int kCorner = 5;
constexpr int kCentred = AButton::ALIGN_CENTRE_H | AButton::ALIGN_CENTRE_V;

// Falls back to the word "Custom" when the language has no text for it.
wxString CustomWord() {
    const wxString custom = LangString(kText_Custom);
    return custom.empty() ? wxString("Custom") : custom;
}

// The label of each quality box's last entry; QualityChanged recognises that entry by its
// position, not by this text.
wxString CustomEntry() { return CustomWord() + " (...)"; }

}  // namespace

// The default prompt has no parent and starts empty; `value` is written only when it ends with OK,
// and false is returned otherwise.
std::function<bool(const wxString&, const wxString&, wxString&)> CPropfileSet::s_askValue =
    [](const wxString& caption, const wxString& explanation, wxString& value) {
        wxTextEntryDialog dialog(nullptr, explanation, caption, wxEmptyString);
        if (dialog.ShowModal() != wxID_OK) return false;
        value = dialog.GetValue();
        return true;
    };

// clang-format off
wxBEGIN_EVENT_TABLE(CPropfileSet, CSkinPanel)
    EVT_CHOICE(ID_AUDIO_QUALITY, CPropfileSet::OnAudioQualityChange)
    EVT_CHOICE(ID_VIDEO_QUALITY, CPropfileSet::OnVideoQualityChange)
    EVT_CHOICE(ID_PROFILE_LIST, CPropfileSet::OnCbnSelchangeProfile)
    EVT_BUTTON(ID_GENERAL, CPropfileSet::OnGeneral)
    EVT_BUTTON(ID_ADVANCE, CPropfileSet::OnAdvance)
    EVT_TEXT(ID_OUTPUT_NAME, CPropfileSet::OnChangePath)
    EVT_SIZE(CPropfileSet::OnSizeEvent)
wxEND_EVENT_TABLE()
// clang-format on

CPropfileSet::CPropfileSet(wxWindow* parent, CMediaListWnd* jobList)
    : CSkinPanel(parent, ID_PANEL), m_jobList(jobList) {
    // Children are created before PlaceChildren, which reads the buttons' and captions' sizes.
    CreateChildren();
    PlaceChildren();
    g_skinMgr.AddItem(this);
}

CPropfileSet::~CPropfileSet() = default;

void CPropfileSet::CreateChildren() {
    m_general = new AButton(this, ID_GENERAL, wxPoint(0, 0), wxSize(112, 30));
    m_advance = new AButton(this, ID_ADVANCE, wxPoint(0, 0), wxSize(112, 30));
    m_profileList = new wxChoice(this, ID_PROFILE_LIST);
    // Video above audio, on the screen and for Tab.
    m_videoQuality = new wxChoice(this, ID_VIDEO_QUALITY);
    m_audioQuality = new wxChoice(this, ID_AUDIO_QUALITY);
    m_outputName = new wxTextCtrl(this, ID_OUTPUT_NAME);
    // One caption per row: profile, video quality, audio quality and output name. RefreshLanguage
    // labels them in this order, and PlaceChildren places them in the same order.
    for (int index = 0; index < 4; ++index) {
        m_captions[index] = new wxFlyWord(this, wxID_ANY, wxEmptyString);
        wxFont font = m_captions[index]->GetFont();
        font.SetPointSize(11);
        m_captions[index]->SetFont(font);
    }
    for (AButton* button : {m_general, m_advance}) button->m_labelAlignment = kCentred;
    m_grid = new CAdvPropCtrl(this);
    // Hidden until ShowPage shows the advanced page.
    m_grid->Hide();
    // A start time or duration typed into the grid is held within the job's file.
    m_grid->GetGrid()->SetSourceLength(
        [this](const CProfile& profile) { return m_jobList ? m_jobList->GetSourceLength(&profile) : 0.0; });
    // The track rows offer the tracks of the job's own file.
    m_grid->GetGrid()->SetSourceTracks([this](const CProfile& profile, const std::string& option) {
        // Without a job list or file information, the track rows get an empty choice list.
        const _ZemFileInfo* info = m_jobList ? m_jobList->GetSourceInfo(&profile) : nullptr;
        return info ? TrackChoicesOf(*info, option, profile.GetFormatString()) : TrackChoiceList();
    });
    // RefreshLanguage runs while m_templates is still empty, so it only labels the controls and
    // adds the custom entry; InitProfile then fills the list.
    RefreshLanguage();
    InitProfile();
}

void CPropfileSet::PlaceChildren() {
    // Size events may arrive before the children exist.
    if (!m_general) return;
    const wxSize client = GetClientSize();
    const int W = client.x;
    const int Hb = m_general->GetSize().y;
    // Rows stay at least 40 pixels wide, even when the panel is narrower than its two margins.
    const int width = std::max(40, W - 2 * kMargin);
    // The page buttons' plates hold their captions in this desktop's font, with the room around
    // them the skins draw for (about 12 pixels at the sides, 4 above and below).
    for (AButton* button : {m_general, m_advance}) {
        const wxSize caption = button->GetLabelExtent();
        // A button with no label gets an empty least size. Example: a 60 by 14 caption gives a
        // plate of at least 84 by 22.
        button->SetLeastSize(button->m_label.empty() ? wxSize() : caption + wxSize(24, 8));
    }
    m_general->Move(0, 0);
    m_advance->Move(W - m_advance->GetSize().x, 0);
    // Nominal tops measured from just below the page buttons, since Hb is added to each.
    const std::pair<wxWindow*, int> rows[] = {
        {m_captions[0], 20},  {m_profileList, 40},   {m_captions[1], 90},  {m_videoQuality, 110},
        {m_captions[2], 145}, {m_audioQuality, 165}, {m_captions[3], 215}, {m_outputName, 235},
    };
    // The rows keep their places, moved down only where this desktop's controls are taller.
    int nextFree = 0;
    for (const auto& [window, top] : rows) {
        const bool isCaption = dynamic_cast<wxFlyWord*>(window) != nullptr;
        // Example with Hb 30: caption 0 goes at 50 and, if 17 high, frees 69; the profile list
        // goes at max(70, 69) = 70 and, if 24 high, frees 100; caption 1 goes at 120.
        const int y = std::max(top + Hb, nextFree);
        // A field is never lower than a line of its text and its frame (the toolkit may give a
        // smaller height than large fonts need).
        const int height = isCaption ? -1 : std::max(window->GetBestSize().y, window->GetCharHeight() + 8);
        window->SetSize(kMargin, y, isCaption ? -1 : width, height);
        // Two pixels of gap follow a caption, six follow a field.
        nextFree = y + window->GetSize().y + (isCaption ? 2 : 6);
    }
    int widest = 0;
    for (const wxFlyWord* caption : m_captions) widest = std::max(widest, caption->GetBestSize().x);
    // Least width fits both page buttons plus 2, or the widest caption plus both margins; least
    // height is the bottom of the last row plus a margin. It is measured from the laid-out rows
    // even while they are hidden.
    m_leastSize =
        wxSize(std::max(m_general->GetSize().x + m_advance->GetSize().x + 2, widest + 2 * kMargin), nextFree + kMargin);
    // The grid fills the panel below the buttons, inset one pixel at each side and clamped at
    // zero.
    if (m_grid) m_grid->SetSize(1, Hb + 2, std::max(0, W - 2), std::max(0, client.y - Hb - 1));
    Refresh(false);
}

bool CPropfileSet::LoadSkin(const std::string& skinFolder) {
    const bool loaded = CSkinPanel::LoadSkin(skinFolder);
    // True goes to the button of the page now shown.
    m_general->Load2Button("general", !m_advanced);
    m_advance->Load2Button("advance", m_advanced);
    if (m_grid) m_grid->LoadSkin(skinFolder);
    const int weight = SkinTextWeight(m_skinInfo);  // one read of the description for all four
    for (wxWindow* caption : m_captions) {
        if (!caption) continue;
        wxFont font = caption->GetFont();
        font.SetNumericWeight(weight);
        caption->SetFont(font);
    }
    // Font weight changes the captions' sizes, so the layout is redone.
    PlaceChildren();
    return loaded;
}

void CPropfileSet::DrawBackGround(wxDC* dc) {
    // Paints nothing without a background image, or when the SideBar section's BgMode is not zero.
    if (!GetBackground() || m_skinInfo.GetInt("BgMode", "SideBar") != 0) return;
    PaintNineSliceClipped(*dc, *GetBackground(), kCorner, GetClientSize());
}

std::string CPropfileSet::EntryLabel(const CProfile& profile) const {
    // Example: name "Phone" with extension "mp4" gives "Phone  (*.mp4)".
    return profile.GetProfileName(false) + "  (*." + profile.GetDefExt() + ")";
}

void CPropfileSet::InitProfile() {
    // Clearing and appending below would otherwise reach OnCbnSelchangeProfile.
    m_filling = true;
    m_profileList->Clear();
    m_enabledNames.clear();
    std::vector<std::string> listed;
    CEnabledProfiles::ReadList(g_pref.GetSettingsDir() + "/preferences.ini", listed);
    for (std::string& line : listed) {
        // A trailing CR is stripped and blank lines are dropped. An empty list lets every profile
        // through (see the check below).
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) m_enabledNames.push_back(line);
    }
    // Cleared only after the choice has lost the client-data pointers into these templates.
    m_templates.clear();
    m_currentTemplate = nullptr;
    std::vector<std::string> files;
    std::error_code error;
    // A read error ends the scan quietly; a missing folder leaves no templates and only the custom
    // entry.
    for (std::filesystem::directory_iterator it(g_pref.GetAppProfileDir(), error), end; !error && it != end;
         it.increment(error))
        if (it->path().extension() == ".pf") files.push_back(it->path().string());
    // A steady order whatever the file system's: by file name.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        auto profile = std::make_unique<CProfileFromFile>(file);
        // A file with no profile name is skipped.
        if (profile->GetProfileName(false).empty()) continue;
        const std::string name = std::filesystem::path(file).filename().string();
        // Enabled names are compared with the whole file name, extension included.
        if (!m_enabledNames.empty() &&
            std::find(m_enabledNames.begin(), m_enabledNames.end(), name) == m_enabledNames.end())
            continue;
        // The client data points at the template owned by m_templates, so it stays valid until the
        // next InitProfile.
        m_profileList->Append(ToWx(EntryLabel(*profile)), profile.get());
        m_templates.push_back(std::move(profile));
    }
    if (!m_templates.empty()) {
        // The saved name is matched case-insensitively as a part of each template's full name, and
        // the first match wins. With no saved name "iPod" is looked for, and when nothing matches,
        // entry 0 stays.
        std::string wanted = g_pref.GetString("last_profile", "Preferences", "");
        if (wanted.empty()) wanted = "iPod";
        m_selectedProfile = 0;
        for (size_t index = 0; index < m_templates.size(); ++index) {
            if (AsciiLower(m_templates[index]->GetProfileName(true)).find(AsciiLower(wanted)) != std::string::npos) {
                m_selectedProfile = static_cast<int>(index);
                break;
            }
        }
        m_profileList->SetSelection(m_selectedProfile);
    }
    // The custom entry's index is always m_templates.size().
    m_profileList->Append(CustomWord() + "...");
    m_filling = false;
    if (!m_templates.empty()) {
        // Replayed after m_filling is lowered, so the chosen template reaches the job list and the
        // grid.
        wxCommandEvent chosen(wxEVT_CHOICE, ID_PROFILE_LIST);
        OnCbnSelchangeProfile(chosen);
    }
}

void CPropfileSet::OnCbnSelchangeProfile(wxCommandEvent&) {
    if (m_filling) return;
    // The last entry, after the profiles, opens the profile manager.
    const int chosen = m_profileList->GetSelection();
    // Only the custom entry's index reaches this branch.
    if (chosen != wxNOT_FOUND && chosen >= static_cast<int>(m_templates.size())) {
        // Without a manager nothing changes. A change rebuilds the list, and InitProfile then
        // applies its own choice.
        const bool changed = m_manageProfiles && m_manageProfiles();
        if (changed) InitProfile();
        // Restores the previous template, since the custom entry must not stay selected. Example:
        // with 3 templates the count is 4, so index 2 is restored; with no templates the count is
        // 1 and nothing is restored.
        if (m_selectedProfile < static_cast<int>(m_profileList->GetCount()) - 1)
            m_profileList->SetSelection(m_selectedProfile);
        return;
    }
    const int selection = m_profileList->GetSelection();
    if (selection == wxNOT_FOUND || selection >= static_cast<int>(m_templates.size())) return;
    m_selectedProfile = selection;
    m_currentTemplate = static_cast<CProfile*>(m_profileList->GetClientData(selection));
    if (m_grid) m_grid->SetProfile(m_currentTemplate);
    ProfileList selected;
    if (m_jobList) {
        // The job list receives the template first, then is asked for the selected jobs' profiles;
        // the list is empty when no job is selected.
        m_jobList->SetProfile(m_currentTemplate);
        m_jobList->GetProfileList(selected);
    }
    RefreshProfileList(selected);
    // Saves the full name, the form InitProfile matches against.
    g_pref.PutString("last_profile", m_currentTemplate->GetProfileName(true), "Preferences");
}

void CPropfileSet::RefreshProfileList(const ProfileList& profiles) {
    const bool given = !profiles.empty();
    if (!given) {
        // With no job selected the panel shows the template that the next added file gets,
        // which the list's selection may have left while it followed a selected job.
        CProfile* next = m_jobList ? m_jobList->GetProfile() : nullptr;
        // The job list's template is used only when it is one of this panel's own templates;
        // otherwise the choice's selection gives the template.
        const int selection = m_profileList->GetSelection();
        if (next && std::any_of(m_templates.begin(), m_templates.end(),
                                [next](const std::unique_ptr<CProfileFromFile>& t) { return t.get() == next; }))
            m_currentTemplate = next;
        else if (selection != wxNOT_FOUND && selection < static_cast<int>(m_templates.size()))
            m_currentTemplate = static_cast<CProfile*>(m_profileList->GetClientData(selection));
        if (m_grid) m_grid->SetProfile(m_currentTemplate);
    } else if (m_grid) {
        m_grid->RefreshProfileList(profiles);
    }
    // With no job selected, m_currentProfiles holds only the template, so quality edits change the
    // template itself.
    m_currentProfiles = given ? profiles : ProfileList();
    if (!given && m_currentTemplate) m_currentProfiles.push_back(m_currentTemplate);
    // With neither jobs nor a template, the controls are left as they were.
    if (m_currentProfiles.empty()) return;
    CProfile* first = m_currentProfiles.front();
    m_filling = true;
    // The choice follows the template when no job is selected, and follows the job's profile by
    // full name when one job is selected. With several jobs the choice is left alone.
    if (!given) {
        for (size_t index = 0; index < m_templates.size(); ++index)
            if (m_templates[index].get() == m_currentTemplate) m_profileList->SetSelection(static_cast<int>(index));
    } else if (profiles.size() == 1) {
        for (size_t index = 0; index < m_templates.size(); ++index) {
            if (m_templates[index]->GetProfileName(true) == first->GetProfileName(true)) {
                m_profileList->SetSelection(static_cast<int>(index));
                break;
            }
        }
    }
    // A selected job whose converter runs or is paused keeps the settings it was started with,
    // so its settings are shown read-only; every other job's may change while others convert.
    const bool locked = given && m_jobList && m_jobList->IsSelectedEncoding(false);
    // Quality boxes are editable only for selected, unlocked jobs. The output name is editable
    // only for exactly one such job.
    const bool enable = given && !locked;
    m_profileList->Enable(!locked);
    FillQuality(m_videoQuality, "b", m_lastVideoQuality, enable);
    FillQuality(m_audioQuality, "ab", m_lastAudioQuality, enable);
    // ChangeValue raises no text event, so OnChangePath does not write the shown name back.
    m_outputName->ChangeValue(ToWx(first->GetOutputName()));
    m_outputName->Enable(given && profiles.size() == 1 && !locked);
    if (m_grid) m_grid->SetEditLock(locked);
    m_filling = false;
    Refresh(false);
}

// Needs a non-empty m_currentProfiles; RefreshProfileList returns earlier otherwise. The shown
// value comes from the first profile, or from its default when it has none.
void CPropfileSet::FillQuality(wxChoice* box, const std::string& option, int& lastIndex, bool enable) {
    box->Clear();
    std::vector<std::string> values;
    CProfile::ListGetArrayVal(m_currentProfiles, option, values);
    const CProfile* first = m_currentProfiles.front();
    std::string current = first->GetVal(option);
    if (current.empty()) current = first->GetDefVal(option);
    for (const std::string& value : values) box->Append(ToWx(value));
    box->Append(CustomEntry());
    int selection = box->FindString(ToWx(current), true);
    // A value not in the list goes on top. Example: values {"128k", "192k"} and current "160k"
    // give "160k", "128k", "192k", then the custom entry, with 0 selected.
    if (selection == wxNOT_FOUND || selection == static_cast<int>(box->GetCount()) - 1) {
        box->Insert(ToWx(current), 0);
        selection = 0;
    }
    box->SetSelection(selection);
    lastIndex = selection;
    // A box with no listed values stays disabled even when `enable` is true.
    box->Enable(enable && !values.empty());
}

void CPropfileSet::QualityChanged(wxChoice* box, const std::string& option, int captionId, int explanationId,
                                  int& lastIndex) {
    // Events raised while FillQuality refills the box are ignored.
    if (m_filling) return;
    wxString value = box->GetStringSelection();
    // The last entry asks for a custom value.
    if (box->GetSelection() == static_cast<int>(box->GetCount()) - 1) {
        wxString entered;
        // A cancelled or blank answer puts back the previous selection and changes no profile.
        // Trim edits `entered` in place, so the trimmed text is what gets used.
        if (!s_askValue(LangString(captionId), LangString(explanationId), entered) ||
            entered.Trim().Trim(false).empty()) {
            box->SetSelection(lastIndex);
            return;
        }
        value = entered;
        // A new value is inserted at the top and selected.
        if (box->FindString(value, true) == wxNOT_FOUND) {
            box->Insert(value, 0);
            box->SetSelection(0);
        }
    }
    // Remembered so that a later cancelled prompt can return to this entry.
    lastIndex = box->GetSelection();
    // Written to every shown profile: each selected job's, or the template when no job is
    // selected.
    CProfile::ListSetVal(m_currentProfiles, option, FromWx(value));
    Refresh(false);
}

void CPropfileSet::OnVideoQualityChange(wxCommandEvent&) {
    QualityChanged(m_videoQuality, "b", kText_CategoryVideo, kText_CategoryVideoComment, m_lastVideoQuality);
}
void CPropfileSet::OnAudioQualityChange(wxCommandEvent&) {
    QualityChanged(m_audioQuality, "ab", kText_CategoryAudio, kText_CategoryAudioComment, m_lastAudioQuality);
}

void CPropfileSet::OnChangePath(wxCommandEvent&) {
    // Only the first profile gets the name; the box is enabled only when exactly one job is shown.
    if (m_filling || m_currentProfiles.empty()) return;
    m_currentProfiles.front()->SetOutputName(FromWx(m_outputName->GetValue()));
}

bool CPropfileSet::IsTypingInto(const CProfile* profile) const {
    // False for a profile that is not among those shown.
    if (!profile || std::find(m_currentProfiles.begin(), m_currentProfiles.end(), profile) == m_currentProfiles.end())
        return false;
    const wxWindow* focus = wxWindow::FindFocus();
    return (focus && focus == m_outputName) || (m_grid && m_grid->GetGrid()->IsTyping());
}

void CPropfileSet::ShowPage(bool advanced) {
    m_advanced = advanced;
    // A copy, because RefreshProfileList reassigns m_currentProfiles while it still reads its
    // argument.
    const ProfileList shown = m_currentProfiles;
    RefreshProfileList(shown);
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{m_profileList, m_videoQuality, m_audioQuality, m_outputName})
        control->Show(!advanced);
    for (wxFlyWord* caption : m_captions) caption->Show(!advanced);
    if (m_grid) m_grid->Show(advanced);
    m_general->Load2Button("general", !advanced);
    m_advance->Load2Button("advance", advanced);
    PlaceChildren();
}

void CPropfileSet::OnGeneral(wxCommandEvent&) { ShowPage(false); }
void CPropfileSet::OnAdvance(wxCommandEvent&) { ShowPage(true); }

void CPropfileSet::RefreshLanguage() {
    // The current template is reselected after the labels are rebuilt in the new language.
    CProfile* remembered = m_currentTemplate;
    m_filling = true;
    m_profileList->Clear();
    // Entry 0 is used when the remembered template is not in the list.
    int selection = 0;
    for (size_t index = 0; index < m_templates.size(); ++index) {
        m_profileList->Append(ToWx(EntryLabel(*m_templates[index])), m_templates[index].get());
        if (m_templates[index].get() == remembered) selection = static_cast<int>(index);
    }
    if (!m_templates.empty()) m_profileList->SetSelection(selection);
    m_profileList->Append(CustomWord() + "...");
    // Unlike InitProfile, no selection event is replayed, so the job list is not touched.
    m_filling = false;
    if (m_grid) m_grid->RefreshLanguage();
    if (m_grid) NameForReaders(m_grid->GetGrid(), LangString(kText_OptionGridTable));
    const uint32_t captions[] = {kText_ProfileCaption, kText_VideoQualityCaption, kText_AudioQualityCaption,
                                 kText_OutputNameCaption};
    for (int index = 0; index < 4; ++index) m_captions[index]->SetLabel(LangString(captions[index]));
    const wxWindow* fields[] = {m_profileList, m_videoQuality, m_audioQuality, m_outputName};
    // Each field is paired with the caption of the same index.
    for (int index = 0; index < 4; ++index) LabelFieldBy(const_cast<wxWindow*>(fields[index]), m_captions[index]);
    m_advance->m_label = LangString(kText_AdvancedPage);
    m_general->m_label = LangString(kText_GeneralPage);
    // The page buttons' plates depend on the labels just set, so the layout is redone.
    PlaceChildren();
    Refresh();
}
