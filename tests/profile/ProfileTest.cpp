/*
 * Tests the profile layer: how CQStringParser splits fields, how CProfileFromFile reads each
 * "Parameter" entry into flags, default, value and choice list, naming and cloning, how
 * GetOptionString turns values into a command-line string and derives start, duration, size and
 * rate, the static CProfile operations over several profiles, and that every shipped profile
 * loads. Each profile is written as a real file into a TempDir by LoadProfile and then loaded from
 * that file. Some tests switch the global g_language by language code, so a test that reads names
 * first sets the code it needs.
 */
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "profile/ProfileFromFile.h"
#include "profile/QStringParser.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

using qmtest::TempDir;

namespace {

/// A profile file with the given "Parameter" lines, loaded.
std::unique_ptr<CProfileFromFile> LoadProfile(const TempDir& dir, const std::string& parameters,
                                              const std::string& main = "Name=Test\nFormat=avi\nExtName=avi\n") {
    // The static counter gives every written profile a new file name, so two loads in one TempDir
    // never share a file.
    static int counter = 0;
    const std::string path =
        dir.WriteFile("p" + std::to_string(++counter) + ".pf", "[Main]\n" + main + "[Parameter]\n" + parameters);
    return std::make_unique<CProfileFromFile>(path);
}

}  // namespace

// Fields split at the separator. A quote groups only when it is the first character of a field,
// and GetField keeps the quotes it grouped by.
TEST(QStringParser, splits_fields_with_quotes_only_at_their_start) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    };
    // Each row lists the expected fields in order. An empty text still yields one empty field, and
    // a trailing separator adds an empty field, so "a,b," gives three.
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a,b,", {"a", "b", ""}},
        {"\"a,b\",c", {"\"a,b\"", "c"}},
        {"\"a\"x,y", {"\"a\"x", "y"}},         // after the closing quote, on to the separator
        {"a, \"b,c\"", {"a", " \"b", "c\""}},  // a quote after a blank is an ordinary character
        {"\"open,x", {"\"open,x"}},            // no closing quote: the rest is one field
        {",,", {"", "", ""}},
    };
    for (const Case& c : cases) {
        const CQStringParser parser(c.text, ',', '"');
        ASSERT_EQ(parser.GetCount(), c.fields.size()) << c.text;
        for (size_t index = 0; index < c.fields.size(); ++index)
            EXPECT_EQ(parser.GetField(index + 1), c.fields[index]) << c.text;
    }
    const CQStringParser parser("\"a,b\",c", ',', '"');
    // GetFieldNoQuotes strips the enclosing quotes of field 1, giving a,b.
    EXPECT_EQ(parser.GetFieldNoQuotes(1), "a,b");
    // An index past the count, or 0, returns this error text instead of a field.
    EXPECT_EQ(parser.GetField(3), "ERROR: Array index out of range.");
    EXPECT_EQ(parser.GetField(0), "ERROR: Array index out of range.");
}

