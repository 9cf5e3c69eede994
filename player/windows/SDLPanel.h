#pragma once

#include <wx/event.h>
#include <wx/panel.h>

struct SDL_Surface;

/// Asks the video panel to show the engine's surface anew; posted from the engine's thread.
wxDECLARE_EVENT(wxEVT_REFRESH_FRAME, wxCommandEvent);

/// The player's video panel: shows the engine's 24-bit surface, black while nothing plays.
class SDLPanel : public wxPanel {
public:
    SDLPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    /// The surface to show; null shows black.
    void SetScreen(SDL_Surface* screen) { m_screen = screen; }
    SDL_Surface* GetScreen() const { return m_screen; }
    void RedrawFrame() { Refresh(false); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnRefreshFrame(wxCommandEvent& event);

    SDL_Surface* m_screen = nullptr;  // main thread
};
