#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

/// The bundle's information property list, `Contents/Info.plist`: an XML property list whose
/// top level is one dictionary. Only string values are taken; other value kinds read as absent.
class CBundleInfo {
public:
    using Dictionary = std::map<std::string, std::string>;

    /// Reads the file; false (and an empty dictionary) when it is missing or not a property list.
    bool Load(const std::string& path);

    /// The string under a top-level key.
    std::optional<std::string> GetString(const std::string& key) const;
    /// The dictionaries of an array under a top-level key, each with its string values; absent
    /// when the key is missing or is not an array.
    std::optional<std::vector<Dictionary>> GetDictionaryArray(const std::string& key) const;

private:
    Dictionary m_strings;
    std::map<std::string, std::vector<Dictionary>> m_arrays;
};
