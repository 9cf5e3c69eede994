#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

#include <string>

/// The picture in the file at `path` (a skin's bitmap, one of the bundle's images), read
/// through the settings files' reader: a FIFO, a device or a file larger than the picture limit
/// is skipped with a line on standard error. An invalid image when the file is missing, skipped
/// or not a picture of `type`; the toolkit's own complaints stay quiet, since every caller has
/// a way to do without the picture.
wxImage LoadPictureFile(const std::string& path, wxBitmapType type);

/// The same picture as a bitmap; an invalid bitmap where there is no picture.
wxBitmap LoadBitmapFile(const std::string& path, wxBitmapType type);

/// The name of a picture's copy for scaled displays: "<stem>@2x.<ext>" beside it ("add_normal.bmp"
/// gives "add_normal@2x.bmp"; a name without an extension just gains "@2x").
std::string DoubleSizeName(const std::string& path);

/// A skin's picture for a window drawn at `scale` device pixels per logical pixel (its
/// GetContentScaleFactor()). Above 1, the copy named DoubleSizeName(path), when it loads and is
/// exactly twice the size of the picture at `path`, as a bitmap of scale factor 2: the same
/// logical size as the picture, drawn sharp. Otherwise, a skin without copies or with a copy of
/// another size (that one with a line on standard error), the picture as LoadBitmapFile gives it.
/// Sizes of the result are to be read with GetLogicalSize().
wxBitmap LoadSkinBitmap(const std::string& path, wxBitmapType type, double scale);
