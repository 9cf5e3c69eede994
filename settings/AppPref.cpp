#include "settings/AppPref.h"

#include "settings/SettingsFolder.h"
#include "settings/WholeFile.h"
#include "text/WxText.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <sys/stat.h>

CAppPref g_pref;

namespace {

/// What identifies one state of the file on disk: a write by anyone changes at least one.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileStamp Of(const std::string& path) {
        FileStamp stamp;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return stamp;
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modified = info.st_mtim;
        return stamp;
    }
    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

}  // namespace

/// The parsed `config.ini`, kept while the file on disk is the one it was parsed from (same
/// path, inode, size and modification time), so that a run of reads parses a large file once.
/// The file is read and written whole through the one reader and writer of settings files, so
/// that a FIFO, a device or a huge file in its place gives the defaults instead of a wait.
/// wx reports I/O trouble through its log, which in a GUI pops up a message box: a missing or
/// read-only preferences file is not the user's problem, so logging stays off around every use.
class CAppPref::ConfigCache {
public:
    ~ConfigCache() { Drop(); }

    /// The configuration of `path` at `section`, parsed again when the file has changed.
    wxFileConfig& Open(const std::string& path, const std::string& section) {
        const FileStamp stamp = FileStamp::Of(path);
        if (!m_config || path != m_path || !(stamp == m_stamp)) {
            Drop();
            wxLogNull quiet;
            std::string text;
            m_refused = ReadWholeFile(path, kTextFileLimit, text) == FileCheck::refused;
            wxMemoryInputStream in(text.data(), text.size());
            m_config = std::make_unique<wxFileConfig>(in, wxConvUTF8);
            // Expansion is ours to do, so that defaults are expanded as well.
            m_config->SetExpandEnvVars(false);
            m_path = path;
            m_stamp = stamp;
            ++m_loads;
        }
        m_config->SetPath("/" + ToWx(section));
        return *m_config;
    }

    /// Writes the configuration out; the file written is the one now known.
    bool Flush() {
        wxLogNull quiet;
        wxMemoryOutputStream out;
        bool flushed = m_config->Save(out, wxConvUTF8);
        std::string text(out.GetLength(), '\0');
        out.CopyTo(text.data(), text.size());
        // A file that was skipped is moved aside, not written over: it may hold what the user had.
        if (flushed && m_refused) flushed = KeepAsDamaged(m_path);
        flushed = flushed && WriteWholeFile(m_path, text);
        if (flushed) m_refused = false;
        if (flushed)
            m_stamp = FileStamp::Of(m_path);
        else
            Drop();  // what is on disk is not what the object holds: read it again next time
        return flushed;
    }

    int Loads() const { return m_loads; }

private:
    void Drop() {
        if (!m_config) return;
        wxLogNull quiet;
        // A failed flush leaves the object dirty; never write on destruction.
        m_config->DisableAutoSave();
        m_config.reset();
    }

    std::unique_ptr<wxFileConfig> m_config;
    std::string m_path;
    FileStamp m_stamp;
    bool m_refused = false;  ///< the file at `m_path` was skipped: its defaults are in use
    int m_loads = 0;
};

namespace {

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

CAppPref::CAppPref() : m_config(std::make_unique<ConfigCache>()) { RefreshAppDir(); }

CAppPref::~CAppPref() = default;

int CAppPref::GetConfigLoads() const {
    std::lock_guard<std::mutex> lock(m_configLock);
    return m_config->Loads();
}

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
std::string CAppPref::GetSettingsDir() const { return ChooseSettingsFolder(GetAppBuddleDir(), m_appName); }
std::string CAppPref::GetConfigPath() const { return GetSettingsDir() + "/config.ini"; }

bool CAppPref::ReadRaw(const std::string& key, const std::string& section, std::string& value) const {
    std::lock_guard<std::mutex> lock(m_configLock);
    wxFileConfig& config = m_config->Open(GetConfigPath(), section);
    wxString stored;
    if (!config.Read(ToWx(key), &stored) || stored.empty()) return false;
    value = FromWx(stored);
    return true;
}

bool CAppPref::WriteRaw(const std::string& key, const std::string& value, const std::string& section) {
    std::lock_guard<std::mutex> lock(m_configLock);
    wxFileConfig& config = m_config->Open(GetConfigPath(), section);
    if (!config.Write(ToWx(key), ToWx(value))) return false;
    return m_config->Flush();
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
