/*
 * Relabels a wxWidgets menu bar from a ZemLanguage's menu texts. SetMenuBar pairs the bar's menus,
 * left to right, with the five title IDs and passes each menu to SetLangMenu. SetLangMenu maps
 * each item's toolkit ID back to its menu-text number, replaces the label where the language has a
 * text, keeps the shortcut after a tab, and recurses into submenus.
 */
#include "lang/ZemLanguageMenu.h"

#include "lang/MenuCommand.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "text/WxText.h"

#include <wx/menu.h>

#include <algorithm>
#include <iterator>

namespace {

/// Menu-text IDs of the menu bar's titles, left to right.
const uint32_t kMenuTitleIds[] = {kMenuText_FileMenu, kMenuText_EditMenu, kMenuText_ConvertMenu, kMenuText_OptionsMenu,
                                  kMenuText_HelpMenu};

}  // namespace

namespace ZemLanguageMenu {

void SetMenuBar(const ZemLanguage& language, wxMenuBar* menuBar) {
    if (!menuBar) return;
    // Menus beyond the five titles are neither retitled nor relabelled.
    const size_t count = std::min<size_t>(menuBar->GetMenuCount(), std::size(kMenuTitleIds));
    for (size_t index = 0; index < count; ++index) {
        menuBar->SetMenuLabel(index, ToWx(language.GetSubMenuItem(kMenuTitleIds[index])));
        SetLangMenu(language, menuBar->GetMenu(index));
    }
}

void SetLangMenu(const ZemLanguage& language, wxMenu* menu) {
    if (!menu) return;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->GetId() < 0) continue;  // separators, with anything below them
        // A shifted ID is mapped back: toolkit ID 12771 gives menu text 32771.
        const uint32_t number = MenuTextNumber(item->GetId());
        const std::string text = language.GetSubMenuItem(number);
        const bool isLanguageEntry =
            number >= ZemLanguage::LANG_MENU_FIRST_ID && number <= ZemLanguage::LANG_MENU_LAST_ID;
        // An empty text (neither the language nor English has the ID) leaves the item's label as
        // it is.
        if (!text.empty() && !isLanguageEntry) {
            // The key after the tab belongs to the program, not to the language.
            const wxString label = item->GetItemLabel();
            const int tab = label.Find('\t');
            // "Add\tCtrl+A" becomes the new text followed by "\tCtrl+A"; Mid keeps the tab itself.
            item->SetItemLabel(ToWx(text) + (tab == wxNOT_FOUND ? wxString() : label.Mid(tab)));
        }
        if (item->GetSubMenu()) SetLangMenu(language, item->GetSubMenu());
    }
}

}  // namespace ZemLanguageMenu
