/*
 * Loads a skinned item's background bitmap from the skin folder, using a plain white 100 x 100
 * bitmap when the file cannot be used.
 */
#include "skin/SkinItem.h"

#include "skin/PictureFile.h"
#include "text/WxText.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>

namespace {

std::unique_ptr<wxBitmap> BlankBitmap() {
    wxImage blank(100, 100);
    blank.SetRGB(wxRect(0, 0, 100, 100), 255, 255, 255);
    return std::make_unique<wxBitmap>(blank);
}

}  // namespace

CSkinItem::CSkinItem() = default;
CSkinItem::~CSkinItem() = default;

bool CSkinItem::LoadSkin(const std::string& skinFolder) {
    // A skin without this file is not an error worth a message.
    auto bitmap = std::make_unique<wxBitmap>();
    if (!m_backgroundFile.empty())
        *bitmap = LoadSkinBitmap(skinFolder + "/" + m_backgroundFile, wxBITMAP_TYPE_BMP, GetSkinScale());
    if (!bitmap->IsOk()) bitmap = BlankBitmap();
    // The old bitmap is destroyed here, so a pointer taken from GetBackground before the reload
    // must not be used after it.
    m_background = std::move(bitmap);
    return true;
}
