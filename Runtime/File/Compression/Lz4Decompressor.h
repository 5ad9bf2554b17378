/*
 * Decodes LZ4 blocks through Decompress alone; the stream methods do nothing, so a caller must
 * test what CreateStreamState answers.
 */
#pragma once

#include "Runtime/File/Compression/Decompressor.h"

// LZ4 blocks, whole only: a streamed LZ4 block cannot be read.
class Lz4Decompressor : public IDecompressor
{
public:
    // Reported for kind 3 as well, which shares this class.
    CompressionKind GetCompressionKind() const override { return kCompressionLz4; }
    bool Decompress(const void* source, uint64_t& sourceSize, void* destination, uint64_t& destinationSize) override;
    bool CreateStreamState(void*& state) override;
    void ReleaseStreamState(void* state) override;
    bool DecompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
        uint64_t& destinationSize, bool finish) override;
};
