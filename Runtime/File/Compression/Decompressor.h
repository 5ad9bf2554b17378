#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// How an archive block or archive metadata is stored.
enum CompressionKind : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,  // high-compression encoding; read by the LZ4 decoder
    kCompressionKindCount = 5,  // kinds that have a decompressor slot (4 has none here)
};

// One codec behind a small interface: a one-call decode of whole buffers and a piecewise decode
// through a stream state. Decompressors hold no state, so one object may serve several threads;
// a stream state belongs to one user at a time. Failures answer false and log nothing.
class IDecompressor
{
public:
    virtual ~IDecompressor() = default;

    virtual CompressionKind GetCompressionKind() const = 0;
    // On entry the sizes are the bytes available; on success they become the bytes consumed and
    // produced.
    virtual bool Decompress(const void* source, uint64_t& sourceSize, void* destination, uint64_t& destinationSize) = 0;
    // Makes a fresh state, or resets the one given.
    virtual bool CreateStreamState(void*& state) = 0;
    virtual void ReleaseStreamState(void* state) = 0;
    // Decodes until the destination is full, the source is used up or the stream ends; the
    // sizes become the bytes consumed and produced. finish asks for the stream's end.
    virtual bool DecompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
        uint64_t& destinationSize, bool finish) = 0;
    // Tells a fresh stream state how many bytes the whole stream decodes to, so that what the state
    // sets aside for it (a dictionary) is bounded by that rather than by the stream's own header.
    virtual void LimitStreamSize(void* state, uint64_t uncompressedSize)
    {
        (void)state;
        (void)uncompressedSize;
    }
};

// The most bytes that compressedSize bytes of the kind can decode to, with room to spare; a size
// above it cannot be genuine. Plain data decodes to itself.
uint64_t GetMaxDecompressedSize(uint32_t kind, uint64_t compressedSize);

// A new decompressor under the label, destroyed with DestroyDecompressor under the same label.
// Kind 0 answers null silently; an unsupported kind logs an error and answers null.
IDecompressor* CreateDecompressor(uint32_t kind, MemLabelId label);
void DestroyDecompressor(IDecompressor* decompressor, MemLabelId label);
