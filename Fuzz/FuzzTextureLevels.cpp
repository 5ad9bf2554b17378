// The software decode a device falls back to for a block format it cannot sample. The input's
// first byte picks the format, the next three the level-0 width and height (1 to 256) and the
// mip count (up to 39, past the levels a chain can have); the rest is the stored levels, copied
// to a block of exactly their size so that a read past them shows.
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input { data, size };
    const int32_t format = kFuzzSoftwareDecodeFormats[input.Take<uint8_t>() % kFuzzSoftwareDecodeFormatCount];
    const int32_t width = int32_t(input.Take<uint8_t>()) + 1;
    const int32_t height = int32_t(input.Take<uint8_t>()) + 1;
    const int32_t mipCount = input.Take<uint8_t>() % 40;
    const std::vector<uint8_t> levels(input.data, input.data + input.size);
    dynamic_array<uint8_t> decoded(kMemTempAlloc);
    DecompressUnsupportedTextureLevels(TextureFormat(format), width, height, mipCount, levels.empty() ? nullptr : levels.data(), levels.size(), decoded);
    return 0;
}
