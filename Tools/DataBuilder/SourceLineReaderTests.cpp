#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Tools/DataBuilder/SourceLineReader.h"

namespace
{
struct ReadLine
{
    std::string text;
    int number;
};

std::vector<ReadLine> ReadAll(const std::string& text, SourceLineReader::CommentRule rule)
{
    std::istringstream stream(text);
    SourceLineReader reader(stream, rule);
    std::vector<ReadLine> lines;
    std::string line;
    while (reader.Next(line))
        lines.push_back({ line, reader.LineNumber() });
    return lines;
}

TEST(SourceLineReaderTests, PassesOverTheCommentsOfEachRuleAndNumbersTheLinesItGives)
{
    const std::string text = "first\n\n# note\n   \n  # indented note\n#\tx\n\tlast words";
    struct Case
    {
        SourceLineReader::CommentRule rule;
        std::vector<ReadLine> expected;
    };
    const Case cases[] = {
        { SourceLineReader::kCommentAtLineStart, { { "first", 1 }, { "   ", 4 }, { "  # indented note", 5 }, { "\tlast words", 7 } } },
        { SourceLineReader::kCommentAsFirstWord, { { "first", 1 }, { "\tlast words", 7 } } },
    };
    for (const Case& testCase : cases)
    {
        const std::vector<ReadLine> lines = ReadAll(text, testCase.rule);
        ASSERT_EQ(lines.size(), testCase.expected.size()) << "rule " << testCase.rule;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].text, testCase.expected[i].text) << "rule " << testCase.rule;
            EXPECT_EQ(lines[i].number, testCase.expected[i].number) << "rule " << testCase.rule;
        }
    }
}

TEST(SourceLineReaderTests, AnEmptyStreamOrOneOfCommentsGivesNoLine)
{
    EXPECT_TRUE(ReadAll("", SourceLineReader::kCommentAsFirstWord).empty());
    EXPECT_TRUE(ReadAll("# a\n\n#b\n", SourceLineReader::kCommentAtLineStart).empty());
}
}
