#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class ZemLanguage;

/// A colour of a skin description: red, green and blue, 0 to 255 each.
using SkinRgb = std::array<uint8_t, 3>;

/// A window's margins and the spacing of its controls, in pixels.
struct _SpacingInfo {
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t vspacing = 0;
    int32_t hspacing = 0;
};

/// Reads one skin folder's description: `skin_imac_<language code>.ini` when the folder has it,
/// else `skin_imac.ini`, chosen and parsed afresh on every read. Absent integers read 0; an
/// empty section name means "Main".
class CSkinInfo {
public:
    CSkinInfo() = default;
    explicit CSkinInfo(const std::string& folder);
    virtual ~CSkinInfo() = default;

    /// Takes the folder when it exists; loaded when its description names the skin.
    bool Load(const std::string& folder);
    bool IsLoaded() const { return m_loaded; }
    const std::string& GetFolder() const { return m_folder; }

    std::string GetIniFilename() const;
    std::string GetName() const;
    std::string GetString(const std::string& key, const std::string& defaultValue, const std::string& section) const;
    int GetInt(const std::string& key, const std::string& section) const;
    void GetSpacingInfo(_SpacingInfo* spacing, const std::string& section) const;
    /// A colour written "#RRGGBB" or "R,G,B"; nothing when the key is absent or unreadable, so
    /// that the caller keeps its own look.
    std::optional<SkinRgb> GetColour(const std::string& key, const std::string& section) const;
    /// The colour text read back by GetColour.
    static std::optional<SkinRgb> ParseColour(const std::string& text);

    /// The language whose code picks the localised description; null means the global one.
    void SetLanguage(const ZemLanguage* language) { m_language = language; }

private:
    std::string m_folder;
    bool m_loaded = false;
    const ZemLanguage* m_language = nullptr;
};
