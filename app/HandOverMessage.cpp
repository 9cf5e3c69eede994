#include "app/HandOverMessage.h"

namespace {

// Ends with a zero byte of its own, so that a tag of a later version never starts like this one.
const std::string kTag("quillmark-open-1", sizeof "quillmark-open-1");

}  // namespace

std::string EncodeHandOver(const std::vector<std::string>& files) {
    std::string message = kTag;
    for (const std::string& file : files) {
        message += file;
        message += '\0';
    }
    return message;
}

bool DecodeHandOver(const void* data, size_t size, std::vector<std::string>& files) {
    files.clear();
    if (!data) return false;
    const std::string message(static_cast<const char*>(data), size);
    if (message.compare(0, kTag.size(), kTag) != 0) return false;
    if (message.size() > kTag.size() && message.back() != '\0') return false;
    std::vector<std::string> found;
    for (size_t start = kTag.size(); start < message.size();) {
        const size_t end = message.find('\0', start);
        // The sender resolved every name against its own folder: a name that is still relative
        // (or empty) would be taken from the wrong folder here.
        if (end > start && message[start] == '/') found.push_back(message.substr(start, end - start));
        start = end + 1;
    }
    files = std::move(found);
    return true;
}
