#include "ui/LinkAddress.h"

#include <gtest/gtest.h>

TEST(LinkAddress, targets_and_the_addresses_a_click_opens) {
    const struct {
        const char* label;
        const char* target;
        bool mail;
        const char* kept;
        const char* opened;
    } cases[] = {
        {"Us", "example.org/quillmark", false, "http://example.org/quillmark", "http://example.org/quillmark"},
        {"Us", "http://example.org", false, "http://example.org", "http://example.org"},
        // "http://" anywhere counts as having it.
        {"Us", "see http://example.org", false, "see http://example.org", "see http://example.org"},
        // Addresses that name their own scheme are not made into web addresses.
        {"Us", "https://example.org", false, "https://example.org", "https://example.org"},
        {"Help", "file:///opt/q/readme.htm", false, "file:///opt/q/readme.htm", "file:///opt/q/readme.htm"},
        {"Us", "team@example.org", true, "team@example.org", "mailto:team@example.org"},
        // An empty target opens the label.
        {"example.org", "", false, "http://example.org", "http://example.org"},
        {"team@example.org", "", true, "team@example.org", "mailto:team@example.org"},
        // Not a scheme: something before "://" that is not a scheme's name.
        {"Us", "a b://c", false, "http://a b://c", "http://a b://c"},
    };
    for (const auto& c : cases) {
        const std::string kept = LinkTarget(c.label, c.target, c.mail);
        EXPECT_EQ(kept, c.kept) << c.target;
        EXPECT_EQ(LinkAddress(kept, c.mail), c.opened) << c.target;
    }
}

TEST(LinkAddress, only_web_mail_and_file_addresses_are_handed_to_the_opener) {
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org", true},
        {"HTTPS://example.org/help#top", true},
        {"mailto:team@example.org", true},
        {"file:///opt/quillmark/readme.htm", true},
        {"javascript:alert(1)", false},
        {"JavaScript://%0Aalert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"vbscript:msgbox", false},
        {"smb://server/share", false},
        {"/etc/passwd", false},
        {"", false},
        // A link label's own target passes through LinkTarget first: a bare "javascript:" target
        // becomes a web address, which is harmless.
        {"http://javascript:alert(1)", true},
    };
    for (const auto& [address, openable] : cases) EXPECT_EQ(IsOpenableAddress(address), openable) << address;
}
