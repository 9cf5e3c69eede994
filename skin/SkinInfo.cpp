/*
 * Reads values from a skin folder's ini description. Each getter asks GetIniFilename which file
 * applies, and ReadValue then opens and parses that file afresh. A change of language, or of the
 * file on disk, shows on the next read with no cache to clear. GetColour adds ParseColour's two
 * written forms on top.
 */
#include "skin/SkinInfo.h"

#include "lang/ZemLanguage.h"
#include "settings/WholeFile.h"
#include "text/WxText.h"

#include <wx/fileconf.h>
#include <wx/log.h>

#include <filesystem>

namespace {

/// Reads one value of a description, or nothing when the file, section or key is absent.
bool ReadValue(const std::string& file, const std::string& section, const std::string& key, wxString& value) {
    // A file that fails the shared reader's checks reads as absent, like a missing key.
    if (CheckFileToRead(file, kTextFileLimit) != FileCheck::usable) return false;
    wxLogNull quiet;
    // There are no escape characters and no environment expansion, so backslashes and "$" in a
    // value come through as written; the text is read as UTF-8.
    wxFileConfig config(wxEmptyString, wxEmptyString, ToWx(file), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS, wxConvUTF8);
    // Keeps the reader from writing the file back when it goes out of scope.
    config.DisableAutoSave();
    config.SetExpandEnvVars(false);
    config.SetPath("/" + ToWx(section.empty() ? "Main" : section));
    return config.Read(ToWx(key), &value);
}

}  // namespace

CSkinInfo::CSkinInfo(const std::string& folder) { Load(folder); }

bool CSkinInfo::Load(const std::string& folder) {
    std::error_code error;
    // A path that is not a folder leaves the folder and the loaded state as they were.
    if (!std::filesystem::is_directory(folder, error)) return false;
    m_folder = folder;
    // The folder is kept even when the description gives no name; the skin then reads as not
    // loaded.
    m_loaded = !GetName().empty();
    return m_loaded;
}

std::string CSkinInfo::GetIniFilename() const {
    const ZemLanguage& language = m_language ? *m_language : g_language;
    // With the language code "de", this looks for "<folder>/skin_imac_de.ini".
    const std::string localised = m_folder + "/skin_imac_" + language.GetLangCode() + ".ini";
    std::error_code error;
    if (std::filesystem::is_regular_file(localised, error)) return localised;
    return m_folder + "/skin_imac.ini";
}

std::string CSkinInfo::GetName() const { return GetString("Name", "", "Main"); }

std::string CSkinInfo::GetString(const std::string& key, const std::string& defaultValue,
                                 const std::string& section) const {
    wxString value;
    return ReadValue(GetIniFilename(), section, key, value) ? FromWx(value) : defaultValue;
}

int CSkinInfo::GetInt(const std::string& key, const std::string& section) const {
    wxString value;
    long number = 0;
    // Spaces around the number are dropped: " 12 " reads 12, while "12px" or an empty value reads
    // 0, as an absent key does.
    if (!ReadValue(GetIniFilename(), section, key, value) || !value.Trim().Trim(false).ToLong(&number)) return 0;
    return number < INT32_MIN || number > INT32_MAX ? 0 : static_cast<int>(number);
}

void CSkinInfo::GetSpacingInfo(_SpacingInfo* spacing, const std::string& section) const {
    if (!spacing) return;
    spacing->left = GetInt("LeftMargin", section);
    spacing->right = GetInt("RightMargin", section);
    spacing->top = GetInt("TopMargin", section);
    spacing->bottom = GetInt("BottomMargin", section);
    spacing->vspacing = GetInt("VSpacing", section);
    spacing->hspacing = GetInt("HSpacing", section);
}

std::optional<SkinRgb> CSkinInfo::ParseColour(const std::string& text) {
    wxString value = ToWx(text);
    value.Trim().Trim(false);
    SkinRgb rgb{};
    if (value.StartsWith("#")) {
        unsigned long number = 0;
        // The text must be exactly "#" and six hex digits: "#1A2B3C" gives 26, 43, 60, while
        // "#12345" or "#1A2B3G" gives nothing.
        if (value.length() != 7 || !value.Mid(1).ToULong(&number, 16)) return std::nullopt;
        rgb = {static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
        return rgb;
    }
    // Without "#", the comma form is read, with no escape character: "10, 20 ,30" gives 10, 20,
    // 30, while two parts, four parts or a part above 255 give nothing.
    const wxArrayString parts = wxSplit(value, ',', '\0');
    if (parts.size() != 3) return std::nullopt;
    for (size_t index = 0; index < 3; ++index) {
        long component = -1;
        if (!wxString(parts[index]).Trim().Trim(false).ToLong(&component) || component < 0 || component > 255)
            return std::nullopt;
        rgb[index] = static_cast<uint8_t>(component);
    }
    return rgb;
}

std::optional<SkinRgb> CSkinInfo::GetColour(const std::string& key, const std::string& section) const {
    wxString value;
    if (!ReadValue(GetIniFilename(), section, key, value)) return std::nullopt;
    return ParseColour(FromWx(value));
}
