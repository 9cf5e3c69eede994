/*
 * Checks the skin description reader and the stored-skin resolver. Loading a folder uses the
 * description for the reader's language (skin_imac_fra.ini for the French language here) when
 * there is one, and the plain skin_imac.ini otherwise. Missing keys, missing sections and values
 * that are not numbers read as 0 or as the default given. Colours parse from #RRGGBB or from three
 * comma-separated numbers from 0 to 255, and any other text is absent. CSkinMgr::ResolveStoredSkin
 * turns a stored skin path into a folder that has a description, using the library's default when
 * nothing else matches.
 */
#include "lang/ZemLanguage.h"
#include "skin/SkinInfo.h"
#include "skin/SkinMgr.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using qmtest::TempDir;

// "both" has both descriptions, so the French one wins, with Width 1000. "neutral" has only the
// plain one and no Width. "none" has no description at all, so Load fails and the name and width
// read empty and 0.
TEST(SkinInfo, description_file_follows_the_language_and_falls_back) {
    TempDir dir;
    dir.WriteFile("both/skin_imac.ini", "[Main]\nName=Neutral\nWidth=980\n");
    dir.WriteFile("both/skin_imac_fra.ini", "[Main]\nName=Français\nWidth=1000\n");
    dir.WriteFile("neutral/skin_imac.ini",
                  "[Main]\nName=Neutral only\n[SideBar]\nLeftMargin=7\nRightMargin=8\n"
                  "TopMargin=9\nBottomMargin=10\nVSpacing=11\nHSpacing=12\nBgMode=x1\n");
    dir.WriteFile("none/readme.txt", "no description");
    ZemLanguage french;
    // The language code set by this line is what makes Load look for skin_imac_fra.ini before
    // skin_imac.ini.
    french.ParseLine("LANGCODE=fra");

    struct Case {
        const char* folder;
        bool loaded;
        const char* name;
        int width;
    };
    const Case cases[] = {
        {"both", true, "Français", 1000},
        {"neutral", true, "Neutral only", 0},
        {"none", false, "", 0},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh reader, so the failed "none" load shows an empty reader, unlike
        // the failed load at the end of this test.
        CSkinInfo info;
        info.SetLanguage(&french);
        EXPECT_EQ(info.Load(dir.Path() + "/" + c.folder), c.loaded) << c.folder;
        EXPECT_EQ(info.GetName(), c.name) << c.folder;
        EXPECT_EQ(info.GetInt("Width", "Main"), c.width) << c.folder;
        EXPECT_EQ(info.GetInt("Width", ""), c.width) << "an empty section is Main";
    }

    CSkinInfo neutral;
    neutral.SetLanguage(&french);
    neutral.Load(dir.Path() + "/neutral");
    EXPECT_EQ(neutral.GetInt("Missing", "SideBar"), 0);
    EXPECT_EQ(neutral.GetInt("LeftMargin", "NoSuchSection"), 0);
    EXPECT_EQ(neutral.GetInt("BgMode", "SideBar"), 0) << "not a number reads 0";
    EXPECT_EQ(neutral.GetString("Background", "fallback.bmp", "SideBar"), "fallback.bmp");
    // GetSpacingInfo fills all six fields from the section's LeftMargin, RightMargin, TopMargin,
    // BottomMargin, VSpacing and HSpacing keys, in that order of fields.
    _SpacingInfo spacing;
    neutral.GetSpacingInfo(&spacing, "SideBar");
    EXPECT_EQ(spacing.left, 7);
    EXPECT_EQ(spacing.right, 8);
    EXPECT_EQ(spacing.top, 9);
    EXPECT_EQ(spacing.bottom, 10);
    EXPECT_EQ(spacing.vspacing, 11);
    EXPECT_EQ(spacing.hspacing, 12);

    // A folder that does not exist leaves the reader as it was.
    EXPECT_FALSE(neutral.Load(dir.Path() + "/missing"));
    // After a failed Load, the folder and the loaded flag keep the values of the last successful
    // load.
    EXPECT_EQ(neutral.GetFolder(), dir.Path() + "/neutral");
    EXPECT_TRUE(neutral.IsLoaded());
}

// ParseColour trims surrounding spaces. Hex needs '#' and exactly six hex digits. A triple needs
// exactly three parts, each from 0 to 255, so 256, -1, two parts and four parts all give no
// colour.
TEST(SkinInfoTest, colour_keys_read_hex_or_triples_and_anything_else_as_absent) {
    struct Case {
        const char* text;
        std::optional<SkinRgb> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"#2A2D32", SkinRgb{0x2A, 0x2D, 0x32}},
        {" #ffffff ", SkinRgb{255, 255, 255}},
        {"232, 147, 12", SkinRgb{232, 147, 12}},
        {"0,0,0", SkinRgb{0, 0, 0}},
        {"", std::nullopt},
        {"#12345", std::nullopt},
        {"#GG0000", std::nullopt},
        {"256,0,0", std::nullopt},
        {"-1,0,0", std::nullopt},
        {"1,2", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"red", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(CSkinInfo::ParseColour(c.text), c.expected) << '"' << c.text << '"';

    // GetColour gives an empty optional both for a value that does not parse (ListText=oops) and
    // for a key the section lacks (HeaderText).
    qmtest::TempDir dir;
    dir.WriteFile("skin/skin_imac.ini", "[Main]\nName=S\n[MediaList]\nListBackground=#010203\nListText=oops\n");
    const CSkinInfo skin(dir.Path() + "/skin");
    EXPECT_EQ(skin.GetColour("ListBackground", "MediaList"), (SkinRgb{1, 2, 3}));
    EXPECT_FALSE(skin.GetColour("ListText", "MediaList"));
    EXPECT_FALSE(skin.GetColour("HeaderText", "MediaList"));
}

// A stored path that has a description is kept, even outside the library. Otherwise its last
// component is looked up as a library folder, as with the moved bundle path. A deleted folder, a
// folder without a description, "..", and the empty string all end at the library's default
// folder.
TEST(SkinMgr, a_stored_skin_that_is_gone_is_found_by_name_in_the_library_or_falls_back_to_the_default) {
    TempDir dir;
    const std::string library = dir.Path() + "/library";
    dir.WriteFile("library/default/skin_imac.ini", "[Main]\nName=Default\n");
    dir.WriteFile("library/graphite/skin_imac.ini", "[Main]\nName=Graphite\n");
    dir.WriteFile("elsewhere/mine/skin_imac.ini", "[Main]\nName=Mine\n");
    dir.WriteFile("library/empty/readme.txt", "no description");
    struct Case {
        std::string stored;
        std::string expected;
    };
    const Case cases[] = {
        {dir.Path() + "/elsewhere/mine", dir.Path() + "/elsewhere/mine"},  // a skin outside the library
        {"/old/place/Quillmark.app/Contents/Resources/skin/graphite", library + "/graphite"},  // the bundle moved
        {"graphite", library + "/graphite"},
        {dir.Path() + "/deleted", library + "/default"},
        {library + "/empty", library + "/default"},
        {"..", library + "/default"},
        {"", library + "/default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSkinMgr::ResolveStoredSkin(c.stored, library), c.expected) << "stored: " << c.stored;
}
