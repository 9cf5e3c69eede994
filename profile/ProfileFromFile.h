#pragma once

#include "base/AsciiCase.h"
#include "profile/Profile.h"

#include <map>
#include <string>
#include <vector>

/// A profile read from a `.pf` file: section "Main" names it, section "Parameter" holds one
/// entry `flags,default,value{list}` per converter option it sets.
class CProfileFromFile : public CProfile {
public:
    CProfileFromFile() = default;
    /// Loads the file; check GetProfileName(false) to see whether it loaded.
    explicit CProfileFromFile(const std::string& path);
    ~CProfileFromFile() override;

    /// Stores the path and loads the file; false when the file gives no display name.
    bool SetProfileFile(const std::string& path);
    void Cleanup();

    std::string GetProfileName(bool raw) const override;
    std::string GetProfileShortName() const override;
    std::string GetFormatString() const override;
    std::string GetDefExt() const override;
    std::unique_ptr<CProfile> Clone() const override;
    bool IsSysProfile() const override;
    std::string GetFilename() const override { return m_path; }
    bool Reload() override;

    /// Reads one "Parameter" entry into `record` (name left alone); false when its head is
    /// empty, which leaves the option out of the profile.
    static bool ParseEntry(const std::string& entry, _ArgOptionVal& record);
    /// The "Parameter" entry that ParseEntry reads back as `record`. The entry's own syntax
    /// cannot carry a double quote, and it drops blanks at the ends of a field.
    static std::string FormatEntry(const _ArgOptionVal& record);

    /// The profile in its file form: the keys of section "Main" as read, and one "Parameter"
    /// entry per option with the current values (a job's edits included).
    using Entries = std::vector<std::pair<std::string, std::string>>;
    Entries GetMainEntries() const;
    Entries GetParameterEntries() const;
    /// Loads the profile from entries in its file form instead of from a file, keeping `path`
    /// as the file that Clone() reads; false when the entries give no display name. Values are
    /// taken exactly as the entries give them.
    bool SetProfileEntries(const std::string& path, const Entries& main, const Entries& parameters);

private:
    /// A key of section "Main"; empty when missing.
    std::string MainValue(const std::string& key) const;
    void LoadVals(std::vector<_ArgOptionVal>& table);

    std::string m_path;
    std::map<std::string, std::string, LessIgnoringAsciiCase> m_main;
    std::map<std::string, std::string, LessIgnoringAsciiCase> m_parameters;
};
