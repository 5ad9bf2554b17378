#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Compresses one archive block in a CompressionKind: LZ4, LZ4 high compression, or LZMA as 5
// property bytes followed by the coded stream without an end mark. False for other kinds or
// when the codec fails.
bool CompressBlock(uint32_t kind, const uint8_t* source, size_t size, std::vector<uint8_t>& compressed);

// One packed block: its sizes and flags as the block table records them.
struct PackedBlock
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;  // CompressionKind, plus 0x40 when streamed
};

// Splits the stream into blocks of blockSize bytes, compresses each and appends the stored
// bytes to data. A block that does not shrink is stored as it is, its two sizes equal.
bool PackBlocks(const std::vector<uint8_t>& stream, uint32_t blockSize, uint32_t kind, bool streamed,
    std::vector<PackedBlock>& blocks, std::vector<uint8_t>& data);
