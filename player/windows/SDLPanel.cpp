/*
 * Shows the engine's frames in a wx panel. The engine's thread posts wxEVT_REFRESH_FRAME, and the
 * handler asks for a repaint without erase on the main thread. The paint then copies the surface
 * given to SetScreen into an image, or leaves the panel black when there is none.
 */
#include "player/windows/SDLPanel.h"

#include "player/PlayerEngine.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include <SDL.h>

wxDEFINE_EVENT(wxEVT_REFRESH_FRAME, wxCommandEvent);

SDLPanel::SDLPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxPanel(parent, id, position, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
    SetBackgroundColour(*wxBLACK);
    // The paint style leaves all drawing to the buffered paint DC, with no separate erase before
    // each frame.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Only a picture: neither Tab nor a click stops here.
    m_container.DisableSelfFocus();
    Bind(wxEVT_PAINT, &SDLPanel::OnPaint, this);
    Bind(wxEVT_REFRESH_FRAME, &SDLPanel::OnRefreshFrame, this);
}

void SDLPanel::OnRefreshFrame(wxCommandEvent&) { Refresh(false); }

void SDLPanel::OnPaint(wxPaintEvent&) {
    wxBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (!m_screen) return;
    // The surface's rows hold blue, green, red; the image takes red, green, blue.
    const int width = m_screen->w, height = m_screen->h;
    wxImage image(width, height, false);
    unsigned char* to = image.GetData();
    // Whatever avp_lock returns, avp_unlock must follow, including when no pixels come back.
    const unsigned char* pixels = avp_lock();
    if (!pixels) {
        avp_unlock();
        return;
    }
    for (int y = 0; y < height; ++y) {
        // Each source row starts at the surface's pitch, which may be longer than three bytes
        // times the width. The image's rows are packed, so `to` simply runs on.
        const unsigned char* from = pixels + size_t(y) * m_screen->pitch;
        for (int x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    avp_unlock();
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}
