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
