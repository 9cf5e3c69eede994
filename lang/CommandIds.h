#pragma once

#include "lang/MenuCommand.h"
#include "lang/TextIds.h"

#include <wx/defs.h>

// Command numbers of the menus; each item's label is the menu text with the same number in the
// language file, so a command is numbered by its menu text (About and Preferences use the toolkit's
// standard commands and take their labels from the menu texts ID_ABOUT_LABEL and
// ID_PREFERENCES_LABEL). Items and event tables use MenuCommand(number).
enum CommandId : int {
    ID_MENU_FILE = kMenuText_FileMenu,
    ID_MENU_EDIT = kMenuText_EditMenu,
    ID_MENU_CONVERT = kMenuText_ConvertMenu,
    ID_MENU_OPTIONS = kMenuText_OptionsMenu,
    ID_MENU_HELP = kMenuText_HelpMenu,

    ID_ADD = kMenuText_AddFiles,
    ID_REMOVE = kMenuText_Remove,
    ID_CLEAR = kMenuText_ClearList,
    ID_ENCODE = kMenuText_Encode,
    ID_TRIM = kMenuText_Trim,
    ID_STOP = kMenuText_Stop,
    ID_ENCODE_SELECTED = kMenuText_EncodeSelected,
    ID_STOP_SELECTED = kMenuText_StopSelected,
    ID_PAUSE_SELECTED = kMenuText_PauseSelected,
    ID_MOVE_UP = kMenuText_MoveUp,      ///< moves the selected jobs up: they convert earlier
    ID_MOVE_DOWN = kMenuText_MoveDown,  ///< moves the selected jobs down
    ID_PROPERTIES = kMenuText_Properties,
    ID_EXIT = kMenuText_Quit,
    ID_PAUSE_ALL_LABEL = kMenuText_PauseAll,  ///< label of ID_ENCODE while jobs convert or wait
    ID_HELP_CONTENTS = kMenuText_HelpContents,
    ID_ABOUT_LABEL = kMenuText_About,  ///< followed by the display name
    ID_FEEDBACK = kMenuText_SendFeedback,
    ID_PREFERENCES_LABEL = kMenuText_Preferences,
    ID_LANGUAGE_MENU = kMenuText_Language,
    ID_LANGUAGE_FIRST = 33007,
    ID_LANGUAGE_LAST = 33020,
    ID_CHANGE_SKIN = kMenuText_ChangeSkin,
    ID_SHOW_INFORMATION = kMenuText_ShowFileInformation,

    ID_ABOUT = wxID_ABOUT,
    ID_PREFERENCES = wxID_PREFERENCES,
};
