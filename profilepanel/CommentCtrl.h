#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include <string>

class wxDC;

/// The box under the option grid: a drag bar across its top (the handle for resizing it against
/// the grid) and below it the selected row's title and wrapped comment on the note background.
/// Its mouse events go on to the parent, which does the dragging.
class wxCommentCtrl : public wxWindow {
public:
    wxCommentCtrl(wxWindow* parent, wxWindowID id = wxID_ANY);

    bool AcceptsFocus() const override { return false; }

    void SetComment(const std::string& title, const std::string& comment);
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetComment() const { return m_comment; }
    /// Clears both texts.
    void RefreshLanguage();
    /// The drag bar bitmap's height when it loaded, else `height`.
    void SetHeaderHeight(int height);
    int GetHeaderHeight() const { return m_headerHeight; }
    /// The drag bar in the parent's coordinates.
    wxRect GetHeaderRect() const;
    /// Reloads "dragbar.bmp" and "notebg.bmp" from a skin folder.
    void LoadSkin(const std::string& folder);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void Draw(wxDC& dc);

    std::string m_title;
    std::string m_comment;
    int m_headerHeight = 10;
    wxBitmap m_dragBar;
    wxBitmap m_noteBackground;
    int m_textWeight = 300;  // the comment text's weight, from the skin
};
