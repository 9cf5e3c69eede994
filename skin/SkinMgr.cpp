/*
 * Keeps the skin library's listing, the current skin folder and the registered skin items. The
 * chooser reads the sorted listing by index, and ResolveStoredSkin maps a stored choice to a
 * folder. LoadSkin hands that folder to each registered item in registration order.
 */
#include "skin/SkinMgr.h"

#include "skin/SkinItem.h"

#include <algorithm>
#include <filesystem>

CSkinMgr g_skinMgr;

void CSkinMgr::SetSkinLibPath(const std::string& folder) {
    m_libraryFolder = folder;
    // The listing of skins is kept; only the registrations are dropped.
    m_items.clear();
}

unsigned CSkinMgr::LoadSkinList() {
    std::error_code error;
    std::vector<std::string> found;
    // An error opening or stepping through the folder ends the loop and keeps the entries found so
    // far.
    for (std::filesystem::directory_iterator it(m_libraryFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        found.push_back(m_libraryFolder + "/" + name);
    }
    // The file system lists in no particular order; the chooser lists in the same one each time.
    std::sort(found.begin(), found.end());
    // Only the new entries are sorted, and earlier ones stay ahead of them; calling this twice
    // without Clear lists the library twice.
    m_skins.insert(m_skins.end(), found.begin(), found.end());
    return static_cast<unsigned>(m_skins.size());
}

std::string CSkinMgr::ResolveStoredSkin(const std::string& stored, const std::string& library) {
    namespace fs = std::filesystem;
    const auto holdsSkin = [](const fs::path& folder) {
        std::error_code error;
        return fs::is_regular_file(folder / "skin_imac.ini", error);
    };
    if (!stored.empty()) {
        if (holdsSkin(stored)) return stored;
        // For example, "/old/skins/Blue" that no longer holds a description is looked for as
        // "<library>/Blue". A name of "." or ".." is refused, so it cannot point at the library or
        // its parent.
        const fs::path name = fs::path(stored).lexically_normal().filename();
        if (!name.empty() && name != "." && name != ".." && holdsSkin(fs::path(library) / name))
            return (fs::path(library) / name).string();
    }
    // The default folder is returned without checking that it holds a skin.
    return library + "/default";
}

std::string CSkinMgr::GetSkinPath(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_skins.size() ? m_skins[index] : std::string();
}

bool CSkinMgr::AddItem(CSkinItem* item) {
    if (!item || FindItem(item) >= 0) return false;
    m_items.push_back(item);
    return true;
}

bool CSkinMgr::RemoveItem(CSkinItem* item) {
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found == m_items.end()) return false;
    m_items.erase(found);
    return true;
}

int CSkinMgr::FindItem(const CSkinItem* item) const {
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

bool CSkinMgr::LoadSkin(const std::string& folder) {
    // The folder is set before any item reloads, so it stays current even when one fails; items
    // after a failure keep their old skin.
    m_currentFolder = folder;
    // A copy: an item may register another while it reloads.
    const SkinItemArray items = m_items;
    for (CSkinItem* item : items)
        if (!item->LoadSkin(folder)) return false;
    return true;
}
