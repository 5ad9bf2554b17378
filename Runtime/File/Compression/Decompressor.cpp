#include "Runtime/File/Compression/Decompressor.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/Compression/Lz4Decompressor.h"
#include "Runtime/File/Compression/LzmaDecompressor.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// LZ4 spends at least one byte per 255 bytes of match length. LZMA's cheapest step, a 273-byte
// repeat of the last match, still costs over 0.3 bits, so it stays below 7100 bytes per byte.
// The slack covers what a decoder yields from the bytes it reads ahead.
const uint64_t kLz4MaxExpansion = 256;
const uint64_t kLzmaMaxExpansion = 8192;
const uint64_t kExpansionSlack = 65536;
}

IDecompressor* CreateDecompressor(uint32_t kind, MemLabelId label)
{
    switch (kind)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLzma:
            return NewObjectWithLabel<LzmaDecompressor>(label);
        case kCompressionLz4:
        case kCompressionLz4HC:
            return NewObjectWithLabel<Lz4Decompressor>(label);
        default:
            LogFormatted(kLogModeError, 0, __LINE__, "Decompressing this format (%d) is not supported on this platform.", int(kind));
            return nullptr;
    }
}

void DestroyDecompressor(IDecompressor* decompressor, MemLabelId label)
{
    DeleteObjectWithLabel(decompressor, label);
}

uint64_t GetMaxDecompressedSize(uint32_t kind, uint64_t compressedSize)
{
    switch (kind)
    {
        case kCompressionNone:
            return compressedSize;
        case kCompressionLzma:
            return compressedSize * kLzmaMaxExpansion + kExpansionSlack;
        case kCompressionLz4:
        case kCompressionLz4HC:
            return compressedSize * kLz4MaxExpansion + kExpansionSlack;
        default:
            return 0;
    }
}
