/*
 * Checks that mip decoding picks the right bytes, pads the edges and fails without touching its
 * output. Block data comes from a computed byte pattern, and decoded pixels are compared with a
 * direct decompressor call or with each other, so no stored reference images are needed. Failures
 * are also checked by counting the logged errors.
 */
#include "Runtime/Graphics/Textures/SharedTextureData.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Images/TextureDecompression.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// ETC blocks whose bytes follow a pattern, so that decoded mips differ from one another.
SharedTextureData* MakeETC(int32_t width, int32_t height, int32_t mipCount)
{
    // With a single image, the size of the whole chain is also the imageSize. Filling is off
    // because the loop below writes every byte.
    const uint64_t size = CalculateMipChainSize(width, height, kTexFormatETCRGB, mipCount);
    SharedTextureData* data = NewObjectWithLabel<SharedTextureData>(kMemTempAlloc, kMemTempAlloc, width, height, kTexFormatETCRGB, size, 1, mipCount,
        true, false);
    for (size_t i = 0; i < data->pixels.size(); ++i)
        data->pixels[i] = uint8_t(i * 37 + 11);
    return data;
}
}

TEST(SharedTextureData, DecodingAMipOfBlockDataDecompressesOnlyThatMip)
{
    // Mip 3 of 64 x 64 is 8 x 8: two by two blocks, decoded on their own.
    SharedTextureData* data = MakeETC(64, 64, 7);
    Image decoded(8, 8, kTexFormatRGBA32);
    ASSERT_TRUE(SharedTextureData::DecodeTextureMip(*data, decoded, kImageBlitCopy, true, 0));
    Image expected(8, 8, kTexFormatRGBA32);
    // The reference decodes the same mip straight from its offset in the chain. Both sides are
    // multiples of four, so no clipping is involved.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETCRGB, kTexFormatRGBA32, 8, 8,
        data->pixels.data() + CalculateMipMapOffset(64, 64, kTexFormatETCRGB, 3), 8, 8, expected.GetImageData()));
    EXPECT_EQ(std::memcmp(decoded.GetImageData(), expected.GetImageData(), 8 * 8 * 4), 0);
    EXPECT_FALSE(SharedTextureData::DecodeTextureMip(*data, decoded, kImageBlitCopy, true, 1));   // no second image
    data->Release();
}

TEST(SharedTextureData, BlitModeZeroPadsDecodedBlocksToTheRightAndBottom)
{
    // A 6 x 6 block image into 8 x 8: columns 6-7 repeat column 5, rows 6-7 repeat row 5.
    SharedTextureData* data = MakeETC(6, 6, 1);
    Image decoded(8, 8, kTexFormatRGBA32);
    // Cleared first, so that pixels the padding misses would stay zero.
    std::memset(decoded.GetImageData(), 0, 8 * 8 * 4);
    ASSERT_TRUE(SharedTextureData::DecodeTextureMip(*data, decoded, kImageBlitCopy, false, 0));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 6; x < 8; ++x)
            EXPECT_EQ(std::memcmp(decoded.GetRowPtr(y) + x * 4, decoded.GetRowPtr(y) + 5 * 4, 4), 0) << x << "," << y;
    // Whole rows are compared, including the corner: pixel 7,7 must match 5,5.
    for (int32_t y = 6; y < 8; ++y)
        EXPECT_EQ(std::memcmp(decoded.GetRowPtr(y), decoded.GetRowPtr(5), 8 * 4), 0) << y;
    data->Release();
}

TEST(SharedTextureData, CrunchedDataTheCodecRefusesIsNotDecoded)
{
    SharedTextureData* data = NewObjectWithLabel<SharedTextureData>(kMemTempAlloc, kMemTempAlloc, 8, 8, kTexFormatDXT5Crunched, 16, 1, 1, true, false);
    Image decoded(8, 8, kTexFormatRGBA32);
    // A marker value, so the check after the failed call can show that the destination was left
    // alone.
    std::memset(decoded.GetImageData(), 0x5A, 8 * 8 * 4);
    LogRecorder log;
    EXPECT_FALSE(SharedTextureData::DecodeTextureMip(*data, decoded, kImageBlitCopy, false, 0));
    EXPECT_EQ(log.WithPrefix("Decrunching failed.").size(), 1u);
    EXPECT_EQ(decoded.GetImageData()[0], 0x5A);
    SharedTextureData unpacked(kMemTempAlloc);
    // The overload for raw bytes must fail the same way, log a second error and leave its output
    // record empty.
    EXPECT_FALSE(SharedTextureData::DecrunchTextureData(unpacked, data->pixels.data(), 16, kTexFormatDXT5Crunched, 8, 8, 1, 1));
    EXPECT_EQ(log.WithPrefix("Decrunching failed.").size(), 2u);
    EXPECT_TRUE(unpacked.pixels.empty());
    data->Release();
}
