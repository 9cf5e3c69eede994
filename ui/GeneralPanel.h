#pragma once

#include <wx/panel.h>

#include <functional>

class wxComboBox;
class wxRadioBox;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

/// The general page of the preferences dialog: how many conversions run at once, how long a DVD
/// title must play to become a job, and the overwrite choice (built, but kept hidden so that the stored choice stays as it is). Every
/// change is stored at once.
class CGeneralPanel : public wxPanel {
public:
    enum {
        ID_OVERWRITE = 1110,
        ID_PROGRESS_NUM = 1111,
        ID_DVD_MINIMUM = 1112,
    };

    /// `isEncoding` tells whether conversions run; while they do, the overwrite choice stays as
    /// it is (the number of conversions at once may change at any time).
    CGeneralPanel(wxWindow* parent, std::function<bool()> isEncoding);

    void CreateChildren();
    void PlaceChildren();

    /// True when the overwrite choice has its first option (replace) selected.
    bool IsOverwrite() const;
    /// The shown number of conversions read as a base-10 number (0 for text without leading
    /// digits).
    int GetMaxProgressNum() const;

    wxComboBox* GetProgressNumBox() const { return m_progressNum; }
    wxRadioBox* GetOverwriteChoice() const { return m_overwrite; }
    /// Seconds a DVD title must play to become a job when its title set is added.
    wxSpinCtrl* GetDvdMinimumField() const { return m_dvdMinimum; }

    void OnOverwrite(wxCommandEvent& event);
    void OnSetProgressNum(wxCommandEvent& event);
    void OnSetDvdMinimum(wxSpinEvent& event);
    void OnUpdateControls(wxUpdateUIEvent& event);

private:
    bool IsEncoding() const { return m_isEncoding && m_isEncoding(); }

    wxRadioBox* m_overwrite = nullptr;
    wxStaticText* m_label = nullptr;
    wxComboBox* m_progressNum = nullptr;
    wxStaticText* m_dvdMinimumLabel = nullptr;
    wxSpinCtrl* m_dvdMinimum = nullptr;
    wxStaticText* m_dvdMinimumUnit = nullptr;
    /// The stored number when it is not one of the choices, so that it is reported as stored.
    wxString m_storedProgressNum;
    std::function<bool()> m_isEncoding;

    wxDECLARE_EVENT_TABLE();
};
