/*
 * These functions carry out the window-free start-up steps: they read product information from the
 * bundle's property list, fall back on the "PloverInfo" preferences, pick the display name and the
 * interface language, and resolve command-line paths. GetProductInfo fills a record, and
 * InitAppInfo installs that record in the preferences. InitLanguage falls back on the installed
 * record's language, so InitAppInfo has to run before it.
 */
#include "app/AppStartup.h"

#include "lang/ZemLanguage.h"
#include "settings/AppPref.h"
#include "settings/BundleInfo.h"
#include "text/WxText.h"

#include <wx/intl.h>

#include <filesystem>
#include <ostream>

std::string LanguageFromUserLanguage(const std::string& userLanguage) {
    // A value shorter than two characters is used whole; for example "ja_JP" gives "ja", which
    // maps to Japanese, and an empty value gives English.
    const std::string prefix = userLanguage.substr(0, 2);
    if (prefix == "zh") return "Chinese";
    if (prefix == "jp" || prefix == "ja") return "Japanese";
    if (prefix == "fr") return "French";
    if (prefix == "de") return "Germany";
    return "English";
}

int GetProductInfo(const CBundleInfo& bundle, _AppInfo& record, std::ostream& diagnostics) {
    if (const auto userLanguage = bundle.GetString("UserLanguage"))
        record.language = LanguageFromUserLanguage(*userLanguage);

    const auto packages = bundle.GetDictionaryArray("ProductInfo");
    // The language is already set at this point, so InitAppInfo's preference fallback keeps it.
    if (!packages) return 0;

    // A field the package lacks reads as empty; three of them are worth a word on stdout.
    auto take = [&diagnostics](const CBundleInfo::Dictionary& package, const char* key, std::string& field,
                               const char* complaint) {
        const auto found = package.find(key);
        field = found == package.end() ? std::string() : found->second;
        if (found == package.end() && complaint) diagnostics << "\n" << complaint << "\n";
    };

    int selected = 0;
    // Each selected package overwrites every field, so the last one wins, and a field it lacks
    // becomes empty even when an earlier package had it.
    for (const CBundleInfo::Dictionary& package : *packages) {
        const auto state = package.find("CurrentUsedPackage");
        if (state == package.end() || state->second != "selected") continue;
        selected = 1;
        take(package, "FeedBack", record.feedback, "theInfo.feedback lose");
        take(package, "Copyright", record.copyright, nullptr);
        take(package, "LongCompanyName", record.company_name, "theInfo.company_name lose");
        take(package, "CompanyUrl", record.company_url, nullptr);
        take(package, "ProductVersion", record.product_version, "theInfo.product_version  lose");
    }
    diagnostics.flush();
    return selected;
}

void InitAppInfo(const CBundleInfo& bundle, CAppPref& pref, std::ostream& diagnostics) {
    _AppInfo record;
    // The preferences are read only when no package is selected; a selected package that lacks a
    // field leaves that field empty.
    if (GetProductInfo(bundle, record, diagnostics) == 0) {
        record.feedback = pref.GetString("FeedBack", "PloverInfo", "");
        record.copyright = pref.GetString("CopyRight", "PloverInfo", "");
        record.company_name = pref.GetString("CompanyLongName", "PloverInfo", "");
        record.company_url = pref.GetString("CompanyUrl", "PloverInfo", "");
        record.product_version = pref.GetString("ProductVersion", "PloverInfo", "");
    }
    pref.SetAppInfo(record);
}

std::string GetDisplayName(const CBundleInfo& bundle, const std::string& systemLanguageName,
                           const std::string& appName) {
    // The comparison ignores case, so "japanese" also picks the bundle's name.
    if (ToWx(systemLanguageName).CmpNoCase("Japanese") == 0) {
        // A bundle without a display name keeps the application name rather than an empty title.
        if (const auto displayName = bundle.GetString("BundleDisplayName"))
            if (!displayName->empty()) return *displayName;
    }
    return appName;
}

void InitLanguage(CAppPref& pref, ZemLanguage& language, const std::string& systemLanguageName) {
    // The preference comes first, then the bundle's language from the installed record, then the
    // system's name.
    std::string requested = pref.GetString("language", "Preferences", "");
    if (requested.empty()) requested = pref.GetAppInfo().language;
    if (requested.empty()) requested = systemLanguageName;
    language.Init(pref.GetAppBuddleDir(), requested);
    // The name stored is the one Init actually loaded, which can differ from the one requested.
    pref.PutString("language", language.GetLanguage(), "Preferences");
}

std::string SystemLanguageName() {
    const int systemLanguage = wxLocale::GetSystemLanguage();
    if (systemLanguage == wxLANGUAGE_UNKNOWN) return std::string();
    return FromWx(wxLocale::GetLanguageName(systemLanguage));
}

std::string ResolveCommandLinePath(const std::string& argument, const std::string& callerFolder) {
    // For example, "clips/a.mov" from "/home/u" becomes "/home/u/clips/a.mov", and "../x" from
    // "/home/u/d" becomes "/home/u/x".
    if (argument.empty() || argument[0] == '/' || callerFolder.empty()) return argument;
    return (std::filesystem::path(callerFolder) / argument).lexically_normal().string();
}
