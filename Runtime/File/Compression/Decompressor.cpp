#include "Runtime/File/Compression/Decompressor.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/Compression/Lz4Decompressor.h"
#include "Runtime/File/Compression/LzmaDecompressor.h"
#include "Runtime/Logging/LogSystem.h"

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
