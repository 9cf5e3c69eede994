/*
 * Splits paths into folder, name and extension, and derives the title the job list shows, naming
 * DVD title sets after their disc folder.
 */
#include "joblist/FileNames.h"

#include "base/AsciiCase.h"

namespace {

/// Characters, not bytes: a UTF-8 continuation byte does not start a character.
size_t CountCharacters(const std::string& text, size_t from) {
    size_t count = 0;
    for (size_t index = from; index < text.size(); ++index)
        if ((static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) ++count;
    return count;
}

/// "VTS_nn_0.IFO" in any letter case.
bool IsTitleSetName(const std::string& name) {
    const std::string upper = AsciiUpper(name);
    // Requires exactly 12 characters with two digits: "vts_03_0.ifo" matches, "VTS_3_0.IFO" does
    // not.
    return upper.size() == 12 && upper.compare(0, 4, "VTS_") == 0 && upper.compare(6, 6, "_0.IFO") == 0 &&
           upper[4] >= '0' && upper[4] <= '9' && upper[5] >= '0' && upper[5] <= '9';
}

}  // namespace

std::string GetFilePathNoExt(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string GetFileNameNoExt(const std::string& path) {
    const std::string name = GetFileName(path);
    const size_t dot = name.rfind('.');
    // An extension is cut only when it has at most 4 characters: "clip.mp4" gives "clip", while
    // "notes.backup" stays whole.
    if (dot == std::string::npos || CountCharacters(name, dot + 1) > 4) return name;
    return name.substr(0, dot);
}

std::string GetFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFileExt(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A path without a dot returns itself, and a path whose only dot is its first character gives
    // an empty extension.
    if (dot == std::string::npos) return path;
    if (dot == 0) return std::string();
    return path.substr(dot + 1);
}

std::string JobTitleOf(const std::string& path) {
    const std::string name = GetFileName(path);
    // A bare title-set name with no folder falls back to the name without its extension.
    if (!IsTitleSetName(name) || name.size() == path.size()) return GetFileNameNoExt(path);
    // The folder holding the file, or the one above it when that is VIDEO_TS.
    std::string folder = path.substr(0, path.size() - name.size() - 1);
    if (EqualsIgnoringAsciiCase(GetFileName(folder), "VIDEO_TS")) {
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
    // Example: "/media/Disc/VIDEO_TS/VTS_02_0.IFO" gives "Disc VTS_02", while VTS_01 in the same
    // place gives just "Disc".
    const std::string disc = GetFileName(folder);
    // When no folder name is left, as with "/VIDEO_TS/VTS_01_0.IFO", the file name is used.
    if (disc.empty()) return GetFileNameNoExt(path);
    const std::string titleSet = AsciiUpper(name.substr(0, 6));
    return titleSet == "VTS_01" ? disc : disc + " " + titleSet;
}
