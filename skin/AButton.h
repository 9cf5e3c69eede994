#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include <array>
#include <string>

/// An owner-drawn image button with four state images from the skin: up, hover, down and
/// disabled. A release inside its face queues a button-clicked event to its parent. It takes
/// the keyboard focus (Tab), shows it with a ring in the skin's colour and presses on Space or
/// Return. Screen readers read it as a push button named with its caption or tool tip.
class AButton : public wxWindow {
public:
    enum State { STATE_UP = 0, STATE_HOVER = 1, STATE_DOWN = 2, STATE_DISABLED = 3 };
    // Label alignment bits (the toolkit's values).
    static constexpr int ALIGN_CENTRE_H = 0x100;
    static constexpr int ALIGN_RIGHT = 0x200;
    static constexpr int ALIGN_BOTTOM = 0x400;
    static constexpr int ALIGN_CENTRE_V = 0x800;

    AButton(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
    ~AButton() override;

    /// Four-state set `name` + "_normal/_hover/_down/_disable.bmp" from the current skin; with
    /// `selected` the up image is the down one. The window becomes image size + `extra`.
    void LoadButtonSkin(const wxString& name, bool selected = false, const wxSize& extra = wxSize(0, 0));
    /// Two-state set `name` + ".bmp" and `name` + "_sel.bmp".
    void Load2Button(const wxString& name, bool selected = false);
    void SetImages(const wxString& up, const wxString& hover, const wxString& down, const wxString& disabled,
                   const wxSize& extra);

    /// Only the button's own state changes; the window stays enabled so that it still sees the
    /// mouse. Always true.
    bool Enable(bool enable = true) override;
    bool IsButtonEnabled() const { return m_enabled; }
    int GetState() const { return m_state; }
    bool IsPressed() const { return m_pressed; }
    /// A page button (two-state set, Load2Button), and whether its page is the one shown.
    bool IsTwoState() const { return m_twoState; }
    bool IsSelected() const { return m_selected; }
    wxSize GetFaceSize() const { return m_faceSize; }
    /// The picture of a state (STATE_UP ...), as loaded from the skin.
    const wxBitmap& GetImage(int state) const { return m_images[state]; }
    /// An enabled button takes the focus, from the keyboard too; one greyed while it has the
    /// focus passes it to the next control. The button keeps its place in the Tab order while
    /// greyed (the toolkit fixes that order once), and is passed over there.
    bool CanBeFocused() const override { return m_enabled && IsShown(); }
    /// The ring drawn while the button has the focus ("FocusColour" of the skin's "Main").
    wxColour GetFocusColour() const { return m_focusColour; }
    /// The font labels are drawn in: the desktop's, at the size the skins are drawn for, which
    /// grows with the desktop's font scaling.
    static wxFont LabelFont();
    /// The extent of the label in the label font, as this desktop draws it.
    wxSize GetLabelExtent() const;
    /// The width the label needs, with a margin at each side.
    int GetLabelRoom() const { return m_label.empty() ? 0 : GetLabelExtent().x + 6; }
    /// Faces smaller than `size` are grown to it: the columns (rows) between their frame and
    /// their middle are repeated, so the frame and an icon in the middle stay as drawn. A side
    /// of 0 keeps the face's.
    void SetLeastSize(const wxSize& size);
    void SetLeastWidth(int width) { SetLeastSize(wxSize(width, 0)); }
    /// `face` grown to `size`: the column (row) a quarter in from each side is repeated, half of
    /// the room on each side, so that rounded corners and a centred icon keep their pixels.
    static wxBitmap WidenFace(const wxBitmap& face, const wxSize& size);

    wxString m_label;
    int m_labelAlignment = 0;

    void OnPaint(wxPaintEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocusChange(wxFocusEvent& event);

private:
    bool InsideFace(const wxPoint& point) const;
    /// Widens the skin's pictures to the least size and sizes the window to them.
    void FitFaces();

    wxSize m_faceSize;
    wxSize m_extra{0, 0};
    wxSize m_leastSize{0, 0};
    /// The pictures as the skin gives them; m_images are these widened to the least size.
    std::array<wxBitmap, 4> m_faces;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_twoState = false;
    bool m_selected = false;
    int m_state = STATE_UP;
    std::array<wxBitmap, 4> m_images;
    wxColour m_labelColour;
    wxColour m_disabledLabelColour;
    wxColour m_focusColour;

    wxDECLARE_EVENT_TABLE();
};