// An entry reads as flags, default and value, optionally followed by a braced list. Flag words are
// split at | and matched without regard to case (ReadOnly), and each word is trimmed at its end
// only, so " readonly" does not match.
TEST(ProfileFile, entries_give_flags_default_value_and_list) {
    struct Case {
        const char* option;
        const char* entry;
        bool present;
        uint32_t flags;
        const char* defVal;
        const char* value;
        std::vector<std::string> list;  // as loaded, after the catalogue filled an absent list
    };
    // The list the catalogue supplies for ab when the entry gives none. The cases expect it after
    // loading.
    const std::vector<std::string> catalogueAb = {"Auto", "32",  "40",  "48",  "56",  "64",  "80",  "96",
                                                  "112",  "128", "160", "192", "224", "256", "320", "448"};
    // clang-format off
    const Case cases[] = {
        {"b", ",Auto,768{Auto,384,768,1024}", true, 0, "Auto", "768", {"Auto", "384", "768", "1024"}},
        {"ab", "readonly,128,", true, ARG_READONLY, "128", "128", catalogueAb},
        {"ab", "video|readonly,,96", true, ARG_READONLY, "Auto", "96", catalogueAb},
        {"ab", "video| readonly,,96", true, 0, "Auto", "96", catalogueAb},  // words are trimmed at their end only
        {"ab", "ReadOnly ,,96", true, ARG_READONLY, "Auto", "96", catalogueAb},
        {"ab", ",,{}", true, 0, "Auto", "Auto", {""}},
        {"ab", ",, \" 64 \" {\"a,b\", c ,}", true, 0, "Auto", "64", {"a,b", "c", ""}},
        {"copyts", ",,", true, 0, "", "", {}},
        {"t", ",,", true, 0, "Full", "Full", {}},
        {"ab", "{64,96}", false, 0, "", "", {}},  // nothing before the list: left out
        {"ab", "", false, 0, "", "", {}},
    };
    // clang-format on
    TempDir dir;
    // An entry that is empty, or has nothing before its list, makes HasOption false, and nothing
    // else is checked for it. An empty default falls back to the catalogue's default (Auto for ab,
    // Full for t). An empty brace list gives one empty field, not the catalogue list, and the
    // quoted " 64 " loads as 64.
    for (const Case& c : cases) {
        // Each entry is the only line under [Parameter].
        const auto profile = LoadProfile(dir, std::string(c.option) + "=" + c.entry + "\n");
        // Checks that the file itself loaded before the entry is judged.
        ASSERT_EQ(profile->GetProfileName(false), "Test");
        EXPECT_EQ(profile->HasOption(c.option), c.present) << c.entry;
        if (!c.present) continue;
        EXPECT_EQ(profile->GetFlags(c.option), c.flags) << c.entry;
        EXPECT_EQ(profile->GetDefVal(c.option), c.defVal) << c.entry;
        EXPECT_EQ(profile->GetVal(c.option), c.value) << c.entry;
        std::vector<std::string> list;
        profile->GetListVal(c.option, list);
        EXPECT_EQ(list, c.list) << c.entry;
    }

    // The list holds 250 numbers and a final x after the opening brace, 251 items in all.
    std::string many = "ab=,,1{";
    for (int value = 0; value < 250; ++value) many += std::to_string(value) + ",";
    std::vector<std::string> list;
    LoadProfile(dir, many + "x}\n")->GetListVal("ab", list);
    // The loaded list is capped at 200 entries, so only the first 200 of the 251 remain.
    EXPECT_EQ(list.size(), 200u);
}

TEST(ProfileFile, naming_order_clone_and_failures) {
    TempDir dir;
    // With the code jpn, name_jpn becomes the localised name, while GetProfileName(true) keeps the
    // plain Name.
    g_language.ParseLine("LANGCODE=jpn");
    const auto profile = LoadProfile(dir, "ab=,,128\nnot_an_option=,,x\nvcodec=,,mpeg4\n",
                                     "Name=Phone\nname_jpn=電話\nFormat=psp\nExtName=mp4\nIsSysProfile=Yes\n");
    EXPECT_EQ(profile->GetProfileName(true), "Phone");
    EXPECT_EQ(profile->GetProfileName(false), "電話");
    EXPECT_EQ(profile->GetProfileShortName(), "PSP");
    EXPECT_TRUE(profile->IsSysProfile());
    // not_an_option is dropped, leaving two values. vcodec comes first even though ab is written
    // first in the file.
    ASSERT_EQ(profile->GetValues().size(), 2u);
    EXPECT_EQ(profile->GetValues()[0].name, "vcodec") << "values follow catalogue order";
    EXPECT_EQ(profile->GetValues()[1].name, "ab");

    // SetVal changes only existing records and returns false for an option the profile lacks.
    EXPECT_TRUE(profile->SetVal("ab", "64"));
    EXPECT_FALSE(profile->SetVal("acodec", "mp2")) << "records are never added";
    profile->SetOutputName("clip");
    // Clone loads the file afresh, so the unsaved SetVal and the output name are not carried over.
    const auto copy = profile->Clone();
    EXPECT_EQ(copy->GetVal("ab"), "128") << "a clone is a fresh load of the file";
    EXPECT_EQ(copy->GetOutputName(), "");
    // Back on enu, the same object returns the plain Name, so the localised name is not fixed when
    // the file is loaded.
    g_language.ParseLine("LANGCODE=enu");
    EXPECT_EQ(profile->GetProfileName(false), "Phone");

    // A missing file makes SetProfileFile return false.
    EXPECT_FALSE(CProfileFromFile().SetProfileFile(dir.Path() + "/missing.pf"));
    // With no Name line and only a name for another language code, the name is empty and no values
    // load.
    const auto nameless = LoadProfile(dir, "ab=,,128\n", "name_xyz=Other\nFormat=avi\nExtName=avi\nSName=\n");
    EXPECT_EQ(nameless->GetProfileName(false), "");
    EXPECT_FALSE(nameless->HasOption("ab")) << "a profile without a name loads no values";
    // A malformed line in [Main] must not stop GetOptionString from completing.
    const auto broken = LoadProfile(dir, "ab=,,128\n", "Name=Broken\n\xff\xfe\x01\x02garbage\n");
    EXPECT_NO_FATAL_FAILURE(broken->GetOptionString());
}

