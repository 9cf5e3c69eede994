#pragma once

#include "settings/AppInfo.h"

#include <memory>
#include <mutex>
#include <string>

/// The application's folders and its preferences file `config.ini`, which lies in the settings
/// folder (GetSettingsDir()).
///
/// Every get and put stands alone: a put is on disk when it returns, and a get sees what is on
/// disk, changes by other programs included. The parsed file is kept only while the file on disk
/// has not changed, so that start-up does not parse it once per value. A missing or unwritable
/// file only means defaults. Text is UTF-8 throughout.
class CAppPref {
public:
    CAppPref();
    virtual ~CAppPref();

    /// Returns `defaultValue` when the key is missing or empty; the result (stored or default)
    /// has `$NAME` and `${NAME}` environment references expanded.
    std::string GetString(const std::string& key, const std::string& section,
                          const std::string& defaultValue = std::string()) const;
    /// Returns `defaultValue` when the key is missing or not a whole decimal number.
    int GetInt(const std::string& key, const std::string& section, int defaultValue = 0) const;
    long GetDWord(const std::string& key, const std::string& section, long defaultValue = 0) const;
    double GetDouble(const std::string& key, const std::string& section, double defaultValue = 0) const;

    bool PutString(const std::string& key, const std::string& value, const std::string& section);
    bool PutInt(const std::string& key, int value, const std::string& section);
    bool PutDWord(const std::string& key, long value, const std::string& section);
    bool PutDouble(const std::string& key, double value, const std::string& section);

    const _AppInfo& GetAppInfo() const { return m_appInfo; }
    void SetAppInfo(const _AppInfo& info) { m_appInfo = info; }

    const std::string& GetAppName() const { return m_appName; }
    void SetAppName(const std::string& name) { m_appName = name; }
    const std::string& GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const std::string& name) { m_displayName = name; }

    /// Working directory + "/" + application name + ".app/Contents/Resources"; re-reads the
    /// working directory.
    std::string GetAppBuddleDir() const;
    /// Working directory + "/" + application name + ".app/Contents/MacOS"; re-reads the
    /// working directory.
    std::string GetAppRunDir() const;
    std::string GetAppHelpDir() const;
    std::string GetAppSkinDir() const;
    std::string GetAppProfileDir() const;
    std::string GetAppLangDir() const;
    /// The working directory as the last folder query read it.
    std::string GetAppDir() const { return m_appDir; }

    /// The folder of the files the application writes for itself (`config.ini`,
    /// `preferences.ini`, `queue.ini`): the Resources folder while its user may write it, else
    /// `$XDG_CONFIG_HOME/<application name>` (created when missing), as for an installed bundle.
    std::string GetSettingsDir() const;
    /// Full path of `config.ini`.
    std::string GetConfigPath() const;
    /// How often the file has been parsed so far.
    int GetConfigLoads() const;

private:
    class ConfigCache;

    void RefreshAppDir() const;
    bool ReadRaw(const std::string& key, const std::string& section, std::string& value) const;
    bool WriteRaw(const std::string& key, const std::string& value, const std::string& section);

    mutable std::string m_appDir;     // refreshed by every folder query
    mutable std::mutex m_configLock;  // guards m_config
    std::unique_ptr<ConfigCache> m_config;
    _AppInfo m_appInfo;
    std::string m_appName;
    std::string m_displayName;
};

extern CAppPref g_pref;
