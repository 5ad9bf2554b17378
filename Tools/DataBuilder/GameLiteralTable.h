#pragma once
#include <string>
#include <vector>

class MetadataWriter;

// The game's literal table (Content/GameLiterals.txt): one entry a line, its name, one space and
// its text; "#" lines and empty lines are skipped. Entries keep file order, which is their
// literal index.
struct GameLiteralEntry
{
    std::string name;
    std::string text;
};

// False when the file cannot be read or a line has no name.
bool ReadGameLiteralTable(const std::string& path, std::vector<GameLiteralEntry>& entries);

// Adds every text of the table to the writer, in order; false when the table cannot be read.
bool AddGameLiterals(const std::string& path, MetadataWriter& writer);
