#pragma once

#include "skin/SkinInfo.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxBitmap;

#include <string>

/// The skin's colour under `key`, or `fallback` (the look the window has without it) when the
/// skin does not set it or sets it unreadably.
wxColour SkinColour(const CSkinInfo& skin, const std::string& key, const std::string& section,
                    const wxColour& fallback);

/// `preferred` when text in it reads well on `background`, else black or white, whichever reads
/// better: a skin's text colours must not leave text unreadable.
wxColour ReadableOn(const wxColour& background, const wxColour& preferred);

/// The colour under the middle of a panel's background bitmap, where its texts stand; not Ok
/// without a bitmap.
wxColour SurfaceColour(const wxBitmap* background);

/// The colour of the texts a skinned panel draws or holds: the section's "TextColour", else near
/// black or white, whichever reads better on `surface`. Never the desktop theme's text colour,
/// which is made for the theme's surfaces, not the skin's (a dark theme's near-white on a light
/// panel), and always readable on `surface`.
wxColour SkinTextColour(const CSkinInfo& skin, const std::string& section, const wxColour& surface);

/// The weight of the lists' and captions' text: the skin's "TextWeight" of "Main" (100 to 900,
/// 400 being normal), else light, the look the skins are drawn for.
int SkinTextWeight(const CSkinInfo& skin);
