/*
 * Turns a link label's label and target into the address it opens. LinkTarget chooses the target,
 * and LinkAddress prefixes "mailto:" for mail. IsOpenableAddress then lets only four schemes
 * through.
 */
#include "ui/LinkAddress.h"

#include "base/AsciiCase.h"

#include <cctype>

namespace {

/// Whether `address` starts with a scheme and "://" ("http://", "https://", "file://").
bool NamesScheme(const std::string& address) {
    const size_t colon = address.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
    for (size_t index = 1; index < colon; ++index) {
        const unsigned char c = static_cast<unsigned char>(address[index]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

std::string LinkTarget(const std::string& label, const std::string& target, bool mail) {
    std::string result = target.empty() ? label : target;
    if (!mail && result.find("http://") == std::string::npos && !NamesScheme(result)) result = "http://" + result;
    return result;
}

std::string LinkAddress(const std::string& target, bool mail) { return mail ? "mailto:" + target : target; }

bool IsOpenableAddress(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos) return false;
    const std::string scheme = AsciiLower(address.substr(0, colon));
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "file";
}
