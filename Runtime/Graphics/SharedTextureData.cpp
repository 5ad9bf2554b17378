/*
 * Holds the CPU pixels of a texture as one block, with its images stored one after another at a
 * stride of imageSize and the mip levels inside each image. The constructor sizes the block,
 * GetImageReference finds one mip of one image in it, and Clone makes an independent copy under
 * another label.
 */
#include "Runtime/Graphics/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureSize.h"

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
    // One extra pixel is allocated past the last image: two images of 64 bytes at 4 bytes per
    // pixel take 132 bytes. A negative image count counts as 0.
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
    // A mipCount of 0 still lets mip 0 through. Compressed formats are refused because the row
    // arithmetic below works on single pixels.
    if (IsCompressedTextureFormat(format) || pixels.empty() || imageIndex < 0 || imageIndex >= imageCount || mip < 0 || mip >= std::max(mipCount, 1))
        return false;
    // Each side halves per level but stops at 1: an 8x4 texture at mip 3 gives 1x1.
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
