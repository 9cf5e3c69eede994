#pragma once

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

class CAccessibleTable;
class CSkinInfo;
class CSkinListTableSource;
class wxButton;
class wxListCtrl;
class wxListEvent;
class wxStaticBitmap;
class wxStaticBox;

/// The skin chooser: every skin of the skin library with a preview picture. Picking a row
/// restyles the whole application at once and makes that skin the one of the next start;
/// Cancel (or Escape, or the close box) brings back the skin that was in use when the chooser
/// opened, and the remembered skin of the next start with it.
class CChooseDlg : public wxDialog {
public:
    static constexpr int ID_SKIN_LIST = 1063;
    static constexpr int ID_OK = 5100;
    static constexpr int ID_CANCEL = 5101;

    explicit CChooseDlg(wxWindow* parent);
    ~CChooseDlg() override;

    /// Applies the selected row's skin and remembers it; false when no row with a skin is selected.
    bool ApplySkin();
    /// Selects row `row` as a click would (preview, layout and skin follow).
    void SelectRow(long row);

    wxListCtrl* GetSkinList() const { return m_list; }
    wxStaticBitmap* GetPreview() const { return m_preview; }
    const std::string& GetStartingSkin() const { return m_startingSkin; }
    /// The skin folder of a row, empty for none.
    std::string GetRowFolder(long row) const;

protected:
    virtual void CreateChildren();

private:
    void FillList();
    void LoadPreview(const std::string& folder);
    void PlaceChildren();
    void OnSelected(wxListEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnActivated(wxListEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void Cancel();

    wxListCtrl* m_list = nullptr;
    wxStaticBox* m_previewBox = nullptr;
    wxStaticBitmap* m_preview = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
    std::vector<std::unique_ptr<CSkinInfo>> m_skins;  // one per row; the row's item data is its index
    std::string m_startingSkin;
    std::string m_startingStoredSkin;  // "last_skin" as the chooser found it; empty when none was stored
    int m_marginX = 10;
    int m_marginY = 10;
    bool m_filling = false;  // rows selected while the list is built are not applied
    /// Screen readers read the list as a table; the table goes before its source and the list.
    std::unique_ptr<CSkinListTableSource> m_accessibleSource;
    std::unique_ptr<CAccessibleTable> m_accessibleTable;

    wxDECLARE_EVENT_TABLE();
};
