// What the option grid lists, how an edit reaches the profiles, the comment wrapping and the
// drag limits; no window involved.
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "profile/CommentWrap.h"
#include "profile/OptionGridRules.h"
#include "profile/ProfileFromFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <map>

using qmtest::TempDir;

namespace {

std::unique_ptr<CProfileFromFile> LoadProfile(const TempDir& dir, const std::string& parameters) {
    static int counter = 0;
    const std::string path = dir.WriteFile("g" + std::to_string(++counter) + ".pf",
                                           "[Main]\nName=Test\nFormat=avi\nExtName=avi\n[Parameter]\n" + parameters);
    return std::make_unique<CProfileFromFile>(path);
}

const _OptionGridRow* FindRow(const std::vector<_OptionGridRow>& rows, const std::string& name) {
    for (const auto& row : rows) {
        if (row.data->GetOptionName() == name) return &row;
    }
    return nullptr;
}

class OptionGridRules : public ::testing::Test {
protected:
    OptionGridRules() { g_language.Init(qmtest::SourceDir() + "/resources", "English"); }
    TempDir m_dir;
};

}  // namespace

TEST(OptionCategory, follows_the_catalogue_flags_first_match_wins) {
    // clang-format off
    const struct {
        uint32_t flags;
        OptionCategory expected;
    } cases[] = {
        {0, OptionCategory::General},
        {ARG_BOOL, OptionCategory::General},
        {ARG_VIDEO, OptionCategory::Video},
        {ARG_VIDEO | ARG_EXPERT, OptionCategory::Hidden},
        {ARG_EXPERT, OptionCategory::Hidden},
        {ARG_AUDIO | ARG_EXPERT, OptionCategory::Audio},
        {ARG_AUDIO | ARG_META, OptionCategory::Audio},
        {ARG_TIME, OptionCategory::General},
        {ARG_TIME | ARG_EXPERT, OptionCategory::General},
        {ARG_META | ARG_EXPERT, OptionCategory::Metadata},
        {ARG_VIDEO | ARG_AUDIO, OptionCategory::Video},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(c.expected, GetOptionCategory(c.flags)) << std::hex << c.flags;
}

TEST_F(OptionGridRules, rows_category_editor_and_value_per_option) {
    const auto profile = LoadProfile(m_dir,
                                     "t=,Full,Full\nss=,00:00:00,00:00:10\ncopyts=,,true\nhq=,,True\ntitle=,,Song\n"
                                     "threads=,1,2\ng=,,12\ns=,Auto,320{Auto,640x480,320x240}\n"
                                     "b=,Auto,{Auto,800}\nvcodec=,,mpeg4{mpeg4,msmpeg4}\nab=readonly,,128{96,128}\n"
                                     "ar=,,44100{44100,48000}\n");
    const ProfileList list{profile.get()};
    const auto rows = BuildOptionRows(list, *profile);

    const struct {
        const char* name;
        OptionCategory category;
        wxCtrlStyle kind;
        const char* value;
    } cases[] = {
        {"t", OptionCategory::General, wxCTRL_TEXT, "Full"},
        {"ss", OptionCategory::General, wxCTRL_TEXT, "00:00:10"},
        // On/off rows know only "True" and "False", exactly.
        {"copyts", OptionCategory::General, wxCTRL_COMBO, "False"},
        {"hq", OptionCategory::General, wxCTRL_COMBO, "True"},
        {"title", OptionCategory::Metadata, wxCTRL_TEXT, "Song"},
        // The stored 320 shows as the first choice containing it.
        {"s", OptionCategory::Video, wxCTRL_EDITCOMBO, "320x240"},
        // An empty value shows the default.
        {"b", OptionCategory::Video, wxCTRL_EDITCOMBO, "Auto"},
        {"vcodec", OptionCategory::Video, wxCTRL_COMBO, "mpeg4"},
        // Read-only: the value stays, the editor goes.
        {"ab", OptionCategory::Audio, wxCTRL_NONE, "128"},
        {"ar", OptionCategory::Audio, wxCTRL_EDITCOMBO, "44100"},
    };
    for (const auto& c : cases) {
        const _OptionGridRow* row = FindRow(rows, c.name);
        ASSERT_NE(nullptr, row) << c.name;
        EXPECT_EQ(c.category, row->category) << c.name;
        EXPECT_EQ(c.kind, row->data->GetKind()) << c.name;
        EXPECT_EQ(c.value, row->data->GetEditValue()) << c.name;
    }
    // Expert options are never listed, video expert ones neither.
    EXPECT_EQ(nullptr, FindRow(rows, "threads"));
    EXPECT_EQ(nullptr, FindRow(rows, "g"));
    EXPECT_EQ(10u, rows.size());
    // Catalogue order.
    EXPECT_EQ("t", rows.front().data->GetOptionName());
    EXPECT_EQ("ar", rows.back().data->GetOptionName());
    // The profile keeps its own value until the user picks a choice.
    EXPECT_EQ("320", profile->GetVal("s"));
    // Titles and comments in the current language.
    EXPECT_EQ(CArgOption::GetOptionTitle("ss"), FindRow(rows, "ss")->title);
    EXPECT_EQ(CArgOption::GetOptionComments("ss"), FindRow(rows, "ss")->data->GetComment());

    const auto names = FindRow(rows, "s")->data->GetChoices()->GetNameArray();
    EXPECT_EQ((std::vector<std::string>{"Auto", "640x480", "320x240", GetCustomEntryName()}), names);
    EXPECT_EQ(ITEM_CUSTOM, FindRow(rows, "s")->data->GetChoices()->GetItem(3)->GetKind());
    EXPECT_EQ((std::vector<std::string>{"True", "False"}), FindRow(rows, "hq")->data->GetChoices()->GetNameArray());
}

TEST_F(OptionGridRules, several_profiles_list_shared_options_with_the_first_ones_values) {
    const auto first = LoadProfile(m_dir, "title=,,One\nauthor=,,A\ncomment=,,x\n");
    const auto second = LoadProfile(m_dir, "title=,,Two\ncomment=readonly,,y\n");
    const ProfileList list{first.get(), second.get()};
    const auto rows = BuildOptionRows(list, *first);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("One", FindRow(rows, "title")->data->GetEditValue());
    EXPECT_EQ(nullptr, FindRow(rows, "author"));
    // Read-only in any one of them is enough.
    EXPECT_EQ(wxCTRL_NONE, FindRow(rows, "comment")->data->GetKind());

    auto* title = FindRow(rows, "title")->data.get();
    const _RowEditResult result = ApplyRowEdit(list, *title, "New", "New");
    EXPECT_TRUE(result.written);
    EXPECT_EQ("New", first->GetVal("title"));
    EXPECT_EQ("New", second->GetVal("title"));
    EXPECT_EQ("New", result.shown);
}

TEST_F(OptionGridRules, edits_show_value_or_display_and_flag_trim_changes) {
    const auto profile = LoadProfile(m_dir,
                                     "t=,Full,Full\nss=,00:00:00,00:00:00\nvcodec=,,mpeg4{mpeg4,msmpeg4}\n"
                                     "b=,Auto,Auto{Auto,800}\n");
    const ProfileList list{profile.get()};
    auto rows = BuildOptionRows(list, *profile);
    // clang-format off
    const struct {
        const char* option;
        const char* display;
        const char* value;
        bool trim;
        const char* shown;
    } cases[] = {
        {"ss", "00:00:05", "00:00:05", true, "00:00:05"},
        {"t", "Full", "Full", true, "Full"},  // back to the whole file: the list shows it
        {"t", "00:01:00", "00:01:00", true, "00:01:00"},
        {"t", "full", "full", true, "full"},
        {"vcodec", "msmpeg4", "msmpeg4", false, "msmpeg4"},
        // A list with a custom entry shows the value, a fixed list its display text.
        {"b", "Custom (500)", "500", false, "500"},
    };
    // clang-format on
    for (const auto& c : cases) {
        auto* data = FindRow(rows, c.option)->data.get();
        const _RowEditResult result = ApplyRowEdit(list, *data, c.display, c.value);
        EXPECT_TRUE(result.written) << c.option;
        EXPECT_EQ(c.trim, result.trimChanged) << c.option << "=" << c.value;
        EXPECT_EQ(c.shown, result.shown) << c.option;
        EXPECT_EQ(c.value, profile->GetVal(c.option)) << c.option;
        EXPECT_EQ(c.value, data->GetEditValue()) << c.option;
        EXPECT_EQ(c.display, data->GetDisplayValue()) << c.option;
    }
    // A category row, or no profiles, changes nothing.
    wxDRMItemData category("comment", "");
    EXPECT_FALSE(ApplyRowEdit(list, category, "x", "x").written);
    EXPECT_FALSE(ApplyRowEdit(ProfileList(), *FindRow(rows, "ss")->data, "x", "x").written);
    EXPECT_EQ("00:00:05", profile->GetVal("ss"));
}

TEST(CustomEntry, is_renamed_after_the_entered_text) {
    EXPECT_EQ("Custom (500)", RenameCustomEntry("Custom (...)", "500"));
    EXPECT_EQ("Custom (64)", RenameCustomEntry("Custom (500)", "64"));
    EXPECT_EQ("Own(x)", RenameCustomEntry("Own", "x"));
}

TEST(BoundaryDrag, both_parts_stay_taller_than_twice_the_drag_bar) {
    // Grid 300, comment box 120, drag bar 10, drag started at the boundary (300).
    // clang-format off
    const struct {
        int pointerY;
        bool moves;
        int grid;
        int comment;
    } cases[] = {
        {310, true, 310, 110},
        {200, true, 200, 220},
        {399, true, 399, 21},
        {400, false, 0, 0},  // the comment box would be exactly 20
        {500, false, 0, 0},
        {21, true, 21, 399},
        {20, false, 0, 0},   // the grid would be exactly 20
        {-50, false, 0, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        int grid = 0, comment = 0;
        EXPECT_EQ(c.moves, ComputeBoundaryDrag(c.pointerY, 300, 300, 120, 10, grid, comment)) << c.pointerY;
        if (!c.moves) continue;
        EXPECT_EQ(c.grid, grid) << c.pointerY;
        EXPECT_EQ(c.comment, comment) << c.pointerY;
    }
}

TEST(CommentWrap, lines_per_language_and_width) {
    // Every character is 10 pixels wide: a line takes characters until it is 60 wide or more
    // for a width of 70.
    const TextWidthFunction measure = [](const std::string& text) {
        int characters = 0;
        for (const unsigned char c : text) characters += (c & 0xC0) != 0x80;
        return 10 * characters;
    };
    const struct {
        const char* text;
        const char* lang;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"abc", "enu", 70, {"abc"}},
        {"", "enu", 70, {}},
        // A word cut inside gets a hyphen; the cut letter starts the next line.
        {"abcdefghij", "enu", 70, {"abcde-", "fghij"}},
        {"abcdefghij", "", 70, {"abcde-", "fghij"}},
        // A lone letter before the cut gets a blank.
        {"abcd efghij", "enu", 70, {"abcd  ", "efghij"}},
        // No letter on one side: the line is cut as it is.
        {"abcde fghij", "enu", 70, {"abcde ", "fghij"}},
        {"abcdef.ghij", "enu", 70, {"abcdef", ".ghij"}},
        // Other alphabets too, with their accented letters.
        {"abcd\xC3\xBC"
         "fghij",
         "deu",
         70,
         {"abcd\xC3\xBC-", "fghij"}},
        {"\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6",
         "rus",
         70,
         {"\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4-", "\xD0\xB5\xD0\xB6"}},
        // Chinese and Japanese: whole characters, no hyphen.
        {"abcdefghij", "jpn", 70, {"abcdef", "ghij"}},
        {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B\xE3\x81\x8D",
         "jpn",
         70,
         {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B", "\xE3\x81\x8D"}},
        // Narrower than one character: still one character a line, and an end.
        {"abc", "jpn", 5, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        EXPECT_TRUE(WrapComment(c.text, c.width, c.lang, measure, lines)) << c.text;
        EXPECT_EQ(c.lines, lines) << c.text << " / " << c.lang;
    }
    std::vector<std::string> lines{"old"};
    EXPECT_FALSE(
        WrapComment("ab\xFF"
                    "cd",
                    70, "jpn", measure, lines));
    EXPECT_TRUE(lines.empty());
}

TEST_F(OptionGridRules, a_start_past_the_end_is_found_and_a_duration_past_it_is_cut) {
    // A file of 40.5 s.
    const struct {
        const char *start, *duration;
        TrimFit fit;
        const char* durationAfter;
    } cases[] = {
        {"00:00:10", "Full", TrimFit::Fits, "Full"},
        {"00:00:10", "20", TrimFit::Fits, "20"},
        {"00:00:10", "30.5", TrimFit::Fits, "30.5"},
        {"00:00:40", "Full", TrimFit::Fits, "Full"},
        {"00:00:40.5", "Full", TrimFit::StartPastEnd, "Full"},
        {"00:01:30", "10", TrimFit::StartPastEnd, "10"},
        {"90", "Full", TrimFit::StartPastEnd, "Full"},
        {"00:00:30", "20", TrimFit::DurationCut, "00:00:10.5"},
        {"00:00:00", "00:02:00", TrimFit::DurationCut, "00:00:40.5"},
        {"5", "40", TrimFit::DurationCut, "00:00:35.5"},
    };
    for (const auto& c : cases) {
        const auto profile = LoadProfile(m_dir, "t=,Full,Full\nss=,00:00:00,00:00:00\n");
        profile->SetVal("ss", c.start);
        profile->SetVal("t", c.duration);
        EXPECT_EQ(CheckTrimAgainstLength(*profile, 40.5), c.fit) << c.start << " " << c.duration;
        EXPECT_EQ(profile->GetVal("t"), c.duration) << "checking changes nothing";
        EXPECT_EQ(FitTrimToLength(*profile, 40.5), c.fit) << c.start << " " << c.duration;
        EXPECT_EQ(profile->GetVal("t"), c.durationAfter) << c.start << " " << c.duration;
        EXPECT_EQ(profile->GetVal("ss"), c.start) << "the start is never changed";
        EXPECT_EQ(FitTrimToLength(*profile, 0), TrimFit::Fits) << "an unknown length is not checked";
    }
    EXPECT_EQ(TrimTimeText(3725), "01:02:05");
    EXPECT_EQ(TrimTimeText(0.25), "00:00:00.25");
}

TEST_F(OptionGridRules, a_dvd_titles_job_offers_its_own_angles_and_never_shows_its_title) {
    // As adding a title set gives each job: the title it converts and the angles of that title.
    const auto profile = LoadProfile(m_dir, "t=,Full,Full\n");
    ASSERT_TRUE(profile->AddOption("pgc"));
    ASSERT_TRUE(profile->SetVal("pgc", "2"));
    ASSERT_TRUE(profile->AddOption("angle", {"1", "2", "3"}));
    EXPECT_FALSE(profile->AddOption("no such option"));
    const ProfileList list{profile.get()};
    const auto rows = BuildOptionRows(list, *profile);
    EXPECT_EQ(nullptr, FindRow(rows, "pgc"));
    const _OptionGridRow* angle = FindRow(rows, "angle");
    ASSERT_NE(nullptr, angle);
    EXPECT_EQ(OptionCategory::Video, angle->category);
    EXPECT_EQ(wxCTRL_COMBO, angle->data->GetKind());
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), angle->data->GetChoices()->GetNameArray());
    EXPECT_EQ("1", angle->data->GetEditValue());
    // The converter's command line names the title and the chosen angle.
    ASSERT_TRUE(profile->SetVal("angle", "3"));
    EXPECT_NE(std::string::npos, profile->GetOptionString().find("-pgc \"2\""));
    EXPECT_NE(std::string::npos, profile->GetOptionString().find("-angle \"3\""));
}

// Track rows: the job's own tracks by name, stored by number (with -sburn for subtitles drawn
// into the picture), and nothing written while they stay at Auto and None.
TEST_F(OptionGridRules, track_rows_offer_the_sources_tracks_and_store_their_numbers) {
    const std::string tracks = "atrack=,0,0\nstrack=,0,0\nsburn=,,False\n";
    const auto first = LoadProfile(m_dir, tracks);
    const auto second = LoadProfile(m_dir, tracks);
    const ProfileList list{first.get(), second.get()};
    const TrackChoiceSource source = [&](const CProfile& profile, const std::string& option) {
        EXPECT_EQ(&profile, first.get()) << "the choices are those of the shown profile's source";
        if (option == "atrack") return TrackChoiceList{{"1: English, Stereo, aac", "1"}, {"2: German, 5.1, ac3", "2"}};
        return TrackChoiceList{{"1: French, subrip", "1"}, {"1: French (burned in)", "1 burn"}};
    };
    EXPECT_EQ(first->GetOptionString().find("track"), std::string::npos) << "Auto and None are not passed on";

    auto rows = BuildOptionRows(list, *first, source);
    const _OptionGridRow* sound = FindRow(rows, "atrack");
    const _OptionGridRow* subtitles = FindRow(rows, "strack");
    ASSERT_TRUE(sound && subtitles);
    EXPECT_FALSE(FindRow(rows, "sburn")) << "set through the subtitle row only";
    EXPECT_EQ(sound->category, OptionCategory::Audio);
    EXPECT_EQ(sound->title, "Audio track");
    EXPECT_EQ(subtitles->title, "Subtitles");
    EXPECT_EQ(sound->data->GetKind(), wxCTRL_COMBO);
    EXPECT_EQ(sound->data->GetChoices()->GetNameArray(),
              (std::vector<std::string>{"Auto", "1: English, Stereo, aac", "2: German, 5.1, ac3"}));
    EXPECT_EQ(sound->data->GetDisplayValue(), "Auto");
    EXPECT_EQ(subtitles->data->GetChoices()->GetNameArray(),
              (std::vector<std::string>{"None", "1: French, subrip", "1: French (burned in)"}));

    // Applied by number to every job, whatever its own tracks are.
    const struct {
        const _OptionGridRow* row;
        const char* display;
        const char* value;
        const char* sound;
        const char* subtitle;
        const char* burn;
        const char* optionText;
    } edits[] = {
        {sound, "2: German, 5.1, ac3", "2", "2", "0", "False", "-atrack \"2\""},
        {subtitles, "1: French (burned in)", "1 burn", "2", "1", "True", "-strack \"1\""},
        {subtitles, "1: French, subrip", "1", "2", "1", "False", "-strack \"1\""},
        {subtitles, "None", "0", "2", "0", "False", "-atrack \"2\""},
        {sound, "Auto", "0", "0", "0", "False", ""},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.display);
        const _RowEditResult result = ApplyRowEdit(list, *e.row->data, e.display, e.value);
        EXPECT_TRUE(result.written);
        EXPECT_EQ(result.shown, e.display);
        for (CProfile* profile : list) {
            EXPECT_EQ(profile->GetVal("atrack"), e.sound);
            EXPECT_EQ(profile->GetVal("strack"), e.subtitle);
            EXPECT_EQ(profile->GetVal("sburn"), e.burn);
        }
        const std::string options = first->GetOptionString();
        if (*e.optionText) {
            EXPECT_NE(options.find(e.optionText), std::string::npos) << options;
        }
        EXPECT_EQ(options.find("-sburn") != std::string::npos, std::string(e.burn) == "True") << options;
    }

    // The chosen track shows by its name when the grid is filled again; a number the source
    // lacks, or any number where no job tells its tracks, shows as the number.
    first->SetVal("strack", "1");
    first->SetVal("sburn", "True");
    rows = BuildOptionRows(list, *first, source);
    EXPECT_EQ(FindRow(rows, "strack")->data->GetDisplayValue(), "1: French (burned in)");
    first->SetVal("atrack", "3");
    rows = BuildOptionRows(list, *first, nullptr);
    EXPECT_EQ(FindRow(rows, "atrack")->data->GetDisplayValue(), "3");
    EXPECT_EQ(FindRow(rows, "atrack")->data->GetChoices()->GetNameArray(), (std::vector<std::string>{"Auto"}));
}
