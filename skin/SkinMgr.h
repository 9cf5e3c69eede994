#pragma once

#include <string>
#include <vector>

class CSkinItem;

/// Registered skin users, in registration order; the items are not owned.
using SkinItemArray = std::vector<CSkinItem*>;

/// The skin library: its entries for the skin chooser, the folder of the skin in use, and every
/// object that reloads itself when the skin changes. Main thread only.
class CSkinMgr {
public:
    virtual ~CSkinMgr() = default;

    /// Sets the library folder and forgets every registration.
    void SetSkinLibPath(const std::string& folder);
    const std::string& GetSkinLibPath() const { return m_libraryFolder; }
    /// Appends the full path of every entry of the library folder (hidden ones aside) and
    /// returns the new count; it does not empty the list first.
    unsigned LoadSkinList();
    void Clear() { m_skins.clear(); }
    std::string GetSkinPath(int index) const;
    size_t GetSkinCount() const { return m_skins.size(); }

    /// Registers an item once; true when it was added.
    bool AddItem(CSkinItem* item);
    bool RemoveItem(CSkinItem* item);
    int FindItem(const CSkinItem* item) const;

    /// Makes `folder` the current skin and reloads every registered item in order, stopping at
    /// the first that fails.
    bool LoadSkin(const std::string& folder);
    /// The skin folder to use for a stored choice: the folder itself when it holds a skin
    /// description, else the folder of the same name in `library` (the bundle may have moved since
    /// the choice was stored), else `library`/default.
    static std::string ResolveStoredSkin(const std::string& stored, const std::string& library);
    void SetSkinPath(const std::string& folder) { m_currentFolder = folder; }
    const std::string& GetSkinPath() const { return m_currentFolder; }

private:
    std::vector<std::string> m_skins;
    std::string m_libraryFolder;
    std::string m_currentFolder;
    SkinItemArray m_items;
};

extern CSkinMgr g_skinMgr;
