/*
 * Finds one of the user's named folders by reading `user-dirs.dirs` from the config folder and
 * passing each line to ParseLine. The last line that names the requested type wins. The result has
 * its trailing slashes removed and is dropped when it names the home folder.
 */
#include "settings/XdgUserDir.h"

#include "settings/SettingsFolder.h"
#include "settings/WholeFile.h"

#include <cstdlib>
#include <sstream>

namespace {

/// Removes trailing slashes, keeping a lone "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

/// The folder of one line when it is `XDG_<type>_DIR="<value>"`; empty for any other line.
std::string ParseLine(const std::string& line, const std::string& type, const std::string& home) {
    const std::string key = "XDG_" + type + "_DIR";
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) return std::string();
    at = line.find_first_not_of(" \t", at + key.size());
    if (at == std::string::npos || line[at] != '=') return std::string();
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line[at] != '"') return std::string();
    ++at;
    std::string folder;
    // "$HOME/" becomes the home folder plus a slash, so with home "/home/a" the value
    // `"$HOME/Videos"` gives "/home/a/Videos".
    if (line.compare(at, 6, "$HOME/") == 0) {
        folder = home + "/";
        at += 6;
    } else if (at >= line.size() || line[at] != '/') {
        // Relative paths, "$HOME" alone and other variables are not folders this file may name.
        return std::string();
    }
    // A value without a closing quote runs to the end of the line.
    for (; at < line.size() && line[at] != '"'; ++at) {
        // The escaped character is copied as it is, so `\"` adds a quote without ending the value.
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        folder += line[at];
    }
    return folder;
}

}  // namespace

std::string XdgUserDir(const std::string& type) {
    const std::string home = WithoutTrailingSlash(HomeFolder());
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative `XDG_CONFIG_HOME` is ignored.
    const std::string base = configHome && configHome[0] == '/' ? configHome : home + "/.config";
    std::string text;
    ReadWholeFile(base + "/user-dirs.dirs", kTextFileLimit, text);
    std::istringstream file(text);
    std::string folder;
    std::string line;
    while (std::getline(file, line)) {
        if (std::string found = ParseLine(line, type, home); !found.empty()) folder = std::move(found);
    }
    folder = WithoutTrailingSlash(folder);
    // With an empty home, `"$HOME/"` alone becomes "/", which stands for that home.
    if (folder.empty() || folder == home || (home.empty() && folder == "/")) return std::string();
    return folder;
}
