#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// A set of shader keyword indices 0-255: index i is bit i % 64 of word i / 64. A plain 32-byte
// value; indices outside 0-255 (kInvalidShaderKeyword) are never set and never match.
struct ShaderKeywordSet
{
    uint64_t words[4] = {};

    void Enable(int32_t index)
    {
        if (IsValidIndex(index))
            words[index >> 6] |= Bit(index);
    }
    void Disable(int32_t index)
    {
        if (IsValidIndex(index))
            words[index >> 6] &= ~Bit(index);
    }
    void Set(int32_t index, bool enabled)
    {
        if (enabled)
            Enable(index);
        else
            Disable(index);
    }
    bool IsEnabled(int32_t index) const { return IsValidIndex(index) && (words[index >> 6] & Bit(index)) != 0; }

    void Reset() { words[0] = words[1] = words[2] = words[3] = 0; }
    bool IsEmpty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    void Add(const ShaderKeywordSet& other)
    {
        for (int i = 0; i < 4; ++i)
            words[i] |= other.words[i];
    }
    int32_t Count() const;

    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] && words[3] == other.words[3];
    }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }

    // Clears the set, then enables every keyword of the text (names separated by blanks; empty
    // pieces are skipped), creating keywords that are new.
    void FromString(const char* text);
    // The names of the set's keywords sorted by byte order, separated by single blanks.
    void ToString(core::string& text) const;

private:
    static bool IsValidIndex(int32_t index) { return static_cast<uint32_t>(index) < 256u; }
    static uint64_t Bit(int32_t index) { return uint64_t(1) << (index & 63); }
};
static_assert(sizeof(ShaderKeywordSet) == 32);
