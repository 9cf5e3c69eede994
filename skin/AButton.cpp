#include "skin/AButton.h"

#include "skin/Accessible.h"
#include "skin/PictureFile.h"
#include "skin/SkinColour.h"
#include "skin/SkinInfo.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

/// Black or white, whichever reads better on the lower part of the face, where labels go:
/// skins may be light or dark.
wxColour LabelColourFor(const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    const wxImage image = bitmap.ConvertToImage();
    const int top = image.GetHeight() * 2 / 3;
    double luminance = 0;
    int count = 0;
    for (int y = top; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x, ++count)
            luminance += 0.299 * image.GetRed(x, y) + 0.587 * image.GetGreen(x, y) + 0.114 * image.GetBlue(x, y);
    }
    return count && luminance / count < 128 ? *wxWHITE : wxColour(30, 30, 30);
}

}  // namespace

namespace {

/// `source` with `width` columns: the column a quarter in from each side repeated.
wxImage WidenColumns(const wxImage& source, int width) {
    const int w = source.GetWidth(), h = source.GetHeight();
    if (w < 4 || w >= width) return source;
    const int added = width - w, leftAdded = added / 2;
    const int leftColumn = w / 4, rightColumn = w - 1 - w / 4;
    wxImage widened(width, h);
    for (int x = 0; x < width; ++x) {
        int from;
        if (x <= leftColumn)
            from = x;
        else if (x <= leftColumn + leftAdded)
            from = leftColumn;
        else if (x - leftAdded < rightColumn)
            from = x - leftAdded;
        else if (x - added < rightColumn)
            from = rightColumn;
        else
            from = x - added;
        for (int y = 0; y < h; ++y)
            widened.SetRGB(x, y, source.GetRed(from, y), source.GetGreen(from, y), source.GetBlue(from, y));
    }
    return widened;
}

}  // namespace

wxBitmap AButton::WidenFace(const wxBitmap& face, const wxSize& size) {
    if (!face.IsOk()) return face;
    const wxSize logical = face.GetLogicalSize();
    if (logical.x >= size.x && logical.y >= size.y) return face;
    // A picture for a scaled display is widened in its own pixels and keeps its scale.
    const double scale = face.GetScaleFactor();
    const int width = wxRound(size.x * scale), height = wxRound(size.y * scale);
    wxImage image = WidenColumns(face.ConvertToImage(), width);
    // Rows as columns of the image turned on its side.
    if (image.GetHeight() < height) image = WidenColumns(image.Rotate90(true), height).Rotate90(false);
    return wxBitmap(image, -1, scale);
}

// clang-format off
wxBEGIN_EVENT_TABLE(AButton, wxWindow)
    EVT_PAINT(AButton::OnPaint)
    EVT_MOUSE_EVENTS(AButton::OnMouseEvent)
    EVT_MOUSE_CAPTURE_LOST(AButton::OnCaptureLost)
    EVT_KEY_DOWN(AButton::OnKeyDown)
    EVT_SET_FOCUS(AButton::OnFocusChange)
    EVT_KILL_FOCUS(AButton::OnFocusChange)
wxEND_EVENT_TABLE()
// clang-format on

