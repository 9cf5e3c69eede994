#include "skin/PictureFile.h"

#include "settings/WholeFile.h"

#include <wx/log.h>
#include <wx/mstream.h>

wxImage LoadPictureFile(const std::string& path, wxBitmapType type) {
    std::string bytes;
    if (ReadWholeFile(path, kPictureFileLimit, bytes) != FileCheck::usable || bytes.empty()) return wxImage();
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(in, type)) return wxImage();
    return image;
}

wxBitmap LoadBitmapFile(const std::string& path, wxBitmapType type) {
    const wxImage image = LoadPictureFile(path, type);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}
