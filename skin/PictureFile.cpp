/*
 * Reads skin pictures from disk into toolkit images and bitmaps. Each load goes through the
 * size-checked whole-file reader and decodes from memory, and the scaled-display loader uses a
 * picture's "@2x" copy only when it is exactly twice the size.
 */
#include "skin/PictureFile.h"

#include "settings/WholeFile.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <iostream>

wxImage LoadPictureFile(const std::string& path, wxBitmapType type) {
    std::string bytes;
    // An empty file is turned away here without asking a decoder about it.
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

std::string DoubleSizeName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot in a folder's name, or one that starts the name (a hidden file), is no extension.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos ? dot > 0 : dot > slash + 1);
    // For example, ".hidden" gives ".hidden@2x" and "skins/v1.0/readme" gives
    // "skins/v1.0/readme@2x", because the last dot comes before the last slash.
    if (!hasExtension) return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

wxBitmap LoadSkinBitmap(const std::string& path, wxBitmapType type, double scale) {
    const wxImage single = LoadPictureFile(path, type);
    // The copy is tried only when the plain picture loads, since its size is checked against that
    // picture's size.
    if (!single.IsOk()) return wxBitmap();
    if (scale > 1.0) {
        const std::string doubleName = DoubleSizeName(path);
        const wxImage twice = LoadPictureFile(doubleName, type);
        if (twice.IsOk()) {
            // A 16 x 16 picture with a 32 x 32 copy gives a bitmap whose logical size is still 16
            // x 16; a 30 x 30 copy falls through to the plain picture.
            if (twice.GetWidth() == 2 * single.GetWidth() && twice.GetHeight() == 2 * single.GetHeight())
                return wxBitmap(twice, -1, 2.0);
            // Drawn at any other size it would move the layout, so it is left out.
            std::cerr << "skipped \"" << doubleName << "\": " << twice.GetWidth() << " x " << twice.GetHeight()
                      << ", not twice the " << single.GetWidth() << " x " << single.GetHeight()
                      << " of its picture, which is used" << std::endl;
        }
    }
    return wxBitmap(single);
}
