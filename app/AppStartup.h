#pragma once

#include "settings/AppInfo.h"

#include <iosfwd>
#include <string>

class CAppPref;
class CBundleInfo;
class ZemLanguage;

// The window-free steps of start-up, kept apart from the application object so that each can
// be run on its own.

/// The language name that a bundle's "UserLanguage" value asks for.
std::string LanguageFromUserLanguage(const std::string& userLanguage);

/// Fills `record` from the bundle's property list: its language, and the product information
/// of every "selected" package (a later one wins). Returns 1 when at least one package was
/// selected, else 0. Missing fields are reported on `diagnostics`.
int GetProductInfo(const CBundleInfo& bundle, _AppInfo& record, std::ostream& diagnostics);

/// Fills the record from the bundle, or, without product information there, from the
/// "PloverInfo" section of the preferences; then installs it in `pref`.
void InitAppInfo(const CBundleInfo& bundle, CAppPref& pref, std::ostream& diagnostics);

/// The name shown in window titles: the bundle's "BundleDisplayName" on a Japanese system,
/// the application name everywhere else.
std::string GetDisplayName(const CBundleInfo& bundle, const std::string& systemLanguageName,
                           const std::string& appName);

/// Chooses the language (preference, then the bundle's language, then the system's name),
/// loads it into `language` and stores the name actually loaded back in the preferences.
void InitLanguage(CAppPref& pref, ZemLanguage& language, const std::string& systemLanguageName);

/// The system's language name as the toolkit names it, e.g. "English (U.S.)"; may be empty.
std::string SystemLanguageName();

/// A file named on the command line as an absolute path: a relative one is taken from the
/// folder the application was started in (`callerFolder`), which start-up leaves for the
/// bundle's folder before the files are read.
std::string ResolveCommandLinePath(const std::string& argument, const std::string& callerFolder);
