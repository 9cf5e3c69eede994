/*
 * Tests CLogBuffer, the text store behind the log window. AddLog adds a line indented by two
 * blanks, GetText reads the text, IsChanged and TakeChanges report changes not yet taken, and
 * Clear empties it. The tests fix the limit of 499 characters a line, the refusal of new lines
 * once the text is past 999 characters, and that lines from concurrent writers never interleave.
 */
#include "ui/LogBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

/// A line of `characters` characters, its "\n" included.
std::string Line(size_t characters, char fill = 'x') { return std::string(characters - 1, fill) + "\n"; }

}  // namespace

TEST(LogBuffer, keeps_lines_of_one_to_499_characters_indented_by_two_blanks) {
    struct Case {
        std::string line;
        bool kept;
    };
    // The é takes two bytes in UTF-8, so this line is 500 bytes but 499 characters, and it is
    // kept: the limit counts characters.
    const std::string accented = "é" + std::string(497, 'e') + "\n";  // 499 characters, 500 bytes
    // clang-format off
    const Case cases[] = {
        {"", false},
        {"\n", true},
        {Line(499), true},
        {Line(500), false},
        {accented, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        CLogBuffer buffer;
        buffer.AddLog(c.line);
        EXPECT_EQ(buffer.GetText(), c.kept ? "  " + c.line : "") << "a line of " << c.line.size() << " bytes";
        EXPECT_EQ(buffer.IsChanged(), c.kept);
    }
}

TEST(LogBuffer, takes_no_more_lines_once_past_999_characters_until_cleared) {
    CLogBuffer buffer;
    // 498 characters plus the two-blank indent make 500.
    buffer.AddLog(Line(498));  // 500 with the indent
    buffer.AddLog(Line(498));  // 1000: past the limit
    EXPECT_EQ(buffer.GetText().size(), 1000u);
    buffer.AddLog("late\n");
    EXPECT_EQ(buffer.GetText().size(), 1000u) << "a full log takes no more lines";

    CLogBuffer exact;
    exact.AddLog(Line(498));
    exact.AddLog(Line(497));  // 999: not past the limit yet
    // 500 + 499 = 999 is not yet past the limit, so this 499-character line still goes in: 999 +
    // 501 = 1500.
    exact.AddLog(Line(499));
    EXPECT_EQ(exact.GetText().size(), 1500u) << "the largest the log can grow";

    buffer.Clear();
    EXPECT_EQ(buffer.GetText(), "");
    buffer.AddLog("after\n");
    EXPECT_EQ(buffer.GetText(), "  after\n");
}

TEST(LogBuffer, hands_out_its_text_once_per_change) {
    CLogBuffer buffer;
    std::string text = "untouched";
    EXPECT_FALSE(buffer.TakeChanges(text));
    EXPECT_EQ(text, "untouched");

    buffer.AddLog("one\n");
    EXPECT_TRUE(buffer.TakeChanges(text));
    EXPECT_EQ(text, "  one\n");
    EXPECT_FALSE(buffer.TakeChanges(text));

    buffer.AddLog(std::string(600, 'x') + "\n");
    // A line over 499 characters is dropped and does not count as a change.
    EXPECT_FALSE(buffer.TakeChanges(text)) << "a dropped line is no change";
    buffer.Clear();
    EXPECT_TRUE(buffer.TakeChanges(text)) << "clearing is a change, even of an empty log";
    EXPECT_EQ(text, "");
}

TEST(LogBuffer, lines_from_several_threads_arrive_whole) {
    CLogBuffer buffer;
    std::vector<std::thread> writers;
    for (char name : std::string("abcd"))
        writers.emplace_back([&buffer, name] {
            for (int round = 0; round < 200; ++round) {
                buffer.AddLog(std::string(9, name) + "\n");
                // Each writer also clears the log from time to time, while the other writers are
                // still adding lines.
                if (round % 50 == 49) buffer.Clear();
            }
        });
    for (std::thread& writer : writers) writer.join();
    const std::string text = buffer.GetText();
    ASSERT_LE(text.size(), 1500u);
    // Each entry is two blanks, nine letters and a newline, 12 bytes. A total that is a multiple
    // of 12, with every entry made of one letter, shows that no write was split.
    ASSERT_EQ(text.size() % 12, 0u);
    for (size_t at = 0; at < text.size(); at += 12) {
        const std::string entry = text.substr(at, 12);
        EXPECT_EQ(entry, "  " + std::string(9, entry[2]) + "\n") << "entries never interleave";
    }
}
