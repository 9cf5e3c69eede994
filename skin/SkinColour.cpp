/*
 * Turns a skin's colour settings into colours that text can use. Values are read through
 * CSkinInfo, and the surface under the text is sampled from a panel's background. ReadableOn keeps
 * the skin's choice only while its contrast with that surface reaches 4.5; otherwise it uses black
 * or white.
 */
#include "skin/SkinColour.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>

wxColour SkinColour(const CSkinInfo& skin, const std::string& key, const std::string& section,
                    const wxColour& fallback) {
    const std::optional<SkinRgb> rgb = skin.GetColour(key, section);
    return rgb ? wxColour((*rgb)[0], (*rgb)[1], (*rgb)[2]) : fallback;
}

namespace {

/// Relative luminance as the web's contrast rules define it.
double Luminance(const wxColour& colour) {
    auto channel = [](unsigned char value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.Red()) + 0.7152 * channel(colour.Green()) + 0.0722 * channel(colour.Blue());
}

double Contrast(const wxColour& a, const wxColour& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The ratio runs from 1 for equal luminance up to 21 for black on white: (1 + 0.05) / (0 +
    // 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

wxColour ReadableOn(const wxColour& background, const wxColour& preferred) {
    if (!background.IsOk()) return preferred;
    // 4.5 is the usual floor for body text.
    if (preferred.IsOk() && Contrast(background, preferred) >= 4.5) return preferred;
    // On a tie, black is chosen.
    return Contrast(background, *wxBLACK) >= Contrast(background, *wxWHITE) ? *wxBLACK : *wxWHITE;
}

wxColour SurfaceColour(const wxBitmap* background) {
    if (!background || !background->IsOk()) return wxColour();
    const wxImage image = background->ConvertToImage();
    if (!image.IsOk()) return wxColour();
    // Only one pixel is read; a 200 x 40 bitmap is read at (100, 20).
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxColour SkinTextColour(const CSkinInfo& skin, const std::string& section, const wxColour& surface) {
    // The near black the skins' own texts had before a skin could name their colour.
    const wxColour chosen = SkinColour(skin, "TextColour", section, wxColour(20, 20, 20));
    // The default (20, 20, 20) has a luminance of about 0.007. On white the ratio is about 18.4,
    // so it is kept; on black the ratio is about 1.1, so white replaces it.
    return ReadableOn(surface, chosen);
}

int SkinTextWeight(const CSkinInfo& skin) {
    const int weight = skin.GetInt("TextWeight", "Main");
    // A value outside 100 to 900, an absent key (read as 0) or text that is not a number all give
    // light.
    return weight >= 100 && weight <= 900 ? weight : static_cast<int>(wxFONTWEIGHT_LIGHT);
}
