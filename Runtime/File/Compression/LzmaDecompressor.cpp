/*
 * Decodes LZMA through the LZMA SDK, either in one call or through a heap-held state that keeps
 * the decoder and its dictionary between calls. A stream runs in a fixed order: CreateStreamState,
 * LimitStreamSize if the size is known, DecompressStream until done, then ReleaseStreamState. The
 * first DecompressStream call reads the property bytes and allocates the decoder's buffers, after
 * which the limit can no longer change. The decoder's allocations go through s_DecoderAllocator to
 * LzmaAllocate and LzmaFree.
 */
#include "Runtime/File/Compression/LzmaDecompressor.h"

#include <cstring>

#include <lzma/LzmaDec.h>

#include "Runtime/Allocator/Memory.h"

namespace
{
struct LzmaStreamState
{
    CLzmaDec decoder;
    // True once the property bytes are read and the decoder's buffers exist; until then the next
    // input must start with the properties.
    bool initialized;
    uint64_t sizeLimit;  // bytes the whole stream decodes to, when known; bounds the dictionary
};

// The property bytes with the dictionary size (bytes 1-4, little-endian) lowered to the limit.
void BoundDictionarySize(const Byte* properties, uint64_t limit, Byte* bounded)
{
    memcpy(bounded, properties, LzmaDecompressor::kPropertySize);
    const uint32_t stored = uint32_t(properties[1]) | (uint32_t(properties[2]) << 8) | (uint32_t(properties[3]) << 16)
        | (uint32_t(properties[4]) << 24);
    if (stored <= limit)
        return;
    // The limit is below a 32-bit value here, so the cast loses nothing. A limit of 30000 (0x7530)
    // is written as the hex bytes 30 75 00 00, low byte first.
    const uint32_t size = uint32_t(limit);
    for (int index = 0; index < 4; ++index)
        bounded[1 + index] = Byte(size >> (8 * index));
}

void* AllocateForDecoder(void* allocator, size_t size)
{
    (void)allocator;
    return LzmaAllocate(size);
}

void FreeForDecoder(void* allocator, void* address)
{
    (void)allocator;
    LzmaFree(address);
}

ISzAlloc s_DecoderAllocator = { AllocateForDecoder, FreeForDecoder };

// The decoder's buffers are dropped, the state itself stays.
void ResetState(LzmaStreamState& state)
{
    if (state.initialized)
        LzmaDec_Free(&state.decoder, &s_DecoderAllocator);
    LzmaDec_Construct(&state.decoder);
    state.initialized = false;
    // Back to no limit, so LimitStreamSize has to be called again after a reset.
    state.sizeLimit = UINT64_MAX;
}
}

void* LzmaAllocate(size_t size)
{
    return AllocateWithLabel(size, 16, kMemFile, kAllocateOptionNone, "", __LINE__);
}

void LzmaFree(void* address)
{
    FreeWithLabel(address, kMemFile);
}

bool LzmaDecompressor::Decompress(const void* source, uint64_t& sourceSize, void* destination, uint64_t& destinationSize)
{
    // Without this check the subtraction below would wrap for inputs under 5 bytes.
    if (sourceSize < kPropertySize)
        return false;
    const Byte* bytes = static_cast<const Byte*>(source);
    SizeT produced = SizeT(destinationSize);
    SizeT consumed = SizeT(sourceSize - kPropertySize);
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    // The destination itself serves as the dictionary here, so there is none to bound.
    // LZMA_FINISH_ANY lets decoding stop once the destination is full, even if the stream goes on.
    SRes result = LzmaDecode(static_cast<Byte*>(destination), &produced, bytes + kPropertySize, &consumed,
        bytes, kPropertySize, LZMA_FINISH_ANY, &status, &s_DecoderAllocator);
    if (result != SZ_OK)
        return false;
    // Input that ran out before the destination filled is damaged or truncated data.
    if (status == LZMA_STATUS_NEEDS_MORE_INPUT && produced < destinationSize)
        return false;
    sourceSize = uint64_t(consumed) + kPropertySize;
    destinationSize = produced;
    return true;
}

bool LzmaDecompressor::CreateStreamState(void*& state)
{
    LzmaStreamState* streamState = static_cast<LzmaStreamState*>(state);
    if (streamState == nullptr)
    {
        streamState = NewObjectWithLabel<LzmaStreamState>(kMemFile);
        if (streamState == nullptr)
            return false;
        // LzmaDec_Allocate looks at the buffer pointers to see what it can reuse, so they must be
        // null before its first call.
        LzmaDec_Construct(&streamState->decoder);
        streamState->initialized = false;
        streamState->sizeLimit = UINT64_MAX;
        state = streamState;
        return true;
    }
    ResetState(*streamState);
    return true;
}

void LzmaDecompressor::ReleaseStreamState(void* state)
{
    LzmaStreamState* streamState = static_cast<LzmaStreamState*>(state);
    if (streamState == nullptr)
        return;
    ResetState(*streamState);
    DeleteObjectWithLabel(streamState, kMemFile);
}

void LzmaDecompressor::LimitStreamSize(void* state, uint64_t uncompressedSize)
{
    LzmaStreamState* streamState = static_cast<LzmaStreamState*>(state);
    // Once the stream has started the dictionary is allocated, so a later limit is ignored.
    if (streamState != nullptr && !streamState->initialized)
        streamState->sizeLimit = uncompressedSize;
}

uint64_t LzmaDecompressor::GetStreamDictionarySize(const void* state)
{
    const LzmaStreamState* streamState = static_cast<const LzmaStreamState*>(state);
    return streamState != nullptr && streamState->initialized ? streamState->decoder.dicBufSize : 0;
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
    uint64_t& destinationSize, bool finish)
{
    LzmaStreamState* streamState = static_cast<LzmaStreamState*>(state);
    if (streamState == nullptr)
        return false;
    const Byte* input = static_cast<const Byte*>(source);
    uint64_t consumed = 0;
    if (!streamState->initialized)
    {
        // The properties are not gathered over several calls: the first call must bring all 5
        // bytes, or it fails and the stream stays unstarted.
        if (sourceSize < kPropertySize)
            return false;
        Byte properties[kPropertySize];
        BoundDictionarySize(input, streamState->sizeLimit, properties);
        if (LzmaDec_Allocate(&streamState->decoder, properties, kPropertySize, &s_DecoderAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&streamState->decoder);
        streamState->initialized = true;
        consumed = kPropertySize;
    }
    Byte* output = static_cast<Byte*>(destination);
    uint64_t produced = 0;
    ELzmaFinishMode finishMode = finish ? LZMA_FINISH_END : LZMA_FINISH_ANY;
    // One decoder call may stop short, as when its dictionary wraps, so the loop goes on until the
    // destination is full, nothing moves, the end mark comes or the input runs out. Stopping early
    // still answers true, so a caller must look at the sizes.
    while (produced < destinationSize)
    {
        SizeT outLength = SizeT(destinationSize - produced);
        SizeT inLength = SizeT(sourceSize - consumed);
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        if (LzmaDec_DecodeToBuf(&streamState->decoder, output + produced, &outLength, input + consumed, &inLength,
                finishMode, &status) != SZ_OK)
            return false;
        consumed += inLength;
        produced += outLength;
        if (inLength == 0 && outLength == 0)
            break;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
    }
    sourceSize = consumed;
    destinationSize = produced;
    return true;
}
