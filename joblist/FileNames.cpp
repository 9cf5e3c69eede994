#include "joblist/FileNames.h"

namespace {

/// Characters, not bytes: a UTF-8 continuation byte does not start a character.
size_t CountCharacters(const std::string& text, size_t from) {
    size_t count = 0;
    for (size_t index = from; index < text.size(); ++index)
        if ((static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

std::string GetFilePathNoExt(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string GetFileNameNoExt(const std::string& path) {
    const std::string name = GetFileName(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || CountCharacters(name, dot + 1) > 4) return name;
    return name.substr(0, dot);
}

std::string GetFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFileExt(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    if (dot == 0) return std::string();
    return path.substr(dot + 1);
}
