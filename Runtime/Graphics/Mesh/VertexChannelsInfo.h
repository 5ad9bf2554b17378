#pragma once

#include <cstdint>
#include <cstring>

enum { kShaderChannelCount = 14 };

// Where one vertex channel lives: its stream, byte offset, format and dimension.
struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;   // low 3 bits: component count, 0 when the channel is unused

    bool IsValid() const { return (dimension & 7) != 0; }
};

// The layout of a mesh's vertices, one entry per channel; the key of vertex declarations.
struct VertexChannelsInfo
{
    ChannelInfo channels[kShaderChannelCount];

    bool operator==(const VertexChannelsInfo& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator!=(const VertexChannelsInfo& other) const { return !(*this == other); }
};
static_assert(sizeof(VertexChannelsInfo) == 56);

// Strict ordering: the seven 64-bit words compared as unsigned numbers from the last to the first.
inline bool CompareVertexChannelsLayout(const VertexChannelsInfo& a, const VertexChannelsInfo& b)
{
    uint64_t wordsA[7], wordsB[7];
    std::memcpy(wordsA, &a, sizeof(wordsA));
    std::memcpy(wordsB, &b, sizeof(wordsB));
    for (int32_t i = 6; i >= 0; --i)
    {
        if (wordsA[i] != wordsB[i])
            return wordsA[i] < wordsB[i];
    }
    return false;
}
