// The converter, its --help and README, and the option grid all read options from one registry:
// the converter and the grid take and refuse the same values, and the texts that describe an
// option name the range the check keeps to.
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "profile/OptionValueCheck.h"
#include "tests/support/TestPaths.h"
#include "vemto/OptionRegistry.h"
#include "vemto/Settings.h"
#include "vemto/Transcoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace vemto;

namespace {

/// Whether the converter's settings take `-option value` on an ordinary command line.
bool ConverterTakes(const std::string& option, const std::string& value, std::string& error) {
    // The option is parsed from a minimal command line with fixed input and output paths, then
    // turned into settings with a 25/1 rate. A refusal at either step leaves its text in error.
    CommandLine command;
    if (!CommandLine::Parse({"-" + option, value, "-i", "/tmp/in.mov", "/tmp/out.mp4"}, command, error)) return false;
    Settings settings;
    return BuildSettings(command, AVRational{25, 1}, settings, error);
}

struct Probe {
    std::string value;
    // Whether both the converter and the grid must accept the value.
    bool taken;
};

/// Each end of the option's range and a step beyond it; each choice, with and without each
/// prefix, and one value that is none of them.
std::vector<Probe> ProbesOf(const OptionInfo& option) {
    std::vector<Probe> probes;
    // The step beyond a bound is 1 for whole numbers and times, 0.01 for frame rates and 0.001 for
    // other numbers. For -r, with its range of 1 to 240, that gives 1 and 240 taken and 0.99 and
    // 240.01 refused.
    if (HasRange(option)) {
        // Frame rates are read to 1/100000 at most, so a step finer than 0.01 could round back in.
        const double step = option.kind == ValueKind::Whole || option.kind == ValueKind::Time ? 1
                            : option.kind == ValueKind::FrameRate                             ? 0.01
                                                                                              : 0.001;
        // kUnbounded marks an open end of a range; no probe is made past an open end.
        if (option.low > -kUnbounded) {
            probes.push_back({BoundText(option.low), true});
            probes.push_back({BoundText(option.low - step), false});
        }
        if (option.high < kUnbounded) {
            probes.push_back({BoundText(option.high), true});
            probes.push_back({BoundText(option.high + step), false});
        }
    }
    if (option.kind == ValueKind::Choice) {
        // choices is read up to its terminating null; prefixes may itself be null, which the inner
        // loop checks.
        for (const char* const* choice = option.choices; *choice; ++choice) {
            probes.push_back({*choice, true});
            for (const char* const* prefix = option.prefixes; prefix && *prefix; ++prefix)
                probes.push_back({std::string(*prefix) + *choice, true});
        }
        probes.push_back({"bluray", false});
    }
    return probes;
}

// A path that cannot be opened yields empty text, so the later search for the table fails.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(OptionRegistry, converter_and_grid_take_and_refuse_the_same_values) {
    int probed = 0;
    // The registry ends with an entry whose name is null.
    for (const OptionInfo* option = AllOptions(); option->name; ++option) {
        for (const Probe& probe : ProbesOf(*option)) {
            SCOPED_TRACE("-" + std::string(option->name) + " " + probe.value);
            std::string error;
            EXPECT_EQ(ConverterTakes(option->name, probe.value, error), probe.taken) << error;
            EXPECT_EQ(IsValidOptionValue(option->name, probe.value), probe.taken);
            if (!probe.taken) {
                // Every refusal must name the option it refuses as "option -name".
                EXPECT_NE(error.find("option -" + std::string(option->name)), std::string::npos) << error;
            }
            ++probed;
        }
    }
    // The count guards against the loops passing because they probed nothing.
    EXPECT_GT(probed, 50) << "the registry lost its ranges";
}

