/*
 * Reads a table of named texts and hands the texts to the metadata writer in file order. All
 * entries are collected first, so a malformed line means that nothing is added.
 */
#include "Tools/DataBuilder/GameLiteralTable.h"

#include <fstream>

#include "Tools/DataBuilder/MetadataWriter.h"
#include "Tools/DataBuilder/SourceLineReader.h"

bool ReadGameLiteralTable(const std::string& path, std::vector<GameLiteralEntry>& entries)
{
    std::ifstream file(path);
    if (!file)
        return false;
    SourceLineReader lines(file, SourceLineReader::kCommentAtLineStart);
    std::string line;
    while (lines.Next(line))
    {
        // Only the first space separates: "greet Hello there" gives the name "greet" and the text
        // "Hello there".
        const size_t space = line.find(' ');
        if (space == 0)
            return false;
        // A name alone still makes an entry, keeping later indices in step.
        if (space == std::string::npos)
            entries.push_back({ line, std::string() });
        else
            entries.push_back({ line.substr(0, space), line.substr(space + 1) });
    }
    return true;
}

bool AddGameLiterals(const std::string& path, MetadataWriter& writer)
{
    std::vector<GameLiteralEntry> entries;
    if (!ReadGameLiteralTable(path, entries))
        return false;
    for (const GameLiteralEntry& entry : entries)
        writer.AddStringLiteral(entry.text);
    return true;
}
