// What the browser opener is handed: a local page with a fragment goes through a page that
// sends the browser on, everything else as it is.
#include "app/BrowserAddress.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(BrowserAddress, a_local_page_with_a_fragment_opens_through_a_forwarding_page) {
    qmtest::TempDir dir;
    for (const char* unchanged : {"https://example.org/help#top", "mailto:team@example.org", "file:///x/readme.htm"})
        EXPECT_EQ(unchanged, BrowserAddress(unchanged, dir.Path()));
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    const std::string target = "file:///x%20y/readme.htm#feedback\"><script>";
    const std::string opened = BrowserAddress(target, dir.Path());
    ASSERT_EQ(0u, opened.rfind("file://" + dir.Path() + "/", 0)) << opened;
    const std::string page = opened.substr(std::string("file://").size());
    EXPECT_EQ(".htm", fs::path(page).extension());
    std::ostringstream text;
    text << std::ifstream(page).rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("url=file:///x%20y/readme.htm#feedback&quot;&gt;&lt;script&gt;\""));
    EXPECT_EQ(std::string::npos, text.str().find("<script>")) << "the address cannot end the attribute";

    // Each call gets a page of its own; an unusable folder gives the address as it is.
    EXPECT_NE(opened, BrowserAddress(target, dir.Path()));
    EXPECT_EQ(target, BrowserAddress(target, dir.Path() + "/missing"));
}

TEST(BrowserAddress, forwarding_pages_are_removed_and_nothing_else) {
    qmtest::TempDir dir;
    const std::string other = dir.WriteFile("quillmark-open-mine.htm", "not a page this run wrote");
    std::vector<std::string> pages;
    for (int count = 0; count < 2; ++count) {
        const std::string opened = BrowserAddress("file:///x/readme.htm#feedback", dir.Path());
        ASSERT_EQ(0u, opened.rfind("file://", 0)) << opened;
        pages.push_back(opened.substr(std::string("file://").size()));
        ASSERT_TRUE(fs::exists(pages.back()));
    }
    RemoveForwardingPages();
    for (const std::string& page : pages) EXPECT_FALSE(fs::exists(page)) << page;
    EXPECT_TRUE(fs::exists(other)) << "a file the application did not write stays";
    RemoveForwardingPages();  // nothing left to do
}
