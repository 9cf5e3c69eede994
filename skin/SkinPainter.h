#pragma once

class wxBitmap;
class wxDC;
class wxSize;

// Painters of skin backgrounds. A background bitmap is cut into corners of border x border
// pixels, four edges and a centre; the painters cover the client area with them. Every copy
// honours the bitmap's mask. Sizes and borders are logical: a bitmap of scale factor 2 (a scaled
// display's copy) is cut at the same places as its 1x picture and keeps its own detail.

/// Centre tiled over the whole area, then the edges tiled along the sides, then the corners.
/// With border 0 this tiles the whole bitmap.
void PaintNineSlice(wxDC& dc, const wxBitmap& bitmap, int border, const wxSize& client);

/// Centre, then corners, then edges in pieces of (width - 10) and (height - 10) that end at the
/// far corner instead of running under it, then the inner area tiled again in that rhythm up
/// to the inner edge of the frame.
void PaintNineSliceClipped(wxDC& dc, const wxBitmap& bitmap, int border, const wxSize& client);

/// As the clipped painter, but of the inner area only the pieces along the bottom and right
/// edges are drawn again.
void PaintNineSliceFramed(wxDC& dc, const wxBitmap& bitmap, int border, const wxSize& client);

/// A strip of the bitmap's height across the top: the first 3 columns at the left, the middle
/// tiled, the last 3 columns at the right end.
void PaintTopStrip(wxDC& dc, const wxBitmap& bitmap, const wxSize& client);
