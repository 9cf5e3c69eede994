#pragma once

class ZemLanguage;
class wxMenu;
class wxMenuBar;

/// Relabelling of menus from a language's menu texts. Menus are windows, so this lives in the
/// language folder's window library, apart from the window-free table it reads. Main thread only.
namespace ZemLanguageMenu {

/// Relabels every menu title and item of the bar from the menu texts of `language`.
void SetMenuBar(const ZemLanguage& language, wxMenuBar* menuBar);

/// Relabels one menu and, recursively, its submenus; the Language menu's own entries (the
/// language names) keep their labels.
void SetLangMenu(const ZemLanguage& language, wxMenu* menu);

}  // namespace ZemLanguageMenu
