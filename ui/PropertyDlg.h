#pragma once

#include <wx/dialog.h>

#include <array>
#include <functional>

class AButton;
class CAdvancePanel;
class CGeneralPanel;
class CSnapPanel;
class wxBoxSizer;
class wxStaticBitmap;
class wxStaticLine;

/// The preferences dialog: three pages (general, snapshot, profiles) chosen by three image
/// buttons along its top. Every change is stored the moment it is made; there is no OK or
/// Cancel, closing the window ends the dialog. Shown modally by its opener, which then reads
/// IsOverwrite(), GetMaxProgressNum() and IsProfileChanged().
class CPropertyDlg : public wxDialog {
public:
    enum Page { PAGE_GENERAL = 0, PAGE_SNAP = 1, PAGE_ADVANCE = 2 };
    enum {
        ID_PROPERTY_DLG = 1,
        ID_GENERAL = 1071,
        ID_SNAP = 1072,
        ID_ADVANCE = 1073,
    };

    /// Opens on `startPage` (a Page). `isEncoding` tells whether conversions run; while they do,
    /// the general page cannot be changed. Without it, nothing runs.
    CPropertyDlg(wxWindow* parent, int startPage, std::function<bool()> isEncoding = {});

    /// True when the overwrite choice says replace (it shows the stored preference).
    bool IsOverwrite() const;
    /// The number of conversions that may run at once, as shown on the general page.
    int GetMaxProgressNum() const;
    /// Whether the user changed which profiles the profile list offers.
    bool IsProfileChanged() const;

    /// The page shown (a Page).
    int GetCurrentPage() const { return m_currentPage; }
    CGeneralPanel* GetGeneralPanel() const { return m_generalPanel; }
    CSnapPanel* GetSnapPanel() const { return m_snapPanel; }
    CAdvancePanel* GetAdvancePanel() const { return m_advancePanel; }
    AButton* GetPageButton(int page) const { return m_pageButtons[page]; }

    void OnClose(wxCloseEvent& event);
    void OnErase(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnGeneral(wxCommandEvent& event);
    void OnSnap(wxCommandEvent& event);
    void OnAdvance(wxCommandEvent& event);

private:
    void CreateChildren();
    void PlaceChildren();
    /// Shows `page` with its title and the dialog at `clientSize` (more where the page's
    /// controls need more), and marks its button selected.
    void ShowPage(int page, const wxSize& clientSize);
    /// True, after telling the user, while the profile page must not be left.
    bool AdvanceRefuses();

    std::function<bool()> m_isEncoding;
    int m_currentPage = PAGE_GENERAL;
    wxStaticBitmap* m_header = nullptr;
    CGeneralPanel* m_generalPanel = nullptr;
    CSnapPanel* m_snapPanel = nullptr;
    CAdvancePanel* m_advancePanel = nullptr;
    std::array<AButton*, 3> m_pageButtons{};
    wxStaticLine* m_separator = nullptr;
    /// One box per page; only the current page's box is shown.
    std::array<wxBoxSizer*, 3> m_pageBoxes{};

    wxDECLARE_EVENT_TABLE();
};
