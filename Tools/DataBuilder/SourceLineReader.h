#pragma once

#include <istream>
#include <string>

// Reads the data builder's line-based source files (lists, tables, scene text), passing over blank
// lines and comments. Counts every line it reads, those passed over included, so that errors can
// name the line of the file.
class SourceLineReader
{
public:
    // Which lines are comments.
    enum CommentRule
    {
        kCommentAtLineStart,   // an empty line or one whose first character is '#'
        kCommentAsFirstWord,   // a line without words or whose first word begins with '#'
    };

    SourceLineReader(std::istream& stream, CommentRule rule) : m_Stream(stream), m_Rule(rule) {}

    // The next line that is not a comment, without its line break; false at the end of the stream.
    bool Next(std::string& line);
    // The line number of the line Next gave last, counted from 1; 0 before the first.
    int LineNumber() const { return m_LineNumber; }

private:
    bool IsComment(const std::string& line) const;

    std::istream& m_Stream;
    CommentRule m_Rule;
    int m_LineNumber = 0;
};
