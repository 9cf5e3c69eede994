/*
 * Builds a column tree's colours from one skin section. Each of the six keys is read with an unset
 * wxColour as its fallback. Then each text colour that has a set background or text of its own is
 * passed through ReadableOn.
 */
#include "columntree/ColumnTreeSkin.h"

#include "skin/SkinColour.h"
#include "skin/SkinInfo.h"

#include <wx/settings.h>

CColumnTreeCtrl::Colours ColumnTreeColoursFromSkin(const CSkinInfo& skin, const std::string& section) {
    CColumnTreeCtrl::Colours colours;
    colours.background = SkinColour(skin, "ListBackground", section, wxColour());
    colours.text = SkinColour(skin, "ListText", section, wxColour());
    colours.selection = SkinColour(skin, "ListSelection", section, wxColour());
    colours.selectionText = SkinColour(skin, "ListSelectionText", section, wxColour());
    colours.header = SkinColour(skin, "HeaderBackground", section, wxColour());
    colours.headerText = SkinColour(skin, "HeaderText", section, wxColour());

    // Text is checked against what it is drawn on, the theme's colour where the skin sets none.
    auto shownOr = [](const wxColour& set, wxSystemColour system) {
        return set.IsOk() ? set : wxSystemSettings::GetColour(system);
    };
    // The pair is adjusted only when the skin sets at least one of them. When both are unset, both
    // stay unset, so the theme draws that part unchanged.
    if (colours.background.IsOk() || colours.text.IsOk())
        colours.text = ReadableOn(shownOr(colours.background, wxSYS_COLOUR_LISTBOX),
                                  shownOr(colours.text, wxSYS_COLOUR_LISTBOXTEXT));
    if (colours.selection.IsOk() || colours.selectionText.IsOk())
        colours.selectionText = ReadableOn(shownOr(colours.selection, wxSYS_COLOUR_HIGHLIGHT),
                                           shownOr(colours.selectionText, wxSYS_COLOUR_HIGHLIGHTTEXT));
    // Header text has no theme fallback: it is adjusted only when the header background is set,
    // and an unset headerText goes to ReadableOn as it is.
    if (colours.header.IsOk()) colours.headerText = ReadableOn(colours.header, colours.headerText);
    return colours;
}
