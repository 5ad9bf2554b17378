#pragma once

#include <cstdint>
#include <vector>

namespace TextRendering { class Font; }

// The system's DejaVu Sans, which the text benchmarks lay out with.
extern const char* const kBenchmarkFontPath;

// The whole file; empty when it cannot be read.
std::vector<char> ReadBenchmarkFontFile(const char* path);
// A dynamic font over the file's bytes at the given size, with its own glyph texture.
TextRendering::Font* NewBenchmarkDynamicFont(const std::vector<char>& file, int32_t size);
// Destroys the font and its glyph texture.
void DestroyBenchmarkFont(TextRendering::Font* font);
