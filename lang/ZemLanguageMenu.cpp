// Menu relabelling lives apart from the table itself so that the table needs no GUI library.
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

void ZemLanguage::SetMenuBar(wxMenuBar* menuBar) const {
    if (!menuBar) return;
    const size_t count = std::min<size_t>(menuBar->GetMenuCount(), std::size(kMenuTitleIds));
    for (size_t index = 0; index < count; ++index) {
        menuBar->SetMenuLabel(index, ToWx(GetSubMenuItem(kMenuTitleIds[index])));
        SetLangMenu(menuBar->GetMenu(index));
    }
}

void ZemLanguage::SetLangMenu(wxMenu* menu) const {
    if (!menu) return;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->GetId() < 0) continue;  // separators, with anything below them
        const uint32_t number = MenuTextNumber(item->GetId());
        const std::string text = GetSubMenuItem(number);
        const bool isLanguageEntry = number >= LANG_MENU_FIRST_ID && number <= LANG_MENU_LAST_ID;
        if (!text.empty() && !isLanguageEntry) {
            // The key after the tab belongs to the program, not to the language.
            const wxString label = item->GetItemLabel();
            const int tab = label.Find('\t');
            item->SetItemLabel(ToWx(text) + (tab == wxNOT_FOUND ? wxString() : label.Mid(tab)));
        }
        if (item->GetSubMenu()) SetLangMenu(item->GetSubMenu());
    }
}
