#pragma once

#include <cstddef>

#include "Runtime/File/Compression/Decompressor.h"

// LZMA data as 5 property bytes followed by the coded stream, whole or piece by piece.
class LzmaDecompressor : public IDecompressor
{
public:
    enum : uint32_t { kPropertySize = 5 };

    CompressionKind GetCompressionKind() const override { return kCompressionLzma; }
    bool Decompress(const void* source, uint64_t& sourceSize, void* destination, uint64_t& destinationSize) override;
    bool CreateStreamState(void*& state) override;
    void ReleaseStreamState(void* state) override;
    bool DecompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
        uint64_t& destinationSize, bool finish) override;
    // The dictionary is never larger than the stream: a stream never refers further back.
    void LimitStreamSize(void* state, uint64_t uncompressedSize) override;

    // Bytes of dictionary a stream state holds; 0 before its stream starts.
    static uint64_t GetStreamDictionarySize(const void* state);
};

// The decoder's own allocations: label File, 16-byte aligned.
void* LzmaAllocate(size_t size);
void LzmaFree(void* address);
