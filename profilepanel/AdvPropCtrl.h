#pragma once

#include "profile/Profile.h"

#include <wx/panel.h>

class CDRMListCtrl;
class CColumnTreeEvent;
class wxCommentCtrl;

/// The advanced page of the profile panel: the option grid above, the comment box below, and
/// the boundary between them, which the user drags by the comment box's drag bar.
class CAdvPropCtrl : public wxPanel {
public:
    static constexpr int ID_PANEL = 1067;

    explicit CAdvPropCtrl(wxWindow* parent);

    /// Shows one profile in the grid.
    void SetProfile(CProfile* profile);
    /// Shows the profiles of `list` (an empty list: the profile shown last).
    void RefreshProfileList(const ProfileList& list);
    /// New grid font for the language, grid rebuilt, comment box cleared.
    void RefreshLanguage();
    /// While set (conversions run), the grid opens no editor and looks disabled.
    void SetEditLock(bool locked);
    bool IsEditLocked() const;
    /// The grid's expand buttons and colours and the comment box's bitmaps from `skinFolder`.
    void LoadSkin(const std::string& skinFolder);
    /// Where the grid posts wxEVT_TRIM_STATE_CHANGED (the job list window).
    void SetTrimListener(wxEvtHandler* listener);

    /// The grid's columns, root and expansion.
    static void InitListCtrl(CDRMListCtrl* grid);

    CDRMListCtrl* GetGrid() const { return m_grid; }
    wxCommentCtrl* GetCommentCtrl() const { return m_comment; }
    void PlaceChildren();

private:
    void CreateChildren();
    void ApplyFont();
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnTreeItemChanged(CColumnTreeEvent& event);
    void OnTreeItemActivated(CColumnTreeEvent& event);
    void EndDrag();

    CDRMListCtrl* m_grid = nullptr;
    wxCommentCtrl* m_comment = nullptr;
    bool m_dragging = false;
    int m_dragStart = 0;
};
