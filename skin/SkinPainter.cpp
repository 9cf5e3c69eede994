#include "skin/SkinPainter.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <algorithm>

namespace {

int LogicalWidth(const wxBitmap& bitmap) { return static_cast<int>(bitmap.GetLogicalWidth()); }
int LogicalHeight(const wxBitmap& bitmap) { return static_cast<int>(bitmap.GetLogicalHeight()); }

/// Copies a rectangle of the bitmap (held by `source`) to (x, y) of `target`.
void Copy(wxDC& target, int x, int y, wxDC& source, int sourceX, int sourceY, int width, int height) {
    if (width <= 0 || height <= 0) return;
    target.Blit(x, y, width, height, &source, sourceX, sourceY, wxCOPY, true);
}

/// Step 1 of every painter: the centre region stacked into a strip as high as the client
/// area, then the strip copied across it.
void PaintCentre(wxDC& dc, wxMemoryDC& source, int bw, int bh, int c, const wxSize& client) {
    const int pieceWidth = bw - 2 * c;
    const int pieceHeight = bh - 2 * c;
    if (pieceWidth <= 0 || pieceHeight <= 0 || client.x <= 0 || client.y <= 0) return;
    // As fine as the source, so that a scaled display's bitmap keeps its detail.
    wxBitmap strip;
    strip.CreateWithDIPSize(wxSize(pieceWidth, client.y), source.GetSelectedBitmap().GetScaleFactor());
    {
        wxMemoryDC stripDc(strip);
        for (int y = 0; y < client.y; y += pieceHeight) Copy(stripDc, 0, y, source, c, c, pieceWidth, pieceHeight);
    }
    wxMemoryDC stripSource(strip);
    for (int x = 0; x < client.x; x += pieceWidth) Copy(dc, x, 0, stripSource, 0, 0, pieceWidth, client.y);
}

void PaintCorners(wxDC& dc, wxMemoryDC& source, int bw, int bh, int c, const wxSize& client) {
    Copy(dc, 0, 0, source, 0, 0, c, c);
    Copy(dc, client.x - c, 0, source, bw - c, 0, c, c);
    Copy(dc, 0, client.y - c, source, 0, bh - c, c, c);
    Copy(dc, client.x - c, client.y - c, source, bw - c, bh - c, c, c);
}

/// The edges of the clipped painters: pieces of (bw - 10) x c and c x (bh - 10) from the
/// border, the last one cut where the far corner begins.
void PaintClippedEdges(wxDC& dc, wxMemoryDC& source, int bw, int bh, int c, const wxSize& client) {
    const int pieceWidth = bw - 10;
    const int pieceHeight = bh - 10;
    if (pieceWidth > 0) {
        for (int x = c; x < client.x - c; x += pieceWidth) {
            const int width = std::min(pieceWidth, client.x - c - x);
            Copy(dc, x, 0, source, c, 0, width, c);
            Copy(dc, x, client.y - c, source, c, bh - c, width, c);
        }
    }
    if (pieceHeight > 0) {
        for (int y = c; y < client.y - c; y += pieceHeight) {
            const int height = std::min(pieceHeight, client.y - c - y);
            Copy(dc, 0, y, source, 0, c, c, height);
            Copy(dc, client.x - c, y, source, bw - c, c, c, height);
        }
    }
}

/// The inner area in pieces of (bw - 10) x (bh - 10) from the bitmap's inner region, cut at
/// the inner edge of the frame; with `edgesOnly`, only the last row and column of pieces.
void PaintInner(wxDC& dc, wxMemoryDC& source, int c, int bw, int bh, const wxSize& client, bool edgesOnly) {
    const int pieceWidth = bw - 10;
    const int pieceHeight = bh - 10;
    const int right = client.x - c;
    const int bottom = client.y - c;
    if (pieceWidth <= 0 || pieceHeight <= 0) return;
    for (int y = c; y < bottom; y += pieceHeight) {
        const int height = std::min(pieceHeight, bottom - y);
        const bool lastRow = y + pieceHeight >= bottom;
        for (int x = c; x < right; x += pieceWidth) {
            const int width = std::min(pieceWidth, right - x);
            const bool lastColumn = x + pieceWidth >= right;
            if (edgesOnly && !lastRow && !lastColumn) continue;
            Copy(dc, x, y, source, c, c, width, height);
        }
    }
}

bool Usable(const wxBitmap& bitmap, int border) {
    return bitmap.IsOk() && border >= 0 && LogicalWidth(bitmap) >= 2 * border && LogicalHeight(bitmap) >= 2 * border;
}

/// The two clipped painters; they differ only in how much of the inner area is drawn again.
void PaintClippedFrame(wxDC& dc, const wxBitmap& bitmap, int c, const wxSize& client, bool innerEdgesOnly) {
    if (!Usable(bitmap, c)) return;
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    const int bw = LogicalWidth(bitmap);
    const int bh = LogicalHeight(bitmap);
    PaintCentre(dc, source, bw, bh, c, client);
    PaintCorners(dc, source, bw, bh, c, client);
    PaintClippedEdges(dc, source, bw, bh, c, client);
    PaintInner(dc, source, c, bw, bh, client, innerEdgesOnly);
}

}  // namespace

void PaintNineSlice(wxDC& dc, const wxBitmap& bitmap, int c, const wxSize& client) {
    if (!Usable(bitmap, c)) return;
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    const int bw = LogicalWidth(bitmap);
    const int bh = LogicalHeight(bitmap);
    PaintCentre(dc, source, bw, bh, c, client);
    if (c > 0) {
        for (int x = c; x < client.x && bw - 2 * c > 0; x += bw - 2 * c) {
            Copy(dc, x, 0, source, c, 0, bw - 2 * c, c);
            Copy(dc, x, client.y - c, source, c, bh - c, bw - 2 * c, c);
        }
        for (int y = c; y < client.y && bh - 2 * c > 0; y += bh - 2 * c) {
            Copy(dc, 0, y, source, 0, c, c, bh - 2 * c);
            Copy(dc, client.x - c, y, source, bw - c, c, c, bh - 2 * c);
        }
        PaintCorners(dc, source, bw, bh, c, client);
    }
}

void PaintNineSliceClipped(wxDC& dc, const wxBitmap& bitmap, int c, const wxSize& client) {
    PaintClippedFrame(dc, bitmap, c, client, false);
}

void PaintNineSliceFramed(wxDC& dc, const wxBitmap& bitmap, int c, const wxSize& client) {
    PaintClippedFrame(dc, bitmap, c, client, true);
}

void PaintTopStrip(wxDC& dc, const wxBitmap& bitmap, const wxSize& client) {
    if (!bitmap.IsOk() || LogicalWidth(bitmap) <= 6) return;
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    const int bw = LogicalWidth(bitmap);
    const int bh = LogicalHeight(bitmap);
    Copy(dc, 0, 0, source, 0, 0, 3, bh);
    for (int x = 3; x < client.x - 3; x += bw - 6) Copy(dc, x, 0, source, 3, 0, std::min(bw - 6, client.x - 3 - x), bh);
    Copy(dc, client.x - 3, 0, source, bw - 3, 0, 3, bh);
}
