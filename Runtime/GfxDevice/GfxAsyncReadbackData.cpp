/*
 * Checks whether a readback request names a resource, gives it somewhere to go and stays inside
 * the chosen mip level.
 */
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

#include <algorithm>

#include "Runtime/Graphics/Formats/GraphicsFormat.h"

namespace
{
uint64_t AtMip(uint64_t size, uint32_t mip)
{
    // A shift by 64 or more is undefined in C++, hence the guard; size 4 at mip 3 gives 0 and is
    // raised to 1.
    return std::max<uint64_t>(mip < 64 ? size >> mip : 0, 1);
}

bool IsCompressedGraphicsFormat(uint32_t format)
{
    // The range test comes first, so the lookup gets no number past the last format.
    return format < uint32_t(kGraphicsFormatCount) && IsCompressedFormat(int32_t(format));
}
}

bool GfxAsyncReadbackRequestDesc::IsValid(uint64_t resourceWidth, uint64_t resourceHeight, uint64_t resourceDepth, uint32_t mipCount) const
{
    if (resourceID == 0 || destination == nullptr)
        return false;
    if ((dimension == 0) != (graphicsFormat == 0) || IsCompressedGraphicsFormat(graphicsFormat))
        return false;
    if (mipIndex >= mipCount)
        return false;
    const uint64_t layers = dimension == 2 ? AtMip(resourceDepth, mipIndex) : resourceDepth;
    return AtMip(resourceWidth, mipIndex) >= uint64_t(x) + width && AtMip(resourceHeight, mipIndex) >= uint64_t(y) + height &&
        layers >= uint64_t(z) + depth;
}