// Options whose value is Auto in any case are left out, as are t, ss, standard and r in the second
// case. A bool option appears as a bare flag only for True or YES in any case, not for 1 or on.
// Codec values are lowered, trailing blanks are trimmed, a double quote becomes \x0B and a
// backslash is doubled. Other values are written as -name "value" followed by two spaces.
TEST(OptionString, is_built_exactly_from_the_values) {
    struct Case {
        const char* parameters;
        std::vector<std::pair<const char*, const char*>> edits;  // SetVal after loading
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"copyts=,,True\ntitle=,,My Clip\nvcodec=,,mpeg4\nstandard=,,PAL\ns=,,320x240\nb=,Auto,Auto\nab=,Auto,128\n",
         {},
         "-copyts -title \"My Clip\"  -vcodec \"mpeg4\"   -s \"320x240\"   -ab \"128\"  "},
        {"t=,,00:01:00\nss=,,00:00:10\nstandard=,,NTSC\nr=,,25\n", {}, ""},
        {"b=,Auto,auto\n", {}, ""},
        {"title=,ABC,abc\n", {}, "-title \"abc\"  "},
        {"vcodec=,,MPEG4\n", {}, "-vcodec \"mpeg4\"  "},
        {"copyts=,,YES\n", {}, "-copyts "},
        {"copyts=,,1\nhq=,,on\n", {}, ""},
        {"vcodec=,,x\n", {{"vcodec", "mpeg4 \t"}}, "-vcodec \"mpeg4\"  "},
        {"title=,,x\n", {{"title", "Say \"hi\""}}, "-title \"Say \x0Bhi\x0B\"  "},
        {"title=,,x\n", {{"title", "AC\\DC"}}, "-title \"AC\\\\DC\"  "},
        {"title=,,x\ncomment=,,y\n", {{"title", "ends in \\"}}, "-title \"ends in \\\\\"  -comment \"y\"  "},
        {"s=,,Auto\n", {}, ""},
        {"s=,,cif\n", {}, "-s \"cif\"  "},
        {"s=,,128x96 (sqcif)\n", {}, "-s \"128x96 (sqcif)\"  "},
    };
    // clang-format on
    TempDir dir;
    for (const Case& c : cases) {
        const auto profile = LoadProfile(dir, c.parameters);
        // Edits go through SetVal before the string is built, to check trimming and escaping of
        // written values.
        for (const auto& [name, value] : c.edits) ASSERT_TRUE(profile->SetVal(name, value));
        EXPECT_EQ(profile->GetOptionString(), c.expected) << c.parameters;
    }

    // Building the string also stores the trimmed value, as GetVal shows afterwards.
    const auto trailing = LoadProfile(dir, "vcodec=,,x\n");
    trailing->SetVal("vcodec", "mpeg4 ");
    trailing->GetOptionString();
    EXPECT_EQ(trailing->GetVal("vcodec"), "mpeg4") << "the written value stays trimmed";
}

