/*
 * Builds the profile management page's entries from the `.pf` files in the profile folder and
 * reconciles them with a list file of enabled file names. Load scans and sorts the folder, then
 * reads the list. Save writes the checked entries back and updates the enabled count only when the
 * write succeeds. GetFileName, the path after its last slash, is the key used in both directions.
 */
#include "profile/EnabledProfiles.h"

#include "settings/WholeFile.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

CEnabledProfiles::CEnabledProfiles(std::string profileFolder, std::string listPath)
    : m_profileFolder(std::move(profileFolder)), m_listPath(std::move(listPath)) {}

std::string CEnabledProfiles::GetFileName(size_t index) const {
    const std::string path = m_entries[index].profile->GetFilename();
    // A path with no slash is returned as it is.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void CEnabledProfiles::Load() {
    m_entries.clear();
    m_enabledCount = 0;

    // Sorted by name: the order of a directory listing means nothing to the user and differs
    // between file systems.
    std::vector<std::string> paths;
    std::error_code error;
    // A listing error ends the scan quietly: the files found so far still become entries, and an
    // unreadable folder gives none.
    for (fs::directory_iterator it(m_profileFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The name must be longer than the suffix, so a file called just `.pf` is skipped.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".pf") == 0) paths.push_back(it->path().string());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        Entry entry;
        // A file that does not load is still listed, with an empty label.
        entry.profile = std::make_unique<CProfileFromFile>(path);
        m_entries.push_back(std::move(entry));
    }

    std::vector<std::string> names;
    // Without a readable list file every entry keeps the checked state it was created with.
    if (!ReadList(m_listPath, names)) return;
    SetAllChecked(false);
    // The count is the list's line count, not the number of matches, so a name with no file, or a
    // blank line, still counts.
    m_enabledCount = static_cast<int>(names.size());
    for (const std::string& name : names) {
        for (size_t index = 0; index < m_entries.size(); ++index) {
            // Each line checks only the first entry with that name. A repeated line adds to the
            // count but checks nothing more.
            if (GetFileName(index) == name) {
                m_entries[index].checked = true;
                break;
            }
        }
    }
}

void CEnabledProfiles::SetAllChecked(bool checked) {
    for (Entry& entry : m_entries) entry.checked = checked;
}

bool CEnabledProfiles::Save() {
    // Set before the write, so a failed write still marks the list changed.
    m_changed = true;
    std::ostringstream text;
    int lines = 0;
    for (size_t index = 0; index < m_entries.size(); ++index) {
        if (!m_entries[index].checked) continue;
        text << GetFileName(index) << '\n';
        ++lines;
    }
    if (!WriteWholeFile(m_listPath, text.str())) return false;
    m_enabledCount = lines;
    return true;
}

bool CEnabledProfiles::ReadList(const std::string& listPath, std::vector<std::string>& names) {
    names.clear();
    std::string text;
    if (ReadWholeFile(listPath, kTextFileLimit, text) != FileCheck::usable) return false;
    // Every line counts, blank ones too; a last line without its line feed is still a line.
    std::istringstream in(text);
    // For example, "a.pf\n\n" gives two names, the second one empty.
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return true;
}
