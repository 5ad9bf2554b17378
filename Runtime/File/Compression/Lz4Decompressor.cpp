/*
 * Decodes a whole LZ4 block in one library call and refuses streaming, so a caller needs the full
 * block and room for its full output.
 */
#include "Runtime/File/Compression/Lz4Decompressor.h"

#include <lz4.h>

namespace
{
// The largest size the LZ4 block decoder takes.
const uint64_t kLz4MaxSize = 2147483646;
}

bool Lz4Decompressor::Decompress(const void* source, uint64_t& sourceSize, void* destination, uint64_t& destinationSize)
{
    if (sourceSize > kLz4MaxSize || destinationSize > kLz4MaxSize)
        return false;
    int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
        int(sourceSize), int(destinationSize));
    // Zero counts as failure too, so a block that decodes to nothing is refused.
    if (produced <= 0)
        return false;
    // sourceSize stays as given, since the library succeeds only when the block ends exactly where
    // the input does.
    destinationSize = uint64_t(produced);
    return true;
}

bool Lz4Decompressor::CreateStreamState(void*& state)
{
    (void)state;
    return false;
}

void Lz4Decompressor::ReleaseStreamState(void* state)
{
    (void)state;
}

bool Lz4Decompressor::DecompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
    uint64_t& destinationSize, bool finish)
{
    (void)state; (void)source; (void)sourceSize; (void)destination; (void)destinationSize; (void)finish;
    return false;
}
