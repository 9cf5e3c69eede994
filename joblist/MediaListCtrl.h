#pragma once

#include "columntree/ColumnTreeCtrl.h"

#include <wx/dnd.h>

#include <string>
#include <vector>

class CMediaListWnd;
class MediaItemData;

/// Files dropped on the job list become jobs of its window.
class CDndFile : public wxFileDropTarget {
public:
    explicit CDndFile(CMediaListWnd* window) : m_window(window) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;

private:
    CMediaListWnd* m_window;
};

/// The job list: one row per job with its name, duration, extension, profile and status, and
/// the job's record attached to the row.
class CMediaListCtrl : public CColumnTreeCtrl {
public:
    CMediaListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0);

    /// (Re)loads the row images, the expand buttons, the colours and the text weight from the
    /// current skin.
    void LoadImages();
    /// Files dropped on the rows go to `window`.
    void SetDropOwner(CMediaListWnd* window);
    /// Deletes a row with its children and their records.
    void DeleteItem(const CColumnTreeItem& row);
    void DeleteAllItems();
    /// Takes the record off the row without deleting it.
    MediaItemData* ClearItemData(const CColumnTreeItem& row);

    MediaItemData* GetRecord(const CColumnTreeItem& row) const;
    /// The rows under the root in list order.
    std::vector<CColumnTreeItem> GetJobRows() const;
};
