#pragma once

#include <wx/object.h>

#include <cstdint>
#include <string>
#include <vector>

/// One numbered text of a language file.
class CLangElement {
public:
    CLangElement() = default;
    CLangElement(uint32_t id, std::string text) : m_id(id), m_text(std::move(text)) {}

    uint32_t m_id = 0;
    std::string m_text;
};

using ElementArray = std::vector<CLangElement>;
using myStringArray = std::vector<std::string>;

/// The numbered texts of the user-interface language: menu texts, dialog-control texts and
/// general strings, read from `<resources>/lang/<name>.lang`. Texts are bytes exactly as the file
/// holds them (UTF-8). In a language chosen by name, a text the file lacks (or every text, when
/// the file is missing, empty or not a language file) comes from the English texts built into
/// the program; an ID that neither knows gives an empty string. Main thread only.
class ZemLanguage : public wxObject {
public:
    static const char* const LANGCODETAG;
    static const char* const REVISIONTAG;
    static const char* const SUBLANGTAG;
    static const char* const LANGTAG;
    static const char* const CODEPAGETAG;
    static const char* const DEFAULT_LANG_SELECTION;
    static const char* const m_strLangFileExt;

    /// First and last command IDs of the Language menu's entries; their labels are the
    /// language names themselves and are never relabelled (menus are relabelled by
    /// ZemLanguageMenu, in the window library).
    static constexpr int LANG_MENU_FIRST_ID = 33007;
    static constexpr int LANG_MENU_LAST_ID = 33020;

    ZemLanguage() = default;
    ~ZemLanguage() override = default;

    /// `folder` is the Resources folder that holds "lang". Always returns true.
    bool Init(const std::string& folder, std::string requested);
    void SearchLanguageFiles();
    std::string AutoSelectLang(const std::string& name) const;
    /// Makes the first matching language current and loads it; always true.
    bool SetLanguage(const std::string& name);
    void ParseLanguageFile(const std::string& name);
    /// Parses the text of a language file, line by line.
    void ParseContent(const std::string& content);
    /// Parses one line of a language file (escapes are translated first).
    void ParseLine(std::string line);

    static void TranslateTab(std::string& text);
    static void EncodeTab(std::string& text);

    std::string GetString(uint32_t id) const;
    std::string GetSubMenuItem(uint32_t id) const;
    std::string GetDialogString(uint32_t id) const;

    const std::string& GetLanguage() const { return m_language; }
    const std::string& GetLangCode() const { return m_langCode; }
    std::string GetLanguageString(size_t index) const;
    size_t GetLanguageCount() const { return m_languages.size(); }

    static std::string MakeLangString(const ZemLanguage& table, const std::string& base);

    int GetCodePage() const { return m_codePage; }
    int GetSubLanguage() const { return m_subLanguage; }
    int GetLanguageNumber() const { return m_languageNumber; }

    /// The English texts built into the program.
    static const ZemLanguage& BuiltInEnglish();

private:
    std::string Lookup(const ElementArray ZemLanguage::*table, uint32_t id) const;

    /// Set for a language chosen by name (not for a table filled line by line, nor for the
    /// built-in table itself).
    bool m_fallsBackToEnglish = false;
    std::string m_language;
    myStringArray m_languages;
    ElementArray m_menuTable;
    ElementArray m_stringTable;
    ElementArray m_dialogTable;
    std::string m_folder;
    int32_t m_codePage = 0;
    int32_t m_subLanguage = 0;
    int32_t m_languageNumber = 0;
    std::string m_langCode;
};

extern ZemLanguage g_language;

/// A language text with its `placeholder` ("{file}") filled in: the first one, where the text
/// has it. Texts are never used as printf formats, so a translation cannot break a message.
std::string FillPlaceholder(std::string text, const std::string& placeholder, const std::string& value);
