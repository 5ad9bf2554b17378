#include "Tools/DataBuilder/SourceLineReader.h"

#include <sstream>

bool SourceLineReader::Next(std::string& line)
{
    while (std::getline(m_Stream, line))
    {
        ++m_LineNumber;
        if (!IsComment(line))
            return true;
    }
    return false;
}

bool SourceLineReader::IsComment(const std::string& line) const
{
    if (m_Rule == kCommentAtLineStart)
        return line.empty() || line[0] == '#';
    std::istringstream words(line);
    std::string first;
    return !(words >> first) || first[0] == '#';
}
