#pragma once
// The game's string literals, read from the metadata file in the data folder (layout in
// OrvaneMetadataFormat.h). Generated code fetches literal N as one interned string per index,
// which the runtime keeps alive.
#include <cstdint>
#include <string>

struct OrvaneString;

// Reads the metadata file under `dataFolder`, replacing the literals loaded before. A missing file
// (or no data folder) leaves no literals; a damaged one is logged and leaves none. Answers
// whether a file was loaded.
bool OrvaneLoadMetadata(const std::string& dataFolder);

// Literal `index`; the first use with nothing loaded yet loads from the runtime's data folder.
// Null, logged, for an index past the last literal or when the string cannot be made.
OrvaneString* OrvaneStringLiteral(uint32_t index);

// Moves on whenever the literals are replaced (a load, or the first use loading them), so that a
// caller keeping literal strings knows when to fetch them again.
uint32_t OrvaneMetadataGeneration();