// Start and duration are in microseconds: 00:00:10 gives 10,000,000, 45 gives 45,000,000 and
// 00:01:30.5 gives 90,500,000, while t=Full gives 0. cif gives 352x288, text after the rate number
// such as " (NTSC)" is ignored, and Auto or a zero side gives 0.
TEST(OptionString, derives_start_duration_size_and_rate) {
    struct Case {
        const char* parameters;
        int64_t start;
        int64_t duration;
        std::pair<int, int> size;
        double rate;
    };
    const Case cases[] = {
        {"t=,,Full\nss=,,00:00:10\n", 10'000'000, 0, {0, 0}, 0},
        {"t=,,00:01:30.5\nss=,,45\n", 45'000'000, 90'500'000, {0, 0}, 0},
        {"s=,,cif\nr=,,29.97 (NTSC)\n", 0, 0, {352, 288}, 29.97},
        {"s=,,Auto\nr=,,Auto\n", 0, 0, {0, 0}, 0},
        {"s=,,640x480\n", 0, 0, {640, 480}, 0},
        {"s=,,0x480\n", 0, 0, {0, 0}, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto profile = LoadProfile(dir, c.parameters);
        // GetSizeDirect stays 0x0 on a fresh load and is filled only after the getters called
        // before it have run.
        EXPECT_EQ(profile->GetSizeDirect(), (std::pair<int, int>{0, 0})) << "nothing derived before the first run";
        EXPECT_EQ(profile->GetStartTime(), c.start) << c.parameters;
        EXPECT_EQ(profile->GetDuration(), c.duration) << c.parameters;
        EXPECT_EQ(profile->GetSizeDirect(), c.size) << c.parameters;
        EXPECT_DOUBLE_EQ(profile->GetFrameRate(), c.rate) << c.parameters;
    }
}

namespace {

/// A profile that refuses every change, to see that the list operations ask first.
class RefusingProfile : public CProfileFromFile {
public:
    using CProfileFromFile::CProfileFromFile;
    // Returning false makes the list operations leave this profile unchanged.
    bool OnOptionValChanged(const std::string&, const std::string&) override { return false; }
};

}  // namespace

TEST(ProfileList, operations_over_several_profiles) {
    TempDir dir;
    const auto first = LoadProfile(dir, "ab=readonly,,128{96,,128}\nb=,,500\n");
    const auto second = LoadProfile(dir, "ab=,,64\n");
    const std::string refusingPath = dir.WriteFile("r.pf", "[Main]\nName=R\n[Parameter]\nab=,,32\n");
    RefusingProfile refusing(refusingPath);

    // Over the empty list, ListHasOption is true and ListHasFlag returns true when asked with true
    // and false when asked with false.
    EXPECT_TRUE(CProfile::ListHasOption({}, "ab"));
    EXPECT_TRUE(CProfile::ListHasFlag({}, "ab", ARG_READONLY, true));
    EXPECT_FALSE(CProfile::ListHasFlag({}, "ab", ARG_READONLY, false));
    const ProfileList both = {first.get(), second.get()};
    EXPECT_TRUE(CProfile::ListHasOption(both, "ab"));
    EXPECT_FALSE(CProfile::ListHasOption(both, "b"));
    // first has ab read-only and second does not. Asking with true gives false and asking with
    // false gives true, the reverse of the empty list.
    EXPECT_FALSE(CProfile::ListHasFlag(both, "ab", ARG_READONLY, true));
    EXPECT_TRUE(CProfile::ListHasFlag(both, "ab", ARG_READONLY, false));

    std::vector<std::string> choices;
    // Only 96 and 128 remain, although first's list holds an empty item and second carries the
    // whole catalogue list.
    CProfile::ListGetArrayVal(both, "ab", choices);
    EXPECT_EQ(choices, (std::vector<std::string>{"96", "128"}));

    // The refusing profile keeps 32 while the others take 160, and the call still returns true.
    EXPECT_TRUE(CProfile::ListSetVal({&refusing, first.get(), second.get()}, "ab", "160"));
    EXPECT_EQ(refusing.GetVal("ab"), "32");
    EXPECT_EQ(first->GetVal("ab"), "160");
    EXPECT_EQ(second->GetVal("ab"), "160");
    // second lacks b, so the call returns false. first, which comes before it, already holds 900
    // by then.
    EXPECT_FALSE(CProfile::ListSetVal({first.get(), second.get(), first.get()}, "b", "900"));
    EXPECT_EQ(first->GetVal("b"), "900") << "profiles before the one without the option are changed";
}

// Every .pf file in resources/profile must load with a name, a format, an extension, values and a
// nonempty option string, and each value must name a catalogue option.
TEST(ShippedProfiles, every_profile_loads_and_yields_an_option_string) {
    const std::filesystem::path folder = std::filesystem::path(qmtest::SourceDir()) / "resources/profile";
    g_language.ParseLine("LANGCODE=enu");
    int count = 0;
    bool hasIpod = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".pf") continue;
        ++count;
        CProfileFromFile profile(entry.path().string());
        const std::string file = entry.path().filename().string();
        EXPECT_FALSE(profile.GetProfileName(false).empty()) << file;
        EXPECT_FALSE(profile.GetFormatString().empty()) << file;
        EXPECT_FALSE(profile.GetDefExt().empty()) << file;
        EXPECT_FALSE(profile.GetValues().empty()) << file;
        EXPECT_FALSE(profile.GetOptionString().empty()) << file;
        for (const _ArgOptionVal& value : profile.GetValues())
            EXPECT_NE(CArgOption::GetArgOption(value.name), nullptr) << file << ": " << value.name;
        std::string lower = profile.GetProfileName(true);
        // Lower-cases the plain name so the search for the default profile ignores case.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        hasIpod = hasIpod || lower.find("ipod") != std::string::npos;
    }
    // At least 25 shipped profiles are expected.
    EXPECT_GE(count, 25);
    EXPECT_TRUE(hasIpod) << "the default profile is found by the name iPod";
}
