#include "settings/AppPref.h"

#include "text/WxText.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

CAppPref g_pref;

namespace {

/// Opens `config.ini` for one call. wx reports I/O trouble through its log, which in a GUI
/// pops up a message box: a missing or read-only preferences file is not the user's problem,
/// so logging stays off for the whole life of the configuration object (its destructor may
/// try to flush again).
class ConfigFile {
public:
    explicit ConfigFile(const std::string& path, const std::string& section) {
        m_config = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, ToWx(path), wxEmptyString,
                                                  wxCONFIG_USE_LOCAL_FILE, wxConvUTF8);
        // Expansion is ours to do, so that defaults are expanded as well.
        m_config->SetExpandEnvVars(false);
        m_config->SetPath("/" + ToWx(section));
    }
    ~ConfigFile() {
        // A failed flush leaves the object dirty; do not try a second time on destruction.
        m_config->DisableAutoSave();
        m_config.reset();
    }
    wxFileConfig& operator*() { return *m_config; }
    wxFileConfig* operator->() { return m_config.get(); }

private:
    wxLogNull m_quiet;
    std::unique_ptr<wxFileConfig> m_config;
};

/// Whole decimal number with an optional sign, nothing else.
template <typename Number>
bool ParseWhole(const std::string& text, Number& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    if (!std::isdigit(static_cast<unsigned char>(text.back()))) return false;
    if (text[0] == ' ' || text[0] == '\t') return false;
    if (value < std::numeric_limits<Number>::min() || value > std::numeric_limits<Number>::max()) return false;
    out = static_cast<Number>(value);
    return true;
}

}  // namespace

CAppPref::CAppPref() { RefreshAppDir(); }

CAppPref::~CAppPref() = default;

void CAppPref::RefreshAppDir() const {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    m_appDir = error ? std::string() : cwd.string();
}

std::string CAppPref::GetAppBuddleDir() const {
    RefreshAppDir();
    return m_appDir + "/" + m_appName + ".app/Contents/Resources";
}

std::string CAppPref::GetAppRunDir() const {
    RefreshAppDir();
    return m_appDir + "/" + m_appName + ".app/Contents/MacOS";
}

std::string CAppPref::GetAppHelpDir() const { return GetAppBuddleDir() + "/help"; }
std::string CAppPref::GetAppSkinDir() const { return GetAppBuddleDir() + "/skin"; }
std::string CAppPref::GetAppProfileDir() const { return GetAppBuddleDir() + "/profile"; }
std::string CAppPref::GetAppLangDir() const { return GetAppBuddleDir() + "/lang"; }
std::string CAppPref::GetConfigPath() const { return GetAppBuddleDir() + "/config.ini"; }

bool CAppPref::ReadRaw(const std::string& key, const std::string& section, std::string& value) const {
    ConfigFile config(GetConfigPath(), section);
    wxString stored;
    if (!config->Read(ToWx(key), &stored) || stored.empty()) return false;
    value = FromWx(stored);
    return true;
}

bool CAppPref::WriteRaw(const std::string& key, const std::string& value, const std::string& section) {
    ConfigFile config(GetConfigPath(), section);
    if (!config->Write(ToWx(key), ToWx(value))) return false;
    return config->Flush();
}

std::string CAppPref::GetString(const std::string& key, const std::string& section,
                                const std::string& defaultValue) const {
    std::string value;
    if (!ReadRaw(key, section, value)) value = defaultValue;
    wxLogNull quiet;
    return FromWx(wxExpandEnvVars(ToWx(value)));
}

int CAppPref::GetInt(const std::string& key, const std::string& section, int defaultValue) const {
    std::string text;
    int value = defaultValue;
    if (ReadRaw(key, section, text) && ParseWhole(text, value)) return value;
    return defaultValue;
}

long CAppPref::GetDWord(const std::string& key, const std::string& section, long defaultValue) const {
    std::string text;
    long value = defaultValue;
    if (ReadRaw(key, section, text) && ParseWhole(text, value)) return value;
    return defaultValue;
}

double CAppPref::GetDouble(const std::string& key, const std::string& section, double defaultValue) const {
    std::string text;
    if (!ReadRaw(key, section, text)) return defaultValue;
    double value = 0;
    // The C locale's decimal point, whatever the user's locale: the file must read the same
    // everywhere.
    if (!ToWx(text).ToCDouble(&value)) return defaultValue;
    return value;
}

bool CAppPref::PutString(const std::string& key, const std::string& value, const std::string& section) {
    return WriteRaw(key, value, section);
}

bool CAppPref::PutInt(const std::string& key, int value, const std::string& section) {
    return WriteRaw(key, std::to_string(value), section);
}

bool CAppPref::PutDWord(const std::string& key, long value, const std::string& section) {
    return WriteRaw(key, std::to_string(value), section);
}

bool CAppPref::PutDouble(const std::string& key, double value, const std::string& section) {
    return WriteRaw(key, FromWx(wxString::FromCDouble(value)), section);
}
