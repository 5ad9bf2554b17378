/*
 * Runs one table of requests through IsValid, each row pairing a request with the size of the
 * resource and the expected answer. The rows sit on both sides of a limit, so a bound that is off
 * by one fails a named case. A request without a destination is tried on its own after the table.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"

TEST(GfxAsyncReadbackRequestDescTest, ARequestIsValidOnlyInsideItsResource)
{
    uint8_t destination[4];
    const uint32_t rgba = uint32_t(GetGraphicsFormatForTextureFormat(kTexFormatRGBA32, false));
    const uint32_t dxt1 = uint32_t(GetGraphicsFormatForTextureFormat(kTexFormatDXT1, false));
    struct Case
    {
        const char* name;
        uint32_t id, format, dimension, x, y, z, width, height, depth, mip;
        uint64_t resourceWidth, resourceHeight, resourceDepth;
        uint32_t mipCount;
        bool valid;
    };
    // The wrapping row starts at 0xFFFFFFF8 with 32 bytes: in 32 bits the end would come out as 24
    // and pass for a 24-byte buffer, in 64 bits it is far past it. Mip 2 of 256 is 64 texels wide,
    // so x 60 leaves room for 4 and not for 5.
    const Case cases[] = {
        {"buffer range at the end", 1, 0, 0, 8, 0, 0, 16, 1, 1, 0, 24, 1, 1, 1, true},
        {"buffer range one past", 1, 0, 0, 9, 0, 0, 16, 1, 1, 0, 24, 1, 1, 1, false},
        {"buffer range wrapping round", 1, 0, 0, 0xFFFFFFF8u, 0, 0, 32, 1, 1, 0, 24, 1, 1, 1, false},
        {"no resource id", 0, 0, 0, 0, 0, 0, 4, 1, 1, 0, 24, 1, 1, 1, false},
        {"buffer with a format", 1, rgba, 0, 0, 0, 0, 4, 1, 1, 0, 24, 1, 1, 1, false},
        {"texture without a format", 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 4, 4, 1, 1, false},
        {"compressed texture", 1, dxt1, 1, 0, 0, 0, 4, 4, 1, 0, 4, 4, 1, 1, false},
        {"mip 2 of 256 at x 60, width 4", 1, rgba, 1, 60, 0, 0, 4, 1, 1, 2, 256, 256, 1, 9, true},
        {"mip 2 of 256 at x 60, width 5", 1, rgba, 1, 60, 0, 0, 5, 1, 1, 2, 256, 256, 1, 9, false},
        {"mip past the count", 1, rgba, 1, 0, 0, 0, 1, 1, 1, 9, 256, 256, 1, 9, false},
        {"3D depth at the mip", 1, rgba, 2, 0, 0, 1, 1, 1, 1, 1, 8, 8, 4, 4, true},
        {"3D depth past the mip", 1, rgba, 2, 0, 0, 2, 1, 1, 1, 1, 8, 8, 4, 4, false},
        {"array slices not halved", 1, rgba, 4, 0, 0, 3, 1, 1, 1, 1, 8, 8, 4, 4, true},
    };
    for (const Case& c : cases)
    {
        GfxAsyncReadbackRequestDesc request;
        request.resourceID = c.id;
        request.destination = destination;
        request.graphicsFormat = c.format;
        request.dimension = c.dimension;
        request.x = c.x, request.y = c.y, request.z = c.z;
        request.width = c.width, request.height = c.height, request.depth = c.depth;
        request.mipIndex = c.mip;
        EXPECT_EQ(request.IsValid(c.resourceWidth, c.resourceHeight, c.resourceDepth, c.mipCount), c.valid) << c.name;
    }
    // All else about this request fits a 4-byte buffer, so the null destination is what gets it
    // refused.
    GfxAsyncReadbackRequestDesc noDestination;
    noDestination.resourceID = 1;
    noDestination.width = 1;
    EXPECT_FALSE(noDestination.IsValid(4, 1, 1, 1));
}
