#include "Runtime/Graphics/Textures/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Images/TextureDecompression.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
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
    if (IsCompressedTextureFormat(format) || pixels.empty() || imageIndex < 0 || imageIndex >= imageCount || mip < 0 || mip >= std::max(mipCount, 1))
        return false;
    const uint64_t offset = uint64_t(imageIndex) * imageSize + CalculateMipMapOffset(width, height, format, mip);
    const int32_t mipWidth = std::max(1, width >> mip);
    const int32_t mipHeight = std::max(1, height >> mip);
    const uint64_t mipBytes = uint64_t(GetRowBytesFromWidthAndFormat(mipWidth, format)) * uint64_t(mipHeight);
    if (offset + mipBytes > pixels.size())
        return false;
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

bool SharedTextureData::DecompressCrunched(SharedTextureData& destination, const SharedTextureData& source)
{
    destination.width = source.width;
    destination.height = source.height;
    destination.mipCount = source.mipCount;
    destination.imageCount = source.imageCount;
    uint64_t size = source.pixels.size();
    TextureFormat format = source.format;
    uint8_t* unpacked = source.pixels.empty() ? nullptr
        : DecompressCrunchTexture(source.pixels.data(), size, format, source.mipCount, source.width, source.height, std::max(source.imageCount, 1),
              kMemTempAlloc);
    if (unpacked == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Decrunching failed.");
        return false;
    }
    destination.pixels.resize_uninitialized(size_t(size));
    std::memcpy(destination.pixels.data(), unpacked, size_t(size));
    FreeWithLabel(unpacked, kMemTempAlloc);
    destination.format = format;
    destination.imageSize = size / uint64_t(std::max(source.imageCount, 1));
    return true;
}

bool SharedTextureData::ExtractImage(const SharedTextureData& data, ImageReference& destination, int32_t blitMode, bool pickBestMip, int32_t imageIndex)
{
    if (IsCrunchedTextureFormat(data.format))
    {
        SharedTextureData unpacked(kMemTempAlloc);
        return DecompressCrunched(unpacked, data) && ExtractImage(unpacked, destination, blitMode, pickBestMip, imageIndex);
    }
    if (imageIndex < 0 || imageIndex >= data.imageCount || data.pixels.empty())
        return false;
    const int32_t mip = pickBestMip
        ? FindBestFittingMip(data.width, data.height, std::max(data.mipCount, 1), destination.GetWidth(), destination.GetHeight())
        : 0;
    const int32_t width = std::max(1, data.width >> mip);
    const int32_t height = std::max(1, data.height >> mip);
    if (!IsCompressedTextureFormat(data.format))
    {
        ImageReference level;
        if (!data.GetImageReference(level, imageIndex, mip))
            return false;
        BlitImageSimple(destination, level, blitMode);
        if (blitMode == kImageBlitCopy)
            PadImageEdges(destination, std::min(width, destination.GetWidth()), std::min(height, destination.GetHeight()));
        return true;
    }
    const uint64_t offset = uint64_t(imageIndex) * data.imageSize + CalculateMipMapOffset(data.width, data.height, data.format, mip);
    if (offset + CalculateImageSize(width, height, data.format) > data.pixels.size())
        return false;
    // Decoders work on whole 4 × 4 blocks.
    Image decoded((width + 3) / 4 * 4, (height + 3) / 4 * 4, kTexFormatRGBA32);
    if (!DecompressNativeTextureFormat(data.format, kTexFormatRGBA32, decoded.GetWidth(), decoded.GetHeight(), data.pixels.data() + offset,
            decoded.GetWidth(), decoded.GetHeight(), decoded.GetImageData()))
        return false;
    BlitImageSimple(destination, decoded.ClipImage(0, 0, width, height), blitMode);
    return true;
}
