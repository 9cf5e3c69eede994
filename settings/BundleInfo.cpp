/*
 * Reads a bundle's XML property list into two maps: the top-level string values, and the top-level
 * arrays of dictionaries, each dictionary cut down to its string values. Load fills both maps.
 * GetString and GetDictionaryArray only look them up, so they see what the last Load found, and
 * nothing after a failed one. The file is read through ReadWholeFile under the text limit, and
 * wxXmlDocument then parses it from memory.
 */
#include "settings/BundleInfo.h"

#include "settings/WholeFile.h"
#include "text/WxText.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace {

// Skips text, comment and other non-element nodes, starting with `node` itself; null when no
// element is left.
const wxXmlNode* NextElement(const wxXmlNode* node) {
    while (node && node->GetType() != wxXML_ELEMENT_NODE) node = node->GetNext();
    return node;
}

const wxXmlNode* FirstElementChild(const wxXmlNode* node) { return node ? NextElement(node->GetChildren()) : nullptr; }

/// The key/string pairs of a <dict> element; values of other kinds are left out.
CBundleInfo::Dictionary ReadStrings(const wxXmlNode* dict) {
    CBundleInfo::Dictionary strings;
    // Elements are taken two at a time as key and value. A pair whose names are not "key" and
    // "string" is passed over whole, a trailing key with no value ends the walk, and a repeated
    // key keeps its last string.
    for (const wxXmlNode* key = FirstElementChild(dict); key;) {
        const wxXmlNode* value = NextElement(key->GetNext());
        if (!value) break;
        if (key->GetName() == "key" && value->GetName() == "string")
            strings[FromWx(key->GetNodeContent())] = FromWx(value->GetNodeContent());
        key = NextElement(value->GetNext());
    }
    return strings;
}

}  // namespace

bool CBundleInfo::Load(const std::string& path) {
    // Cleared first, so a load that fails at any step leaves both maps empty.
    m_strings.clear();
    m_arrays.clear();
    wxLogNull quiet;  // a missing or broken file is an expected case, not a message for the user
    std::string text;
    if (ReadWholeFile(path, kTextFileLimit, text) != FileCheck::usable) return false;
    wxMemoryInputStream stream(text.data(), text.size());
    wxXmlDocument document;
    if (!document.Load(stream)) return false;
    const wxXmlNode* root = document.GetRoot();
    const wxXmlNode* dict = root && root->GetName() == "plist" ? FirstElementChild(root) : nullptr;
    if (!dict || dict->GetName() != "dict") return false;

    m_strings = ReadStrings(dict);
    for (const wxXmlNode* key = FirstElementChild(dict); key;) {
        const wxXmlNode* value = NextElement(key->GetNext());
        if (!value) break;
        if (key->GetName() == "key" && value->GetName() == "array") {
            // operator[] makes the entry even when the array holds no dict, so such a key reads as
            // an empty vector rather than absent; a repeated array key appends to the same vector.
            std::vector<Dictionary>& entries = m_arrays[FromWx(key->GetNodeContent())];
            for (const wxXmlNode* entry = FirstElementChild(value); entry; entry = NextElement(entry->GetNext()))
                if (entry->GetName() == "dict") entries.push_back(ReadStrings(entry));
        }
        key = NextElement(value->GetNext());
    }
    return true;
}

std::optional<std::string> CBundleInfo::GetString(const std::string& key) const {
    const auto found = m_strings.find(key);
    if (found == m_strings.end()) return std::nullopt;
    return found->second;
}

std::optional<std::vector<CBundleInfo::Dictionary>> CBundleInfo::GetDictionaryArray(const std::string& key) const {
    const auto found = m_arrays.find(key);
    if (found == m_arrays.end()) return std::nullopt;
    return found->second;
}
