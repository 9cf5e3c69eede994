/*
 * Checks SplitCommandLine against a table of command lines, each row giving the expected found
 * flag, executable and argument list. The single parameterized test hands the splitter empty
 * outputs and compares all three results. The rows cover blanks inside paths, single and double
 * quotes, backslash escapes, trailing blanks and backslashes, non-ASCII paths, and lines where no
 * converter path is found. PrintTo and the name lambda make each failure report the row's name.
 */
#include "process/ZemExecute.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* name;
    std::string commandLine;
    bool split;  // whether a converter path was found at all
    // Expected executable path; it stays empty in the rows where no converter path is found.
    std::string executable;
    // Expected arguments with quotes and escapes removed; order counts, because the vectors are
    // compared element by element.
    std::vector<std::string> arguments;
};

// gtest finds this overload by argument-dependent lookup, so a failing row prints its name instead
// of a byte dump of the struct.
void PrintTo(const SplitCase& sample, std::ostream* out) { *out << sample.name; }

// clang-format off
const SplitCase kSplitCases[] = {
    {"bundle_path_with_blank_and_quoted_paths",
     "/Users/me/My Apps/Quillmark.app/Contents/MacOS/vemto -i \"/Users/me/Movies/my clip.mov\" "
     "\"/Users/me/Movies/Quillmark/my clip.mp4\"",
     true, "/Users/me/My Apps/Quillmark.app/Contents/MacOS/vemto",
     {"-i", "/Users/me/Movies/my clip.mov", "/Users/me/Movies/Quillmark/my clip.mp4"}},
    {"escaped_blank_joins", "/b/vemto a\\ b", true, "/b/vemto", {"a b"}},
    {"single_and_double_quotes", "/b/vemto 'a b' \"c 'd'\" 'e \"f\"'", true, "/b/vemto",
     {"a b", "c 'd'", "e \"f\""}},
    {"backslash_takes_any_character", "/b/vemto \"say \\\"hi\\\"\" \\'x \\\\y", true, "/b/vemto",
     {"say \"hi\"", "'x", "\\y"}},
    {"trailing_backslash_drops_its_argument", "/b/vemto one two\\", true, "/b/vemto", {"one"}},
    {"lone_trailing_backslash", "/b/vemto one \\", true, "/b/vemto", {"one"}},
    {"blanks_at_the_end_give_nothing", "/b/vemto  -y \t  ", true, "/b/vemto", {"-y"}},
    {"empty_quotes_are_an_empty_argument", "/b/vemto \"\" x", true, "/b/vemto", {"", "x"}},
    {"closing_quote_ends_the_argument", "/b/vemto \"a\"b", true, "/b/vemto", {"a", "b"}},
    {"unclosed_quote_runs_to_the_end", "/b/vemto \"open end", true, "/b/vemto", {"open end"}},
    {"vertical_tab_inside_quotes_stays", "/b/vemto -title \"say \x0Bhi\x0B\"", true, "/b/vemto",
     {"-title", "say \x0Bhi\x0B"}},
    {"non_ascii_and_blanks_in_paths", "/home/zoë/Vidéos ä/vemto -i \"/tmp/film été.mkv\" 東京.mp4",
     true, "/home/zoë/Vidéos ä/vemto", {"-i", "/tmp/film été.mkv", "東京.mp4"}},
    {"converter_name_ends_at_a_blank", "/opt/vemto/bin/vemto -y", true, "/opt/vemto/bin/vemto", {"-y"}},
    {"folder_named_like_the_converter", "/home/vemtofan/Q.app/Contents/MacOS/vemto -y", true,
     "/home/vemtofan/Q.app/Contents/MacOS/vemto", {"-y"}},
    {"no_arguments", "/b/vemto", true, "/b/vemto", {}},
    {"no_converter_path", "/usr/bin/ffmpeg -i x", false, "", {}},
    {"empty_line", "", false, "", {}},
};
// clang-format on

class ProcessArguments : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ProcessArguments, command_line_splits_into_executable_and_arguments) {
    const SplitCase& sample = GetParam();
    std::string executable;
    std::vector<std::string> arguments;
    // ASSERT ends the row when the flag differs; rows with a false flag also require both outputs
    // to stay empty.
    ASSERT_EQ(SplitCommandLine(sample.commandLine, executable, arguments), sample.split);
    EXPECT_EQ(executable, sample.executable);
    EXPECT_EQ(arguments, sample.arguments);
}

// Each row's name becomes the test name suffix; gtest needs these to be unique and made only of
// letters, digits and underscores, which every name in the table is.
INSTANTIATE_TEST_SUITE_P(Table, ProcessArguments, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& row) { return row.param.name; });

}  // namespace
