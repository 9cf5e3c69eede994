// Which profiles the profile list offers: reading and writing preferences.ini.
#include "profile/EnabledProfiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using qmtest::TempDir;

namespace {

/// A profile folder with three profiles (written in an order other than their names') and a
/// list file path beside it.
class EnabledProfilesTest : public ::testing::Test {
protected:
    EnabledProfilesTest() {
        for (const char* name : {"c.pf", "a.pf", "b.pf"}) {
            const std::string stem = std::string(name).substr(0, 1);
            m_dir.WriteFile("profile/" + std::string(name),
                            "[Main]\nName=Profile " + stem + "\nFormat=avi\nExtName=avi\n[Parameter]\n");
        }
        m_dir.WriteFile("profile/notes.txt", "not a profile");
        m_dir.WriteFile("profile/broken.pf", "[Main]\n");
    }

    CEnabledProfiles Make() const { return CEnabledProfiles(m_dir.Path() + "/profile", ListPath()); }
    std::string ListPath() const { return m_dir.Path() + "/preferences.ini"; }
    bool ListExists() const { return std::filesystem::exists(ListPath()); }
    std::string List() const { return m_dir.ReadFile("preferences.ini"); }

    static std::vector<bool> Checks(const CEnabledProfiles& profiles) {
        std::vector<bool> checks;
        for (size_t index = 0; index < profiles.GetCount(); ++index) checks.push_back(profiles.IsChecked(index));
        return checks;
    }

    TempDir m_dir;
};

}  // namespace

TEST_F(EnabledProfilesTest, without_a_list_every_profile_is_checked_and_nothing_is_written) {
    CEnabledProfiles profiles = Make();
    profiles.Load();
    ASSERT_EQ(profiles.GetCount(), 4u);
    // By file name; a file that does not load is listed with an empty label.
    const char* files[] = {"a.pf", "b.pf", "broken.pf", "c.pf"};
    const char* labels[] = {"Profile a", "Profile b", "", "Profile c"};
    for (size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(profiles.GetFileName(index), files[index]);
        EXPECT_EQ(profiles.GetLabel(index), labels[index]);
    }
    EXPECT_EQ(Checks(profiles), std::vector<bool>(4, true));
    EXPECT_FALSE(profiles.IsChanged());
    EXPECT_FALSE(profiles.IsNoneChecked());
    EXPECT_FALSE(ListExists());
}

TEST_F(EnabledProfilesTest, a_list_checks_the_entries_whose_file_names_match_exactly) {
    struct Case {
        const char* list;
        std::vector<bool> checks;  // a, b, broken, c
        int enabledCount;
    };
    const Case cases[] = {
        {"", {false, false, false, false}, 0},  // empty: shown all unchecked
        {"c.pf\na.pf\n", {true, false, false, true}, 2},
        {"b.pf", {false, true, false, false}, 1},  // the last line needs no line feed
        // Other letter case, trailing blanks, unknown names and blank lines match nothing but
        // still count as lines.
        {"A.pf\nb.pf \nzzz.pf\n\nc.pf\n", {false, false, false, true}, 5},
        {"c.pf\r\n", {false, false, false, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        m_dir.WriteFile("preferences.ini", c.list);
        CEnabledProfiles profiles = Make();
        profiles.Load();
        EXPECT_EQ(Checks(profiles), c.checks);
        EXPECT_EQ(profiles.GetEnabledCount(), c.enabledCount);
        EXPECT_FALSE(profiles.IsChanged());
        // An existing empty list is not a refusal as long as nothing was changed.
        EXPECT_FALSE(profiles.IsNoneChecked());
    }
}

TEST_F(EnabledProfilesTest, saving_writes_the_checked_entries_in_list_order) {
    m_dir.WriteFile("preferences.ini", "c.pf\nA.pf\nb.pf \na.pf\n");
    CEnabledProfiles profiles = Make();
    profiles.Load();
    ASSERT_TRUE(profiles.Save());
    // List order, not the file's; names that matched nothing are gone.
    EXPECT_EQ(List(), "a.pf\nc.pf\n");
    EXPECT_EQ(profiles.GetEnabledCount(), 2);
    EXPECT_TRUE(profiles.IsChanged());

    profiles.SetChecked(2, true);  // the profile that does not load is listed by file name
    profiles.SetChecked(0, false);
    ASSERT_TRUE(profiles.Save());
    EXPECT_EQ(List(), "broken.pf\nc.pf\n");

    profiles.SetAllChecked(true);
    ASSERT_TRUE(profiles.Save());
    EXPECT_EQ(List(), "a.pf\nb.pf\nbroken.pf\nc.pf\n");
    EXPECT_EQ(profiles.GetEnabledCount(), 4);
}

TEST_F(EnabledProfilesTest, unchecking_all_writes_an_empty_list_and_refuses_until_one_is_checked) {
    CEnabledProfiles profiles = Make();
    profiles.Load();
    profiles.SetAllChecked(false);
    ASSERT_TRUE(profiles.Save());
    ASSERT_TRUE(ListExists());
    EXPECT_EQ(List(), "");
    EXPECT_TRUE(profiles.IsNoneChecked());

    profiles.SetChecked(3, true);
    ASSERT_TRUE(profiles.Save());
    EXPECT_EQ(List(), "c.pf\n");
    EXPECT_FALSE(profiles.IsNoneChecked());
}

TEST_F(EnabledProfilesTest, a_list_that_cannot_be_written_fails_and_still_refuses_an_empty_choice) {
    m_dir.WriteFile("preferences.ini", "a.pf\n");
    CEnabledProfiles profiles(m_dir.Path() + "/profile", m_dir.Path() + "/missing/preferences.ini");
    profiles.Load();
    EXPECT_EQ(Checks(profiles), std::vector<bool>(4, true));  // that list does not exist
    profiles.SetAllChecked(false);
    EXPECT_FALSE(profiles.Save());
    EXPECT_TRUE(profiles.IsChanged());
    EXPECT_EQ(profiles.GetEnabledCount(), 0);
    EXPECT_TRUE(profiles.IsNoneChecked());

    // Read back as the profile list reads it.
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(CEnabledProfiles::ReadList(m_dir.Path() + "/missing/preferences.ini", names));
    EXPECT_TRUE(names.empty());
    ASSERT_TRUE(CEnabledProfiles::ReadList(ListPath(), names));
    EXPECT_EQ(names, std::vector<std::string>{"a.pf"});
}
