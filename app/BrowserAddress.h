#pragma once

#include <string>

/// The address to hand to the desktop's browser opener for `url`. The opener takes the address
/// of a local file only without a fragment ("...readme.htm#feedback" fails as a missing file), so
/// for such an address a small page is written into `scratchFolder` that sends the browser on to
/// the whole address, and that page's address is returned. Any other address is returned as it
/// is, and so is a local one when the page cannot be written. Each page written is remembered
/// for RemoveForwardingPages.
std::string BrowserAddress(const std::string& url, const std::string& scratchFolder);

/// Removes the pages BrowserAddress has written (the application does so as it ends: by then the
/// browser has long read them), so that none is left in the temporary folder; any thread.
void RemoveForwardingPages();
