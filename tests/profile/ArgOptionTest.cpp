/*
 * Tests the option catalogue: the `arg_opt` table of `ARG_OPTION_COUNT` rows closed by an end row
 * with a null name, and the `CArgOption` lookups by index and by name built on it. Each row is
 * checked against the converter's `vemto` registry, so a profile can set only options the
 * converter reads, and every default and list value must be one the converter accepts. Spot rows
 * pin exact fields, and the genre list is checked by position. Titles and comments are resolved
 * through the row's IDs into `g_language`, so those checks load language lines first.
 */
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "vemto/OptionRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Copies a row's list values until a null entry, an empty string or `ARG_LIST_SLOTS` entries,
// whichever comes first; a null array gives an empty vector.
std::vector<std::string> ListOf(const char* const* values) {
    std::vector<std::string> out;
    for (int slot = 0; values != nullptr && slot < ARG_LIST_SLOTS && values[slot] != nullptr && values[slot][0] != '\0';
         ++slot) {
        out.emplace_back(values[slot]);
    }
    return out;
}

TEST(ArgOptionCatalogue, walking_by_index_yields_each_name_once_then_empty) {
    std::set<std::string> names;
    int index = 0;
    // The walk stops at the first empty name, so a hole in the table would end it early and fail
    // the count check below.
    for (; !CArgOption::GetOptionName(index).empty(); ++index) {
        names.insert(CArgOption::GetOptionName(index));
    }
    EXPECT_EQ(index, ARG_OPTION_COUNT);
    // The set drops duplicates, so a repeated name makes its size smaller than the count.
    EXPECT_EQ(names.size(), static_cast<size_t>(ARG_OPTION_COUNT));
    EXPECT_EQ(arg_opt[ARG_OPTION_COUNT].name, nullptr);  // the end row closes the table
    EXPECT_EQ(CArgOption::GetOptionName(-1), "");
    EXPECT_EQ(CArgOption::GetOptionName(100000), "");
}

// The catalogue names what a profile may set; the converter's registry says how each is read.
// They must hold the same options, agree on which take no value, and every default and list
// value the catalogue offers must be one the converter takes.
TEST(ArgOptionCatalogue, holds_exactly_the_converter_options_a_profile_may_set) {
    std::set<std::string> catalogue;
    for (int index = 0; index < ARG_OPTION_COUNT; ++index) {
        const _ArgOption& row = arg_opt[index];
        SCOPED_TRACE(row.name);
        catalogue.insert(row.name);
        const vemto::OptionInfo* option = vemto::FindOption(row.name);
        ASSERT_NE(option, nullptr) << "the converter does not take this option";
        // A row takes no value exactly when the converter reads the option as a flag; a mismatch
        // either way fails.
        EXPECT_EQ((row.flags & ARG_BOOL) != 0, option->kind == vemto::ValueKind::Flag);
        if (row.defVal != nullptr) {
            EXPECT_TRUE(vemto::AcceptsValue(row.name, row.defVal)) << row.defVal;
        }
        for (const std::string& value : ListOf(row.listVals))
            EXPECT_TRUE(vemto::AcceptsValue(row.name, value)) << value;
    }
    std::set<std::string> fromProfiles;
    // The registry array ends at an entry with a null name; only entries marked `inProfiles`
    // belong to the catalogue.
    for (const vemto::OptionInfo* option = vemto::AllOptions(); option->name; ++option)
        if (option->inProfiles) fromProfiles.insert(option->name);
    // Comparing whole sets catches both an option the catalogue lacks and one it has in excess.
    EXPECT_EQ(catalogue, fromProfiles);
}

