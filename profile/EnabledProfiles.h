#pragma once

#include "profile/ProfileFromFile.h"

#include <memory>
#include <string>
#include <vector>

/// Which profile files the profile list offers. The list is kept in `preferences.ini`: one
/// profile file name (no folder) per line, each ended by a line feed, compared exactly. A
/// missing or empty file offers every profile.
///
/// This holds the entries of the profile management page without any window: one template per
/// profile file with its checked state, the changed flag and the number of lines last read or
/// written. Main thread only.
class CEnabledProfiles {
public:
    /// `profileFolder` holds the `*.pf` files; `listPath` is the full path of `preferences.ini`.
    CEnabledProfiles(std::string profileFolder, std::string listPath);

    /// Makes one entry per profile file, ordered by file name, each loaded as a template (a file
    /// that does not load keeps an empty label). Without a list file every entry is checked;
    /// with one, exactly the entries it names (first match per line) are, and the enabled count
    /// becomes its number of lines.
    void Load();

    size_t GetCount() const { return m_entries.size(); }
    const CProfileFromFile& GetProfile(size_t index) const { return *m_entries[index].profile; }
    /// The entry's label: the profile's display name.
    std::string GetLabel(size_t index) const { return m_entries[index].profile->GetProfileName(false); }
    /// The profile's file name without folder, as it appears in the list file.
    std::string GetFileName(size_t index) const;
    bool IsChecked(size_t index) const { return m_entries[index].checked; }
    /// Changes the state only; Save() writes it.
    void SetChecked(size_t index, bool checked) { m_entries[index].checked = checked; }
    void SetAllChecked(bool checked);

    /// Marks the list changed and rewrites the list file with the checked entries in list order.
    /// False when the file cannot be written; the enabled count then stays as it was.
    bool Save();

    bool IsChanged() const { return m_changed; }
    /// Lines of the list file as last read or written.
    int GetEnabledCount() const { return m_enabledCount; }
    /// True when the user changed the list and the file last written names no profile.
    bool IsNoneChecked() const { return m_changed && m_enabledCount == 0; }

    /// Reads the list file's lines into `names`; false (and no names) when the file is missing
    /// or unreadable.
    static bool ReadList(const std::string& listPath, std::vector<std::string>& names);

private:
    struct Entry {
        std::unique_ptr<CProfileFromFile> profile;
        bool checked = true;
    };

    std::string m_profileFolder;
    std::string m_listPath;
    std::vector<Entry> m_entries;
    bool m_changed = false;
    int m_enabledCount = 0;
};
