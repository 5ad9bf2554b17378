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

    static const char* GetTypeString() { return "ChannelInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

// Per channel: format in bits 0-7, component count in bits 8-10; 0 for an absent channel.
struct VertexFormatKey
{
    uint16_t channels[kShaderChannelCount];
};

// The layout of a mesh's vertices, one entry per channel; the key of vertex declarations.
struct VertexChannelsInfo
{
    ChannelInfo channels[kShaderChannelCount];

    bool operator==(const VertexChannelsInfo& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator!=(const VertexChannelsInfo& other) const { return !(*this == other); }

    VertexFormatKey GetFormatKey() const
    {
        VertexFormatKey key = {};
        for (int32_t i = 0; i < kShaderChannelCount; ++i)
        {
            if (channels[i].IsValid())
                key.channels[i] = static_cast<uint16_t>(channels[i].format | ((channels[i].dimension & 7) << 8));
        }
        return key;
    }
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

inline void CopyVertexChannelsLayout(VertexChannelsInfo& destination, const VertexChannelsInfo& source)
{
    std::memcpy(&destination, &source, sizeof(destination));
}
