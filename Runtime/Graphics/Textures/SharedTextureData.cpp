/*
 * Keeps the mip chains of a texture's images in one buffer and decodes single mips out of it.
 * DecodeTextureMip picks the route by format: crunched data is unpacked into a temporary and
 * decoded from there, block formats pass through a decompressed image, and plain formats are
 * blitted from a view made by GetImageReference. Both lookups use the same layout: image index
 * times imageSize, plus the mip's offset within the chain.
 */
#include "Runtime/Graphics/Textures/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Images/TextureDecompression.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Logging/LogSystem.h"

SharedTextureData::SharedTextureData(MemLabelId label, int32_t width_, int32_t height_, TextureFormat format_, uint64_t imageSize_, int32_t imageCount_,
    int32_t mipCount_, bool allocate, bool fill)
    : ThreadSharedObject<SharedTextureData>(label)
    , pixels(label)
    , width(width_)
    , height(height_)
    , format(format_)
    , imageSize(imageSize_)
    , imageCount(imageCount_)
    , mipCount(mipCount_)
{
    if (!allocate)
        return;
    // A negative image count is taken as zero. With four images of 16 bytes in a 4-byte format,
    // the buffer gets 4 * 16 + 4 = 68 bytes.
    pixels.resize_uninitialized(size_t(imageSize * uint64_t(std::max(imageCount, 0)) + uint64_t(GetPlainBytesPerPixel(format))));
    if (fill && !pixels.empty())
        std::memset(pixels.data(), 0xCD, pixels.size());
}

bool SharedTextureData::IsCompatible(const SharedTextureData& other) const
{
    return width == other.width && height == other.height && format == other.format && imageSize == other.imageSize && imageCount == other.imageCount
        && mipCount == other.mipCount;
}

bool SharedTextureData::GetImageReference(ImageReference& view, int32_t imageIndex, int32_t mip) const
{
    // A mip count of 0 is treated as one level, so mip 0 can still be requested.
    if (IsCompressedTextureFormat(format) || pixels.empty() || imageIndex < 0 || imageIndex >= imageCount || mip < 0 || mip >= std::max(mipCount, 1))
        return false;
    const uint64_t offset = uint64_t(imageIndex) * imageSize + CalculateMipMapOffset(width, height, format, mip);
    // Each side halves per level but stops at 1: mip 3 of 16 x 4 is 2 x 1, because 4 >> 3 is 0.
    const int32_t mipWidth = std::max(1, width >> mip);
    const int32_t mipHeight = std::max(1, height >> mip);
    const uint64_t mipBytes = uint64_t(GetRowBytesFromWidthAndFormat(mipWidth, format)) * uint64_t(mipHeight);
    // Refuses a mip that would end past the buffer, which happens when the size fields promise
    // more than the pixels hold.
    if (offset + mipBytes > pixels.size())
        return false;
    // The view points into the pixel array without a copy, so it is valid only while that array
    // exists and is not resized.
    view = ImageReference(mipWidth, mipHeight, GetRowBytesFromWidthAndFormat(mipWidth, format), format, const_cast<uint8_t*>(pixels.data()) + offset);
    return view.IsValidImage();
}

SharedTextureData* SharedTextureData::Clone(MemLabelId label) const
{
    SharedTextureData* copy = NewObjectWithLabel<SharedTextureData>(label, label);
    copy->pixels = pixels;
    copy->width = width;
    copy->height = height;
    copy->format = format;
    copy->imageSize = imageSize;
    copy->imageCount = imageCount;
    copy->mipCount = mipCount;
    return copy;
}

bool SharedTextureData::DecrunchTextureData(SharedTextureData& destination, const uint8_t* data, uint64_t size, TextureFormat format, int32_t width,
    int32_t height, int32_t mipCount, int32_t imageCount)
{
    // At least one image is assumed, which also keeps the division for imageSize away from zero.
    imageCount = std::max(imageCount, 1);
    // Decompression updates size and format in place, so the values stored below describe the
    // unpacked data. Null or empty input takes the same failure path as data the codec refuses,
    // and the destination is not touched until unpacking has succeeded.
    uint8_t* unpacked = data == nullptr || size == 0 ? nullptr
        : DecompressCrunchTexture(data, size, format, mipCount, width, height, imageCount, kMemTempAlloc);
    if (unpacked == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Decrunching failed.");
        return false;
    }
    destination.width = width;
    destination.height = height;
    destination.mipCount = mipCount;
    destination.imageCount = imageCount;
    // The unpacked buffer becomes the pixels as it is, without a copy.
    destination.pixels.assign_owned(unpacked, size_t(size), kMemTempAlloc);
    destination.format = format;
    // Images share the unpacked bytes evenly: 6144 bytes for 6 images make 1024 each.
    destination.imageSize = size / uint64_t(imageCount);
    return true;
}

bool SharedTextureData::DecrunchTextureData(SharedTextureData& destination, const SharedTextureData& source)
{
    return DecrunchTextureData(destination, source.pixels.data(), source.pixels.size(), source.format, source.width, source.height, source.mipCount,
        source.imageCount);
}

bool SharedTextureData::DecodeTextureMip(const SharedTextureData& source, ImageReference& destination, int32_t blitMode, bool matchSize, int32_t imageIndex)
{
    if (IsCrunchedTextureFormat(source.format))
    {
        SharedTextureData decrunched(kMemTempAlloc);
        // The temporary carries the unpacked format, so the nested call goes past this branch to
        // the plain or block path.
        return DecrunchTextureData(decrunched, source) && DecodeTextureMip(decrunched, destination, blitMode, matchSize, imageIndex);
    }
    if (imageIndex < 0 || imageIndex >= source.imageCount || source.pixels.empty())
        return false;
    const int32_t mip = matchSize
        ? FindBestFittingMip(source.width, source.height, std::max(source.mipCount, 1), destination.GetWidth(), destination.GetHeight())
        : 0;
    const int32_t width = std::max(1, source.width >> mip);
    const int32_t height = std::max(1, source.height >> mip);
    if (!IsCompressedTextureFormat(source.format))
    {
        ImageReference level;
        if (!source.GetImageReference(level, imageIndex, mip))
            return false;
        BlitImageSimple(destination, level, blitMode);
    }
    else
    {
        const uint64_t offset = uint64_t(imageIndex) * source.imageSize + CalculateMipMapOffset(source.width, source.height, source.format, mip);
        if (offset + CalculateImageSize(width, height, source.format) > source.pixels.size())
            return false;
        // Decoders work on whole 4 x 4 blocks.
        const TextureFormat target = GetDecompressionTargetFormat(source.format);
        // Sides round up to multiples of four: 6 becomes (6 + 3) / 4 * 4 = 8, while 8 stays 8. The
        // clip below cuts the result back to the real mip size, so the filler texels do not reach
        // the destination.
        Image decoded((width + 3) / 4 * 4, (height + 3) / 4 * 4, target);
        if (!DecompressNativeTextureFormat(source.format, target, decoded.GetWidth(), decoded.GetHeight(), source.pixels.data() + offset,
                decoded.GetWidth(), decoded.GetHeight(), decoded.GetImageData()))
            return false;
        BlitImageSimple(destination, decoded.ClipImage(0, 0, width, height), blitMode);
    }
    // Padding starts where the copied mip ends. If the destination is no larger than the mip, both
    // minimums equal its own size and nothing is left to fill.
    if (blitMode == kImageBlitCopy)
        PadImageEdges(destination, std::min(width, destination.GetWidth()), std::min(height, destination.GetHeight()));
    return true;
}
