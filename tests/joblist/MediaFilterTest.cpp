// Which files the job list takes by name, and that the open dialog offers the same kinds.
#include "joblist/MediaFilter.h"

#include <gtest/gtest.h>

#include <string>

// Each path is paired with whether IsSupportedMediaName must accept it. The false rows show that
// only the file name's whole last extension counts: "a.26" and "a.h26" are prefixes of accepted
// kinds, "clip." has an empty extension, "m.mp4/readme" has its extension on a folder, and the
// .mov inside an .app bundle is refused although .mov is taken elsewhere.
TEST(MediaFilter, takes_todays_media_by_whole_extension_in_any_case) {
    // clang-format off
    const std::pair<const char*, bool> cases[] = {
        {"/v/a.mkv", true},  {"/v/a.webm", true}, {"/v/A.FLV", true},  {"/v/a.ts", true},   {"/v/a.m2ts", true},
        {"/v/a.MTS", true},  {"/v/a.ogv", true},  {"/v/a.opus", true}, {"/v/a.flac", true}, {"/v/a.m4b", true},
        {"/v/a.3gp2", true}, {"/v/VIDEO_TS.IFO", true}, {"/v/a.mov", true}, {"/v/a b é.mp4", true},
        {"/v/x264 out.264", true}, {"/v/a.H264", true}, {"/v/a.hevc", true}, {"/v/a.265", true},
        {"/v/a.m2v", true},  {"/v/a.aac", true},  {"/v/a.ac3", true},  {"/v/a.EAC3", true}, {"/v/a.dts", true},
        {"/v/a.26", false},  {"/v/a.h26", false},
        {"/v/notes.txt", false}, {"/v/clip", false}, {"/v/clip.", false},
        {"/v/clip.ac", false},   // part of an extension is not one
        {"/v/m.mp4/readme", false},
        {"/Applications/Player.app/Contents/Resources/intro.mov", false},
    };
    // clang-format on
    for (const auto& [path, accepted] : cases) EXPECT_EQ(accepted, IsSupportedMediaName(path)) << path;
}

TEST(MediaFilter, todays_kinds_have_entries_of_their_own_in_the_open_dialog) {
    const std::string filter = GetOpenFilter();
    // The filter is a '|'-separated list. Searching from just past the first '|' finds the second
    // one, so for "A|*.x;*.y|B|*.x" the text kept starts at "|B|*.x" and the first
    // description-and-pattern pair is left out of the check.
    const std::string kinds = filter.substr(filter.find('|', filter.find('|') + 1));
    // A pattern must be followed by '|' or ';'. Together with the "*." prefix, this keeps "ts"
    // from counting as found inside "*.m2ts" or "*.tsx".
    for (const char* extension : {"mkv", "webm", "flv",  "ts",   "m2ts", "mts", "ogv", "opus", "flac", "m4b", "3gp2",
                                  "ifo", "264",  "h264", "hevc", "265",  "m2v", "aac", "ac3",  "eac3", "dts"})
        EXPECT_TRUE(kinds.find(std::string("*.") + extension + "|") != std::string::npos ||
                    kinds.find(std::string("*.") + extension + ";") != std::string::npos)
            << extension;
    const std::string last = "|All Files(*.*)|*.*";
    // The all-files entry must end the string: its last occurrence has to start exactly its own
    // length before the end.
    EXPECT_EQ(filter.size() - last.size(), filter.rfind(last));
}
