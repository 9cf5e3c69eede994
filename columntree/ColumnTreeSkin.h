#pragma once

#include "columntree/ColumnTreeCtrl.h"

#include <string>

class CSkinInfo;

/// A column tree's colours from a section of the skin description: "ListBackground",
/// "ListText", "ListSelection", "ListSelectionText", "HeaderBackground" and "HeaderText". A key
/// the skin leaves out keeps the theme's look for that part; a text colour that would not read
/// on its background gives way to black or white.
CColumnTreeCtrl::Colours ColumnTreeColoursFromSkin(const CSkinInfo& skin, const std::string& section);
