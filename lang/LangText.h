#pragma once

#include "lang/ZemLanguage.h"
#include "text/WxText.h"

#include <wx/string.h>

// The texts of the current language as the toolkit takes them. Windows ask for their texts
// through these (or through g_language directly) with the number written out or as a named
// constant, so that a test can find every number the program asks for.

inline wxString LangString(uint32_t id) { return ToWx(g_language.GetString(id)); }
inline wxString LangMenu(uint32_t id) { return ToWx(g_language.GetSubMenuItem(id)); }
inline wxString LangDialog(uint32_t id) { return ToWx(g_language.GetDialogString(id)); }
