#pragma once

// Every file the application takes from a skin folder, by kind. Windows load their bitmaps
// under these names, and the tests check that every shipped skin has them all.

/// Base names of the four-state button sets: B + "_normal.bmp", "_hover.bmp", "_down.bmp",
/// "_disable.bmp".
inline constexpr const char* kFourStateButtons[] = {
    "add",  "remove",    "clear",    "encode", "pause",  "trim",         "stop",     "log",
    "play", "playpause", "playstop", "snap",   "folder", "playprevious", "playnext",
};

/// Base names of the two-state (tab) sets: B + ".bmp" and B + "_sel.bmp".
inline constexpr const char* kTwoStateButtons[] = {"general", "advance", "s_general", "s_snap", "s_advance"};

/// Single pictures.
inline constexpr const char* kSkinPictures[] = {
    "background.bmp",  "preview.gif",       "preferences-bg.bmp", "checked.png", "unchecked.png",
    "checked_dis.png", "unchecked_dis.png", "minus.png",          "plus.png",    "trimed.png",
    "notebg.bmp",      "dragbar.bmp",       "startnode.png",      "endnode.png",
};

/// Sections of the skinned panels; each names its background with the key "Background".
inline constexpr const char* kPanelSections[] = {"MediaList", "OutputPanel", "TitleBar",
                                                 "StatusBar", "SideBar",     "PreviewPanel"};
