#pragma once

#include <cstdint>

enum { kMaxShaderKeywords = 256 };

// A set of keyword indices 0-255 in four 64-bit words; a plain 32-byte value.
struct ShaderKeywordSet
{
    uint64_t words[4] = { 0, 0, 0, 0 };

    void Enable(int32_t index) { words[(index >> 6) & 3] |= 1ull << (index & 63); }
    void Disable(int32_t index) { words[(index >> 6) & 3] &= ~(1ull << (index & 63)); }
    bool IsEnabled(int32_t index) const { return (words[(index >> 6) & 3] >> (index & 63)) & 1; }
    void Reset() { words[0] = words[1] = words[2] = words[3] = 0; }
    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] && words[3] == other.words[3];
    }
};

// The process-wide keyword table: every keyword name gets one index, handed out in order of first
// use. Thread-safe.
namespace ShaderKeyword
{
// The name's index, added when new; 255 once the table is full.
int32_t Create(const char* name);
// "" for an index no keyword has.
const char* GetName(int32_t index);
}