AButton::AButton(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxWindow(parent, id, position, size, 0, "panel") {
    m_faceSize = GetSize();
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    AttachButtonAccessible(this);
}

AButton::~AButton() {
    DetachButtonAccessible(this);
    if (HasCapture()) ReleaseMouse();
}

void AButton::LoadButtonSkin(const wxString& name, bool selected, const wxSize& extra) {
    const wxString folder = ToWx(g_skinMgr.GetSkinPath()) + "/";
    SetImages(folder + name + (selected ? "_down.bmp" : "_normal.bmp"), folder + name + "_hover.bmp",
              folder + name + "_down.bmp", folder + name + "_disable.bmp", extra);
}

void AButton::Load2Button(const wxString& name, bool selected) {
    const wxString folder = ToWx(g_skinMgr.GetSkinPath()) + "/";
    const wxString plain = folder + name + ".bmp";
    const wxString chosen = folder + name + "_sel.bmp";
    const wxString up = selected ? chosen : plain;
    m_twoState = true;
    m_selected = selected;
    SetImages(up, up, chosen, up, wxSize(0, 0));
}

void AButton::SetImages(const wxString& up, const wxString& hover, const wxString& down, const wxString& disabled,
                        const wxSize& extra) {
    // A skin without one of these files shows nothing there, without a message.
    const wxString files[4] = {up, hover, down, disabled};
    for (int state = 0; state < 4; ++state)
        m_faces[state] = LoadSkinBitmap(FromWx(files[state]), wxBITMAP_TYPE_BMP, GetContentScaleFactor());
    m_extra = extra;
    const CSkinInfo skin(g_skinMgr.GetSkinPath());
    m_focusColour = SkinColour(skin, "FocusColour", "Main", wxColour(59, 130, 246));
    m_disabledLabelColour = SkinColour(skin, "DisabledLabelColour", "Main", wxColour());
    FitFaces();
}

void AButton::FitFaces() {
    for (int state = 0; state < 4; ++state) m_images[state] = WidenFace(m_faces[state], m_leastSize);
    m_labelColour = LabelColourFor(m_images[STATE_UP]);
    if (m_images[STATE_UP].IsOk()) {
        const wxSize size = m_images[STATE_UP].GetLogicalSize() + m_extra;
        SetMinSize(size);  // a sizer holding the button gives it the whole face
        SetSize(size);
    }
    NoteButtonChanges(this);
    Refresh(false);
}

void AButton::SetLeastSize(const wxSize& size) {
    if (size == m_leastSize) return;
    m_leastSize = size;
    // Widened from the pictures already loaded: the skin's files are not read again.
    if (m_faces[STATE_UP].IsOk()) FitFaces();
    // The grown face takes clicks all over.
    m_faceSize = wxSize(std::max(m_faceSize.x, size.x), std::max(m_faceSize.y, size.y));
}

wxFont AButton::LabelFont() {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(11);
    return font;
}

wxSize AButton::GetLabelExtent() const {
    // Measured through the window, which knows the desktop's font scaling before it is shown.
    const wxFont font = LabelFont();
    int width = 0, height = 0;
    GetTextExtent(m_label, &width, &height, nullptr, nullptr, &font);
    return wxSize(width, height);
}

bool AButton::Enable(bool enable) {
    if (enable == m_enabled) return true;
    m_enabled = enable;
    m_state = enable ? STATE_UP : STATE_DISABLED;
    // The toolkit's own Tab and clicks skip a greyed button too.
    SetCanFocus(enable);
    if (!enable) {
        m_pressed = false;
        if (HasCapture()) ReleaseMouse();
        // The focus would stay on a button that ignores keys: it goes on as Tab would take it.
        if (HasFocus()) Navigate(wxNavigationKeyEvent::IsForward);
    }
    NoteButtonChanges(this);
    Refresh(false);
    return true;
}

void AButton::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool press = key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if (!press || event.HasAnyModifiers() || !m_enabled || !GetParent()) {
        event.Skip();
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    wxQueueEvent(GetParent()->GetEventHandler(), click.Clone());
}

void AButton::OnFocusChange(wxFocusEvent& event) {
    Refresh(false);
    event.Skip();
}

void AButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Another window took the mouse: the press is over without a click.
    m_pressed = false;
    if (m_enabled) m_state = STATE_UP;
    Refresh(false);
}

bool AButton::InsideFace(const wxPoint& point) const {
    return point.x >= 0 && point.x < m_faceSize.x && point.y >= 0 && point.y < m_faceSize.y;
}

void AButton::OnMouseEvent(wxMouseEvent& event) {
    if (m_enabled) {
        const bool inside = InsideFace(event.GetPosition());
        if (event.ButtonUp()) {
            const bool wasPressed = m_pressed;
            m_pressed = false;
            if (HasCapture()) ReleaseMouse();
            m_state = STATE_UP;
            if (inside && wasPressed && GetParent()) {
                wxCommandEvent click(wxEVT_BUTTON, GetId());
                click.SetEventObject(this);
                wxQueueEvent(GetParent()->GetEventHandler(), click.Clone());
            }
        } else {
            if (event.ButtonDown() || event.ButtonDClick()) {
                m_pressed = true;
                if (!HasCapture()) CaptureMouse();
            }
            if (m_pressed) {
                m_state = inside ? STATE_DOWN : STATE_UP;
            } else if (event.Entering()) {
                m_state = STATE_HOVER;
            } else if (event.Leaving()) {
                m_state = STATE_UP;
            }
        }
    }
    Refresh(false);
}

void AButton::OnPaint(wxPaintEvent&) {
    NoteButtonChanges(this);  // a new caption is painted, so a reader hears it too
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    const wxBitmap& image = m_images[m_state];
    if (image.IsOk()) dc.DrawBitmap(image, m_extra.x / 2, 0, false);
    if (HasFocus() && m_enabled) {
        dc.SetPen(wxPen(m_focusColour, 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        const wxSize client = GetClientSize();
        dc.DrawRoundedRectangle(1, 1, client.x - 2, client.y - 2, 4);
    }
    if (m_label.empty()) return;
    wxFont font = LabelFont();
    dc.SetFont(font);
    wxColour colour = m_labelColour;
    if (!m_enabled)
        colour = m_disabledLabelColour.IsOk() ? m_disabledLabelColour
                                              : colour.ChangeLightness(colour.GetLuminance() > 0.5 ? 60 : 160);
    dc.SetTextForeground(colour);
    const wxSize window = GetClientSize();
    // A label longer than the face (a long word of some language) is drawn smaller, down to a
    // size that still reads, rather than cut off at both sides.
    wxSize text = dc.GetTextExtent(m_label);
    while (text.x > window.x - 4 && font.GetPointSize() > 8) {
        font.SetPointSize(font.GetPointSize() - 1);
        dc.SetFont(font);
        text = dc.GetTextExtent(m_label);
    }
    int x = 0;
    if (m_labelAlignment & ALIGN_CENTRE_H)
        x = (window.x - text.x) / 2;
    else if (m_labelAlignment & ALIGN_RIGHT)
        x = window.x - text.x;
    int y = 0;
    if (m_labelAlignment & ALIGN_BOTTOM)
        y = window.y - text.y - 4;
    else if (m_labelAlignment & ALIGN_CENTRE_V)
        y = (window.y - text.y) / 2;
    dc.DrawText(m_label, x, y);
}
