#include "app/BrowserAddress.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

std::mutex g_pagesLock;
std::vector<std::string> g_pages;  ///< the forwarding pages written and not yet removed; guarded by g_pagesLock

/// `text` as it may stand inside a quoted HTML attribute or as element text.
std::string HtmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string BrowserAddress(const std::string& url, const std::string& scratchFolder) {
    if (url.rfind("file://", 0) != 0 || url.find('#') == std::string::npos || scratchFolder.empty()) return url;
    // A name of our own that no other file holds (mkstemps opens it exclusively), ending in
    // ".htm" so that the opener hands it to the browser.
    std::string name = scratchFolder + "/quillmark-open-XXXXXX.htm";
    const int descriptor = ::mkstemps(name.data(), 4);
    if (descriptor < 0) return url;
    const std::string target = HtmlEscaped(url);
    const std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"refresh\" content=\"0; url=" +
        target + "\"></head>\n<body><a href=\"" + target + "\">" + target + "</a></body></html>\n";
    const bool written = ::write(descriptor, page.data(), page.size()) == static_cast<ssize_t>(page.size());
    ::close(descriptor);
    if (!written) {
        std::remove(name.c_str());
        return url;
    }
    {
        std::lock_guard<std::mutex> lock(g_pagesLock);
        g_pages.push_back(name);
    }
    return "file://" + name;
}

void RemoveForwardingPages() {
    std::vector<std::string> pages;
    {
        std::lock_guard<std::mutex> lock(g_pagesLock);
        pages.swap(g_pages);
    }
    for (const std::string& page : pages) std::remove(page.c_str());
}
