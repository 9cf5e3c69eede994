#pragma once

#include "profile/Profile.h"
#include "skin/SkinPanel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AButton;
class CAdvPropCtrl;
class CMediaListWnd;
class CProfileFromFile;
class wxChoice;
class wxFlyWord;
class wxTextCtrl;

/// The side bar where the user picks the output profile and sets the common settings of the
/// selected jobs: a general page (profile, video and audio quality, output name) and an
/// advanced page (every option, in the option grid).
class CPropfileSet : public CSkinPanel {
public:
    CPropfileSet(wxWindow* parent, CMediaListWnd* jobList);
    ~CPropfileSet() override;

    void PlaceChildren() override;
    bool LoadSkin(const std::string& skinFolder) override;
    void RefreshLanguage() override;
    void DrawBackGround(wxDC* dc) override;
    std::string GetIniSection() const override { return "SideBar"; }

    /// Rebuilds the profile list from the profile folder and the enabled profiles.
    void InitProfile();
    /// Shows and edits these profiles; an empty list means no job is selected.
    void RefreshProfileList(const ProfileList& profiles);
    /// Whether the user is typing into `profile` (the output name box or an option of the grid),
    /// which takes every keystroke: a waiting job does not start meanwhile.
    bool IsTypingInto(const CProfile* profile) const;

    CAdvPropCtrl* GetOptionGrid() const { return m_grid; }
    /// The least size that shows the page buttons side by side and every row of the page whole,
    /// in this desktop's font.
    wxSize GetLeastSize() const { return m_leastSize; }
    /// Opens the management of the enabled profiles; returns whether they changed.
    void SetProfileManager(std::function<bool()> manager) { m_manageProfiles = std::move(manager); }
    /// Asks for a custom quality value; returns false when cancelled. Replaceable by tests.
    static std::function<bool(const wxString& caption, const wxString& explanation, wxString& value)> s_askValue;

    CProfile* GetCurrentTemplate() const { return m_currentTemplate; }
    wxChoice* GetProfileChoice() const { return m_profileList; }
    wxChoice* GetVideoQuality() const { return m_videoQuality; }
    wxChoice* GetAudioQuality() const { return m_audioQuality; }
    wxTextCtrl* GetOutputName() const { return m_outputName; }
    bool IsAdvanced() const { return m_advanced; }

    void OnCbnSelchangeProfile(wxCommandEvent& event);
    void OnVideoQualityChange(wxCommandEvent& event);
    void OnAudioQualityChange(wxCommandEvent& event);
    void OnChangePath(wxCommandEvent& event);
    void OnGeneral(wxCommandEvent& event);
    void OnAdvance(wxCommandEvent& event);

private:
    void CreateChildren();
    void ShowPage(bool advanced);
    void FillQuality(wxChoice* box, const std::string& option, int& lastIndex, bool enable);
    void QualityChanged(wxChoice* box, const std::string& option, int captionId, int explanationId, int& lastIndex);
    std::string EntryLabel(const CProfile& profile) const;
    void OnSizeEvent(wxSizeEvent& event) { OnSize(event); }

    CMediaListWnd* m_jobList;
    bool m_advanced = false;
    int m_selectedProfile = 0;
    std::vector<std::string> m_enabledNames;
    ProfileList m_currentProfiles;
    CProfile* m_currentTemplate = nullptr;
    std::vector<std::unique_ptr<CProfileFromFile>> m_templates;
    AButton* m_general = nullptr;
    AButton* m_advance = nullptr;
    wxChoice* m_profileList = nullptr;
    wxChoice* m_audioQuality = nullptr;
    wxChoice* m_videoQuality = nullptr;
    wxTextCtrl* m_outputName = nullptr;
    wxFlyWord* m_captions[4] = {};
    CAdvPropCtrl* m_grid = nullptr;
    wxSize m_leastSize;
    int m_lastVideoQuality = 0;
    int m_lastAudioQuality = 0;
    bool m_filling = false;  ///< set while the panel fills its own controls
    std::function<bool()> m_manageProfiles;

    wxDECLARE_EVENT_TABLE();
};
