#pragma once

#include "skin/SkinPanel.h"

#include <functional>

class wxButton;
class wxStaticText;
class wxTextCtrl;

/// The strip of the main window that shows the destination folder of all conversions (section
/// "OutputPanel"): the folder in a read-only box, a button to choose another and one to open it
/// in the file manager. The folder is kept as "Preferences"/"OutputDir" (see OutputFolder.h);
/// it is created when the panel is built, so the converters always find it.
class COutputPanel : public CSkinPanel {
public:
    enum {
        ID_OUTPUT_PATH = 1020,
        ID_OUTPUT_BROWSE = 1021,
        ID_OUTPUT_OPEN = 1023,
        ID_OUTPUT_LABEL = 1033,
    };

    explicit COutputPanel(wxWindow* parent);
    /// Stores the folder shown before the panel goes.
    ~COutputPanel() override;

    void PlaceChildren() override;
    bool LoadSkin(const std::string& skinFolder) override;
    void RefreshLanguage() override;
    void DrawBackGround(wxDC* dc) override;
    std::string GetIniSection() const override { return "OutputPanel"; }
    virtual void CreateChildren();

    /// Stores the folder shown in the path box as "Preferences"/"OutputDir".
    void SaveOutputDir();
    /// The folder shown.
    std::string GetOutputDir() const;

    /// How the panel learns whether conversions run (the job list's IsEncoding(true)); while
    /// they do, another folder cannot be chosen. Without one, nothing runs.
    void SetEncodingQuery(std::function<bool()> isEncoding) { m_isEncoding = std::move(isEncoding); }

    /// Shows a message in place of the message box when set (tests watch what it would say).
    static std::function<void(const wxString&)> s_showMessage;

    /// The height that holds the row of controls and the margins in this desktop's font.
    int GetLeastHeight() const;

    wxTextCtrl* GetPathBox() const { return m_pathBox; }
    wxButton* GetBrowseButton() const { return m_browseButton; }
    wxButton* GetOpenButton() const { return m_openButton; }

    void OnBrowse(wxCommandEvent& event);
    void OnUpdateBrowse(wxUpdateUIEvent& event);
    void OnOpen(wxCommandEvent& event);

private:
    void ReadMargins();
    /// Where the destination text is drawn and the row of controls begins.
    int RowTop() const { return m_topMargin + 4; }

    wxStaticText* m_label = nullptr;  // hidden; measures the destination text
    wxTextCtrl* m_pathBox = nullptr;
    wxButton* m_browseButton = nullptr;
    wxButton* m_openButton = nullptr;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    int m_hSpacing = 0;
    int m_rightMargin = 0;
    int m_cornerSize = 4;
    std::function<bool()> m_isEncoding;

    wxDECLARE_EVENT_TABLE();
};
