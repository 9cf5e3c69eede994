#pragma once

#include "lang/MenuCommand.h"

#include <wx/defs.h>

// Command numbers of the menus; each item's label is the menu text with the same number in the
// language file (About and Preferences use the toolkit's standard commands and take their
// labels from menu texts 32903 and 33003). Items and event tables use MenuCommand(number).
enum CommandId : int {
    ID_MENU_FILE = 28672,
    ID_MENU_EDIT = 28671,
    ID_MENU_CONVERT = 28676,
    ID_MENU_OPTIONS = 28673,
    ID_MENU_HELP = 28674,

    ID_ADD = 32771,
    ID_REMOVE = 32772,
    ID_CLEAR = 32773,
    ID_ENCODE = 32776,
    ID_TRIM = 32777,
    ID_STOP = 32778,
    ID_ENCODE_SELECTED = 32779,
    ID_STOP_SELECTED = 32780,
    ID_PAUSE_SELECTED = 32781,
    ID_MOVE_UP = 32782,    ///< moves the selected jobs up: they convert earlier
    ID_MOVE_DOWN = 32783,  ///< moves the selected jobs down
    ID_PROPERTIES = 32784,
    ID_EXIT = 32785,
    ID_PAUSE_ALL_LABEL = 32787,  ///< label of ID_ENCODE while jobs convert or wait
    ID_HELP_CONTENTS = 32900,
    ID_ABOUT_LABEL = 32903,  ///< followed by the display name
    ID_FEEDBACK = 32906,
    ID_PREFERENCES_LABEL = 33003,
    ID_LANGUAGE_MENU = 33006,
    ID_LANGUAGE_FIRST = 33007,
    ID_LANGUAGE_LAST = 33020,
    ID_CHANGE_SKIN = 33031,
    ID_SHOW_INFORMATION = 33045,

    ID_ABOUT = wxID_ABOUT,
    ID_PREFERENCES = wxID_PREFERENCES,
};
