/*
 * Holds the job list's rows. A file drop target turns dropped wx paths into strings and passes
 * them to the list window's AddFiles. The control loads its row and button pictures, colours and
 * font from the current skin. It stores each job's record on its row and gets it back by a cast.
 */
#include "joblist/MediaListCtrl.h"

#include "columntree/ColumnTreeSkin.h"
#include "joblist/MediaItemData.h"
#include "joblist/MediaListWnd.h"
#include "skin/PictureFile.h"
#include "skin/SkinColour.h"
#include "skin/SkinInfo.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"

#include <wx/imaglist.h>
#include <wx/log.h>

bool CDndFile::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths) {
    // With no window set, the drop is refused.
    if (!m_window) return false;
    std::vector<std::string> files;
    for (const wxString& path : paths) files.push_back(FromWx(path));
    return m_window->AddFiles(files);
}

CMediaListCtrl::CMediaListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : CColumnTreeCtrl(parent, id, position, size, style | wxTR_HAS_BUTTONS | wxTR_MULTIPLE | wxTR_HIDE_ROOT) {
    SetMacDrawingStyle(true);
    LoadImages();
}

void CMediaListCtrl::LoadImages() {
    // A skin without these pictures shows rows without them.
    const std::string folder = g_skinMgr.GetSkinPath();
    // Sharp copies on a scaled display, at the same logical size as the pictures.
    auto load = [this, &folder](const char* name) {
        return LoadSkinBitmap(folder + name, wxBITMAP_TYPE_PNG, GetContentScaleFactor());
    };
    const char* rowImages[] = {"/unchecked.png",   "/checked.png", "/unchecked_dis.png",
                               "/checked_dis.png", "/trimed.png",  "/trimed.png"};
    // The trimmed-row picture, at image index 4, sets the size of every row image; without it, the
    // size is 16 by 16.
    wxBitmap first = load(rowImages[4]);
    const wxSize rowSize = first.IsOk() ? first.GetLogicalSize() : wxSize(16, 16);
    auto* images = new wxImageList(rowSize.x, rowSize.y, true);
    for (const char* name : rowImages) {
        wxBitmap bitmap = load(name);
        // A missing or wrongly sized picture becomes a blank bitmap, so the list still has six
        // images and index 4 stays the trimmed marker.
        images->Add(bitmap.IsOk() && bitmap.GetLogicalSize() == rowSize ? bitmap : wxBitmap(rowSize.x, rowSize.y));
    }
    AssignImageList(images);
    auto* buttons = new wxImageList(9, 9, true);
    for (const char* name : {"/plus.png", "/plus.png", "/minus.png", "/minus.png"}) {
        wxBitmap bitmap = load(name);
        // Expand buttons are always 9 by 9: other sizes are rescaled, and missing pictures become
        // blank.
        if (bitmap.IsOk() && bitmap.GetLogicalSize() == wxSize(9, 9))
            buttons->Add(bitmap);
        else
            buttons->Add(bitmap.IsOk() ? wxBitmap(bitmap.ConvertToImage().Rescale(9, 9)) : wxBitmap(9, 9));
    }
    AssignButtonsImageList(buttons);
    const CSkinInfo skin(g_skinMgr.GetSkinPath());
    SetColours(ColumnTreeColoursFromSkin(skin, "MediaList"));
    wxFont font = GetFont();
    font.SetPointSize(11);
    font.SetNumericWeight(SkinTextWeight(skin));
    SetFont(font);
}

// The window owns the drop target, so each call replaces the earlier one.
void CMediaListCtrl::SetDropOwner(CMediaListWnd* window) { GetItemWindow()->SetDropTarget(new CDndFile(window)); }

void CMediaListCtrl::DeleteItem(const CColumnTreeItem& row) {
    Freeze();
    Delete(row);  // children first, each with its record and the record's profile copy
    Thaw();
}

void CMediaListCtrl::DeleteAllItems() {
    Freeze();
    DeleteChildren(GetRootItem());
    Thaw();
}

MediaItemData* CMediaListCtrl::ClearItemData(const CColumnTreeItem& row) {
    // This takes the record off the row, and the caller then owns it.
    return static_cast<MediaItemData*>(DetachItemData(row));
}

MediaItemData* CMediaListCtrl::GetRecord(const CColumnTreeItem& row) const {
    // The dynamic cast returns null for any row data that is not a job record.
    return dynamic_cast<MediaItemData*>(GetItemData(row));
}

std::vector<CColumnTreeItem> CMediaListCtrl::GetJobRows() const {
    std::vector<CColumnTreeItem> rows;
    // Only the root's direct children are returned.
    for (CColumnTreeItem row = GetFirstChild(GetRootItem()); row.IsOk(); row = GetNextSibling(row)) rows.push_back(row);
    return rows;
}
