#pragma once

#include "columntree/ColumnTreeModel.h"

#include <wx/event.h>
#include <wx/gdicmn.h>

/// What a column tree reports of the user's doing. It travels up to the parents like a command
/// event; its id is the tree's window id. Only the user's mouse and keyboard send these: calls
/// of the program that select, expand or delete items send nothing.
class CColumnTreeEvent : public wxNotifyEvent {
public:
    CColumnTreeEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}

    /// The item acted on: the item clicked or moved to (for a selection change possibly left
    /// unselected by a Ctrl click; no item when a click on empty space cleared the selection).
    const CColumnTreeItem& GetItem() const { return m_item; }
    void SetItem(const CColumnTreeItem& item) { m_item = item; }
    /// The column under the mouse, or -1 (keyboard).
    int GetColumn() const { return m_column; }
    void SetColumn(int column) { m_column = column; }
    /// Where the mouse was, in the coordinates of the tree's item window.
    const wxPoint& GetPoint() const { return m_point; }
    void SetPoint(const wxPoint& point) { m_point = point; }

    wxEvent* Clone() const override { return new CColumnTreeEvent(*this); }

private:
    CColumnTreeItem m_item;
    int m_column = -1;
    wxPoint m_point;
};

/// The set of selected items changed.
wxDECLARE_EVENT(wxEVT_COLUMNTREE_SEL_CHANGED, CColumnTreeEvent);
/// An item was double-clicked, or Enter was pressed on the current item.
wxDECLARE_EVENT(wxEVT_COLUMNTREE_ITEM_ACTIVATED, CColumnTreeEvent);
/// The right button was pressed over the list (an item, or none over empty space); the item
/// under the mouse has been selected first when it was not.
wxDECLARE_EVENT(wxEVT_COLUMNTREE_ITEM_MENU, CColumnTreeEvent);

typedef void (wxEvtHandler::*CColumnTreeEventFunction)(CColumnTreeEvent&);
#define CColumnTreeEventHandler(func) wxEVENT_HANDLER_CAST(CColumnTreeEventFunction, func)

#define EVT_COLUMNTREE_SEL_CHANGED(id, func) \
    wx__DECLARE_EVT1(wxEVT_COLUMNTREE_SEL_CHANGED, id, CColumnTreeEventHandler(func))
#define EVT_COLUMNTREE_ITEM_ACTIVATED(id, func) \
    wx__DECLARE_EVT1(wxEVT_COLUMNTREE_ITEM_ACTIVATED, id, CColumnTreeEventHandler(func))
#define EVT_COLUMNTREE_ITEM_MENU(id, func) \
    wx__DECLARE_EVT1(wxEVT_COLUMNTREE_ITEM_MENU, id, CColumnTreeEventHandler(func))
