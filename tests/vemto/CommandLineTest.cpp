// How the converter reads its arguments, as the application's launcher splits them.
#include "vemto/CommandLine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using vemto::CommandLine;

TEST(ConverterCommandLine, options_input_and_output_are_read) {
    // options holds every option except -i, keyed without its leading dash, with on/off options
    // mapped to an empty string. input is the -i value and output is the one bare word.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> options;
        std::string input, output;
    };
    // clang-format off
    const Case cases[] = {
        {"what the application sends",
         {"-@", "-y", "-vcodec", "xvid", "-s", "768x576 (PAL)", "-t", "0.00", "-i", "/tmp/a b.mov", "-f", "avi",
          "/tmp/out.avi"},
         {{"@", ""}, {"y", ""}, {"vcodec", "xvid"}, {"s", "768x576 (PAL)"}, {"t", "0.00"}, {"f", "avi"}},
         "/tmp/a b.mov",
         "/tmp/out.avi"},
        {"on/off options take no value, so the next word is the output",
         {"-i", "in.mp4", "-an", "out.mp4", "-deinterlace"},
         {{"an", ""}, {"deinterlace", ""}},
         "in.mp4",
         "out.mp4"},
        {"the last of a repeated option wins",
         {"-b", "500", "-i", "in", "-b", "1500k", "out"}, {{"b", "1500k"}}, "in", "out"},
        {"values may begin with a dash or look like options",
         {"-itsoffset", "-1.5", "-top", "-1", "-title", "-y", "-i", "-in.mp4", "out.mp4"},
         {{"itsoffset", "-1.5"}, {"top", "-1"}, {"title", "-y"}},
         "-in.mp4",
         "out.mp4"},
        {"0x0B in a value stands for a double quote",
         {"-title", "Say \x0Bhi\x0B", "-comment", "\x0B\x0B", "-i", "in \x0Bx\x0B.mp4", "out.mp4"},
         {{"title", "Say \"hi\""}, {"comment", "\"\""}},
         "in \"x\".mp4",
         "out.mp4"},
        {"empty values are kept", {"-s", "", "-i", "in", "out"}, {{"s", ""}}, "in", "out"},
        {"today's spellings",
         {"-c:v", "libx264", "-b:a", "128", "-i", "in", "out"}, {{"c:v", "libx264"}, {"b:a", "128"}}, "in", "out"},
        {"odd file names",
         {"-i", "/tmp/é \\ 'q'.mov", "/tmp/東京 \"x\".mp4"}, {}, "/tmp/é \\ 'q'.mov", "/tmp/東京 \"x\".mp4"},
        {"a lone dash is a file name", {"-i", "in", "-"}, {}, "in", "-"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh CommandLine for each case keeps options from leaking between cases.
        CommandLine command;
        std::string error;
        // The error text is printed only when a case the table calls valid is refused.
        ASSERT_TRUE(CommandLine::Parse(c.arguments, command, error)) << error;
        EXPECT_EQ(command.options, c.options);
        EXPECT_EQ(command.input, c.input);
        EXPECT_EQ(command.output, c.output);
    }
}

// A -r given before -i also sets inputFrameRate. One given after -i sets only the output rate.
// With both present, the input keeps 10 while the output's last value, 50, wins.
TEST(ConverterCommandLine, a_frame_rate_before_the_input_is_the_inputs_as_well) {
    struct Case {
        std::vector<std::string> arguments;
        std::string inputRate, outputRate;
    };
    const Case cases[] = {
        {{"-r", "10", "-i", "in.264", "out.mp4"}, "10", "10"},
        {{"-i", "in.264", "-r", "50", "out.mp4"}, "", "50"},
        {{"-r", "10", "-i", "in.264", "-r", "50", "out.mp4"}, "10", "50"},
    };
    for (const Case& c : cases) {
        CommandLine command;
        std::string error;
        ASSERT_TRUE(CommandLine::Parse(c.arguments, command, error)) << error;
        EXPECT_EQ(command.inputFrameRate, c.inputRate);
        // Get returns the option's value, here the last -r on the line.
        EXPECT_EQ(command.Get("r"), c.outputRate);
    }
}

// Unknown, doubled-dash and wrongly-cased options are refused. So are a missing value at the end,
// two bare words, two inputs, an empty -i value and a missing output.
TEST(ConverterCommandLine, unusable_command_lines_are_refused_with_a_message) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"-nosuch", "1", "-i", "in", "out"}, "unknown option -nosuch"},
        {{"--y", "-i", "in", "out"}, "unknown option --y"},
        {{"-Y", "-i", "in", "out"}, "unknown option -Y"},
        {{"-i", "in", "out", "-s"}, "option -s needs a value"},
        {{"out", "-i"}, "option -i needs a value"},
        {{"in", "out"}, "more than one output file given"},
        {{"-i", "a", "-i", "b", "out"}, "only one input file"},
        {{"out.mp4"}, "no input file given"},
        {{"-i", "", "out.mp4"}, "no input file given"},
        {{"-i", "in.mp4"}, "no output file given"},
        {{"-i", "in.mp4", "-y"}, "no output file given"},
        {{}, "no input file given"},
    };
    for (const Case& c : cases) {
        std::string joined;
        // Brackets make empty arguments visible in the trace, so {"-i", "", "out.mp4"} shows as
        // [-i][][out.mp4].
        for (const std::string& argument : c.arguments) joined += "[" + argument + "]";
        SCOPED_TRACE(joined);
        CommandLine command;
        std::string error;
        EXPECT_FALSE(CommandLine::Parse(c.arguments, command, error));
        // The message is matched as a substring, so Parse may add more text around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Parsing into a used CommandLine must clear the earlier options, -an and -b here, not merge with
// them.
TEST(ConverterCommandLine, a_second_parse_starts_afresh) {
    CommandLine command;
    std::string error;
    ASSERT_TRUE(CommandLine::Parse({"-an", "-b", "100", "-i", "a", "b"}, command, error));
    ASSERT_TRUE(CommandLine::Parse({"-i", "c", "d"}, command, error));
    EXPECT_TRUE(command.options.empty());
    EXPECT_FALSE(command.Has("an"));
    EXPECT_EQ(command.Get("b"), "");
    EXPECT_EQ(command.input, "c");
}
