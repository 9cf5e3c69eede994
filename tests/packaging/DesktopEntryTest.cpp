#include "joblist/MediaFilter.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

/// The types of the desktop entry's "MimeType=" line.
std::set<std::string> DesktopEntryTypes() {
    std::ifstream entry(qmtest::DesktopFile());
    std::set<std::string> types;
    for (std::string line; std::getline(entry, line);) {
        if (line.rfind("MimeType=", 0) != 0) continue;
        std::istringstream list(line.substr(9));
        for (std::string type; std::getline(list, type, ';');)
            if (!type.empty()) types.insert(type);
    }
    return types;
}

/// Media types by lower-case extension, from the shared MIME database's simple "*.ext" globs.
std::map<std::string, std::set<std::string>> MediaTypesByExtension() {
    std::ifstream globs("/usr/share/mime/globs2");
    std::map<std::string, std::set<std::string>> types;
    for (std::string line; std::getline(globs, line);) {
        // weight:type:glob[:flags]
        std::istringstream fields(line);
        std::string weight, type, glob;
        if (line.empty() || line[0] == '#' || !std::getline(fields, weight, ':') || !std::getline(fields, type, ':') ||
            !std::getline(fields, glob, ':'))
            continue;
        const bool media =
            type.rfind("video/", 0) == 0 || type.rfind("audio/", 0) == 0 || type == "application/vnd.ms-asf";
        if (!media || glob.rfind("*.", 0) != 0 || glob.find_first_of("*?[", 2) != std::string::npos) continue;
        std::string extension = glob.substr(2);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        types[extension].insert(type);
    }
    return types;
}

}  // namespace

// The desktop offers Quillmark for exactly the media files its job list takes: every type the
// MIME database gives an accepted extension is listed, and no type without one.
TEST(DesktopEntry, mime_types_match_the_accepted_extensions) {
    const std::map<std::string, std::set<std::string>> database = MediaTypesByExtension();
    ASSERT_FALSE(database.empty()) << "the shared MIME database (shared-mime-info) is missing";
    const std::set<std::string> listed = DesktopEntryTypes();
    ASSERT_FALSE(listed.empty());
    std::set<std::string> accepted;
    for (const std::string& extension : GetSupportedExtensions()) {
        const auto found = database.find(extension);
        if (found == database.end()) continue;  // no standard type, e.g. raw .yuv or a DVD's .ifo
        for (const std::string& type : found->second) {
            accepted.insert(type);
            EXPECT_TRUE(listed.count(type)) << "*." << extension << " is " << type << ", missing from MimeType=";
        }
    }
    for (const std::string& type : listed)
        EXPECT_TRUE(accepted.count(type)) << type << " is listed, but the job list takes no file of that type";
}
