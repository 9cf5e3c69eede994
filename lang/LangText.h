#pragma once

#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "text/WxText.h"

#include <wx/string.h>

// The texts of the current language as the toolkit takes them. Windows ask for their texts
// through these (or through g_language directly) by name (lang/TextIds.h, made from the names in
// English.lang), so that every text asked for is one the English file has.

inline wxString LangString(uint32_t id) { return ToWx(g_language.GetString(id)); }
inline wxString LangMenu(uint32_t id) { return ToWx(g_language.GetSubMenuItem(id)); }
inline wxString LangDialog(uint32_t id) { return ToWx(g_language.GetDialogString(id)); }