TEST(ArgOptionCatalogue, every_row_reads_back_through_its_own_name) {
    for (int index = 0; index < ARG_OPTION_COUNT; ++index) {
        const _ArgOption* row = CArgOption::GetArgOption(index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(CArgOption::GetOptionID(row->name), index);
        EXPECT_EQ(CArgOption::GetArgOption(row->name), row);
        // Every list fits its slots and holds no empty value, which would end it early.
        ASSERT_NE(row->listVals, nullptr) << row->name;
        int count = 0;
        // Counts to the null entry without the `ARG_LIST_SLOTS` cap that `ListOf` applies, so an
        // overlong list fails the check below instead of being cut off silently.
        for (; row->listVals[count] != nullptr; ++count) {
            EXPECT_STRNE(row->listVals[count], "") << row->name;
        }
        EXPECT_LE(count, ARG_LIST_SLOTS) << row->name;
        // No catalogue row is read-only; only profiles set that flag.
        EXPECT_EQ(row->flags & ARG_READONLY, 0u) << row->name;
    }
}

// Expected fields for one catalogue row; `list` is compared through `ListOf`, so it holds the
// values up to the first empty or null entry.
struct RowCase {
    int index;
    const char* name;
    uint32_t flags;
    uint32_t titleId;
    uint32_t commentId;
    const char* defVal;  // null: no default
    std::vector<std::string> list;
};

TEST(ArgOptionCatalogue, spot_rows_hold_their_fields) {
    // Flags are written as raw numbers, so a change to any single bit fails; `qprd` and `cbp` have
    // comment ID 0, which means no comment.
    const RowCase cases[] = {
        {0, "t", 0x00008000, 300, 500, "Full", {}},
        {1, "ss", 0x00008000, 301, 501, "00:00:00", {}},
        {7, "title", 0x20010080, 310, 510, nullptr, {}},
        {13, "genre", 0x20210000, 187, 188, nullptr, {}},  // list checked below
        {28, "threads", 0x00001000, 322, 522, "1", {}},
        {32, "standard", 0x10202000, 326, 526, "Auto", {"Auto", "NTSC", "PAL"}},
        {33,
         "s",
         0x00402000,
         327,
         527,
         "Auto",
         {"Auto", "128x96 (sqcif)", "176x144 (qcif)", "352x288 (cif)", "704x576 (4cif)", "352x240", "640x480",
          "480x272", "320x240"}},
        {49, "padcolor", 0x00002000, 343, 543, "000000", {}},
        {58, "ac", 0x00204000, 352, 552, nullptr, {"1 (Mono)", "2 (Stereo)"}},
        {102, "4mv", 0x00003001, 396, 596, nullptr, {}},
        {120, "qprd", 0x00003001, 614, 0, nullptr, {}},
        {121, "cbp", 0x00003001, 615, 0, nullptr, {}},
        {136, "pred", 0x00003002, 430, 630, nullptr, {}},
    };
    for (const RowCase& c : cases) {
        const _ArgOption& row = arg_opt[c.index];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(row.name, c.name);
        EXPECT_EQ(row.flags, c.flags);
        EXPECT_EQ(row.titleId, c.titleId);
        EXPECT_EQ(row.commentId, c.commentId);
        if (c.defVal == nullptr) {
            EXPECT_EQ(row.defVal, nullptr);
        } else {
            EXPECT_STREQ(row.defVal, c.defVal);
        }
        // Row 13 is the genre list, whose 126 entries are checked in the next test.
        if (c.index != 13) {
            EXPECT_EQ(ListOf(row.listVals), c.list);
        }
    }
}

TEST(ArgOptionCatalogue, genre_list_is_the_126_id3_names_in_number_order) {
    // Checks by position, so a missing, inserted or reordered name shifts the later indices and
    // fails.
    const std::vector<std::string> genres = ListOf(CArgOption::GetListVal("genre"));
    ASSERT_EQ(genres.size(), 126u);
    EXPECT_EQ(genres[0], "Blues");
    EXPECT_EQ(genres[1], "Classic Rock");
    EXPECT_EQ(genres[2], "Country");
    EXPECT_EQ(genres[17], "Rock");
    EXPECT_EQ(genres[40], "AlternRock");
    EXPECT_EQ(genres[67], "Psychadelic");
    EXPECT_EQ(genres[80], "Folk");
    EXPECT_EQ(genres[85], "Bebob");
    EXPECT_EQ(genres[123], "A capella");
    EXPECT_EQ(genres[124], "Euro-House");
    EXPECT_EQ(genres[125], "Dance Hall");
}

TEST(ArgOptionCatalogue, lookups_match_names_exactly_and_reject_unknown_ones) {
    // Names match exactly and are case-sensitive: `S`, an empty name or a trailing blank find
    // nothing.
    EXPECT_EQ(CArgOption::GetOptionID("s"), 33);
    EXPECT_EQ(CArgOption::GetOptionID("S"), -1);
    EXPECT_EQ(CArgOption::GetOptionID(""), -1);
    EXPECT_EQ(CArgOption::GetOptionID("s "), -1);
    EXPECT_EQ(CArgOption::GetOptionID("nosuchoption"), -1);

    // Valid indices run from 0 to `ARG_OPTION_COUNT - 1`; the end row itself is not returned.
    EXPECT_EQ(CArgOption::GetArgOption(-1), nullptr);
    EXPECT_EQ(CArgOption::GetArgOption(ARG_OPTION_COUNT), nullptr);
    ASSERT_NE(CArgOption::GetArgOption(ARG_OPTION_COUNT - 1), nullptr);
    EXPECT_NE(CArgOption::GetArgOption(ARG_OPTION_COUNT - 1)->name, nullptr);
    // Rows are appended after the first 137, never put between them.
    EXPECT_STREQ(CArgOption::GetArgOption(136)->name, "pred");
    EXPECT_EQ(CArgOption::GetArgOption("Vcodec"), nullptr);

    EXPECT_EQ(CArgOption::GetOptionDefVal("t"), "Full");
    // An option without a default and an unknown name both give an empty string, so this call
    // cannot tell the two apart.
    EXPECT_EQ(CArgOption::GetOptionDefVal("vcodec"), "");
    EXPECT_EQ(CArgOption::GetOptionDefVal("nosuchoption"), "");

    EXPECT_EQ(ListOf(CArgOption::GetListVal("b")), std::vector<std::string>{"Auto"});
    // A known option without values gets a list whose first entry is null, while an unknown name
    // gets a null pointer.
    ASSERT_NE(CArgOption::GetListVal("copyts"), nullptr);  // known, but without values
    EXPECT_EQ(CArgOption::GetListVal("copyts")[0], nullptr);
    EXPECT_EQ(CArgOption::GetListVal("nosuchoption"), nullptr);

    EXPECT_TRUE(CArgOption::HasFlag("standard", ARG_NOPASS));
    EXPECT_TRUE(CArgOption::HasFlag("standard", ARG_LIST));
    // `HasFlag` is true when the row shares any bit with the mask; `title` has `ARG_KEEPCASE` but
    // not `ARG_BOOL`.
    EXPECT_TRUE(CArgOption::HasFlag("title", ARG_BOOL | ARG_KEEPCASE));  // any shared bit
    EXPECT_FALSE(CArgOption::HasFlag("title", ARG_BOOL));
    // A row with no flags shares no bit, so even the full mask gives false.
    EXPECT_FALSE(CArgOption::HasFlag("v", 0xFFFFFFFFu));  // a row without flags
    EXPECT_FALSE(CArgOption::HasFlag("nosuchoption", 0xFFFFFFFFu));
}

TEST(ArgOptionCatalogue, titles_and_comments_come_from_the_language_table) {
    // The hex between the `#` signs is the text ID: `0x012C` is 300 and `0x01F4` is 500, the IDs
    // the spot row gives `t`.
    g_language.ParseLine("#012C#\"Duration\"");             // 300, title of "t"
    g_language.ParseLine("#01F4#\"How long to convert\"");  // 500, comment of "t"
    EXPECT_EQ(CArgOption::GetOptionTitle("t"), "Duration");
    EXPECT_EQ(CArgOption::GetOptionComments("t"), "How long to convert");
    EXPECT_EQ(CArgOption::GetOptionTitle("nosuchoption"), "");
    EXPECT_EQ(CArgOption::GetOptionComments("nosuchoption"), "");
    // A comment ID of 0 resolves to an empty string rather than to a language entry.
    EXPECT_EQ(CArgOption::GetOptionComments("qprd"), "");  // comment ID 0
}

}  // namespace