TEST(OptionRegistry, grid_hints_name_the_range_and_choices_the_check_keeps_to) {
    ZemLanguage& table = g_language;
    // Hints come from the language table, so the English resources are loaded before any hint is
    // read.
    table.Init(qmtest::SourceDir() + "/resources", "English");
    for (const OptionInfo* option = AllOptions(); option->name; ++option) {
        if (!option->inProfiles) continue;
        SCOPED_TRACE(option->name);
        const std::string hint = GetOptionValueHint(option->name);
        // Every option a profile may hold with a range or choices tells the user what it takes.
        if (HasRange(*option) || option->kind == ValueKind::Choice) {
            EXPECT_FALSE(hint.empty());
        }
        // A '{' left in a hint would mean a placeholder was not filled in.
        EXPECT_EQ(hint.find('{'), std::string::npos) << hint;
        // Both bounds are looked for only when neither end is open.
        if (option->low > -kUnbounded && option->high < kUnbounded) {
            EXPECT_NE(hint.find(BoundText(option->low)), std::string::npos) << hint;
            EXPECT_NE(hint.find(BoundText(option->high)), std::string::npos) << hint;
        }
        for (const char* const* choice = option->choices; choice && *choice; ++choice)
            EXPECT_NE(hint.find(*choice), std::string::npos) << hint;
    }
}

// The README table is read from its header to the first line that does not start with "|". Rows
// not starting "| `-", such as the separator line, are skipped. A name cell may name several
// options in backticks, and each option of the registry must be named by exactly one row.
TEST(OptionRegistry, readme_option_table_names_what_the_registry_holds) {
    const std::string readme = ReadAll(qmtest::SourceDir() + "/vemto/README.md");
    const size_t table = readme.find("| Option | Value | Meaning | Acts |");
    ASSERT_NE(table, std::string::npos);
    std::map<std::string, int> rowsNaming;
    std::istringstream lines(readme.substr(table));
    std::string line;
    const std::regex row(R"(^\| ([^|]*) \| ([^|]*) \| ([^|]*) \| ([^|]*) \|$)");
    const std::regex name("`-([^`]+)`");
    while (std::getline(lines, line) && line.rfind("|", 0) == 0) {
        std::smatch cells;
        if (line.rfind("| `-", 0) != 0) continue;
        // Every option row must have exactly four cells, or the cells compared below would be read
        // from the wrong columns.
        ASSERT_TRUE(std::regex_match(line, cells, row)) << line;
        const std::string names = cells[1], value = cells[2], acts = cells[4];
        for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it) {
            const std::string option = (*it)[1];
            SCOPED_TRACE(option);
            ++rowsNaming[option];
            const OptionInfo* info = FindOption(option);
            ASSERT_NE(info, nullptr) << "the README names an option the converter does not take";
            EXPECT_EQ(value, ValueText(*info));
            // Starting the Acts cell with "no effect" and being marked NoEffect in the registry
            // must go together, both ways round.
            EXPECT_EQ(acts.rfind("no effect", 0) == 0, info->use == OptionUse::NoEffect) << acts;
        }
    }
    // An option that no row names reads as 0 through operator[], so it fails with that count.
    for (const OptionInfo* option = AllOptions(); option->name; ++option)
        EXPECT_EQ(rowsNaming[option->name], 1) << "-" << option->name << " must have one row in the README";
}

TEST(OptionRegistry, help_lists_every_option_and_ends_well) {
    for (const char* asking : {"--help", "-help", "-h"}) {
        testing::internal::CaptureStdout();
        // All three spellings must print the same help on standard output and end successfully.
        const int exitCode = RunConversion({asking});
        const std::string help = testing::internal::GetCapturedStdout();
        EXPECT_EQ(exitCode, kExitSuccess) << asking;
        for (const OptionInfo* option = AllOptions(); option->name; ++option)
            EXPECT_NE(help.find("\n  -" + std::string(option->name) + " "), std::string::npos)
                << asking << " -" << option->name;
        // Besides the names, the -r line must print its range in exactly this form.
        EXPECT_NE(help.find("-r <rate, 1 to 240>"), std::string::npos) << asking;
    }
}
