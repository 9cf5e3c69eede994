#pragma once

#include <wx/window.h>

class wxDC;

class CColumnTreeCtrl;

/// The column titles of a column tree, scrolled sideways with its rows. Dragging a separator
/// between two titles resizes the column on its left.
class CColumnTreeHeader : public wxWindow {
public:
    explicit CColumnTreeHeader(CColumnTreeCtrl* owner);

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;

private:
    /// Index of the column whose right edge lies under x (client coordinates), or -1.
    int SeparatorAt(int x) const;
    /// How far the rows are scrolled sideways, in pixels.
    int ScrollOffset() const;

    void OnPaint(wxPaintEvent& event);
    /// Painting with the owner's header colours instead of the theme's header buttons.
    void PaintFlat(wxDC& dc);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void EndResize();

    CColumnTreeCtrl* m_owner;
    /// The column being resized, or -1.
    int m_resizing = -1;
    /// Pointer x minus the column's width when the drag started.
    int m_resizeOrigin = 0;
};
