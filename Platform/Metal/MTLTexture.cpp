/*
 * Keeps texture images as plain bytes and finds, copies and reinterprets them by pixel format.
 * Every size and offset is worked out in blocks rather than pixels, from the layout table, so
 * packed, compressed and plain formats share one path. A texture with its own storage fixes its
 * level offsets once, on construction; a view stores none and passes each lookup to its parent
 * with level and slice shifted. The public copies in both directions end in CopyRegion, which
 * checks the request before it moves a byte and reaches the storage through ImageBytes.
 */
#include "Platform/Metal/MTLTexture.h"

#include <algorithm>
#include <cstring>

#include "Platform/iOS/Foundation/Foundation.h"

// Any format whose block is not exactly one pixel gives 0. That includes GBGR422, where two pixels
// share 4 bytes, and unknown formats, whose block width is 0.
uint32_t MTLPixelFormatBytesPerPixel(uint32_t pixelFormat)
{
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(pixelFormat);
    return layout.blockWidth == 1 && layout.blockHeight == 1 ? layout.blockBytes : 0;
}

// The values are block width, block height, bytes per block and the fewest blocks each way. A
// format added to the enumeration needs a case here too, or it counts as unknown and its textures
// get no storage.
MTLPixelFormatLayout GetMTLPixelFormatLayout(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
        case MTLPixelFormatA8Unorm:
        case MTLPixelFormatR8Unorm:
        case MTLPixelFormatR8Unorm_sRGB:
        case MTLPixelFormatStencil8:
            return {1, 1, 1, 1};
        case MTLPixelFormatR16Unorm:
        case MTLPixelFormatR16Float:
        case MTLPixelFormatRG8Unorm:
        case MTLPixelFormatRG8Unorm_sRGB:
        case MTLPixelFormatB5G6R5Unorm:
        case MTLPixelFormatA1BGR5Unorm:
        case MTLPixelFormatABGR4Unorm:
            return {1, 1, 2, 1};
        case MTLPixelFormatR32Uint:
        case MTLPixelFormatR32Float:
        case MTLPixelFormatRG16Unorm:
        case MTLPixelFormatRG16Float:
        case MTLPixelFormatRGBA8Unorm:
        case MTLPixelFormatRGBA8Unorm_sRGB:
        case MTLPixelFormatBGRA8Unorm:
        case MTLPixelFormatBGRA8Unorm_sRGB:
        case MTLPixelFormatRGB10A2Unorm:
        case MTLPixelFormatRG11B10Float:
        case MTLPixelFormatRGB9E5Float:
        case MTLPixelFormatDepth32Float:
        case MTLPixelFormatBGR10_XR:
        case MTLPixelFormatBGR10_XR_sRGB:
            return {1, 1, 4, 1};
        case MTLPixelFormatRG32Uint:
        case MTLPixelFormatRG32Float:
        case MTLPixelFormatRGBA16Unorm:
        case MTLPixelFormatRGBA16Uint:
        case MTLPixelFormatRGBA16Float:
        case MTLPixelFormatDepth32Float_Stencil8:
        case MTLPixelFormatBGRA10_XR:
        case MTLPixelFormatBGRA10_XR_sRGB:
            return {1, 1, 8, 1};
        case MTLPixelFormatRGBA32Uint:
        case MTLPixelFormatRGBA32Float:
            return {1, 1, 16, 1};
        case MTLPixelFormatGBGR422:
            return {2, 1, 4, 1};
        case MTLPixelFormatPVRTC_RGB_2BPP:
        case MTLPixelFormatPVRTC_RGB_2BPP_sRGB:
        case MTLPixelFormatPVRTC_RGBA_2BPP:
        case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB:
            // A block of 8 x 4 pixels at 2 bits each is 64 bits, hence 8 bytes. The final 2 makes
            // even a 1 x 1 level take 2 x 2 blocks, 32 bytes.
            return {8, 4, 8, 2};
        case MTLPixelFormatPVRTC_RGB_4BPP:
        case MTLPixelFormatPVRTC_RGB_4BPP_sRGB:
        case MTLPixelFormatPVRTC_RGBA_4BPP:
        case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB:
            return {4, 4, 8, 2};
        case MTLPixelFormatEAC_R11Unorm:
        case MTLPixelFormatEAC_R11Snorm:
        case MTLPixelFormatETC2_RGB8:
        case MTLPixelFormatETC2_RGB8_sRGB:
        case MTLPixelFormatETC2_RGB8A1:
        case MTLPixelFormatETC2_RGB8A1_sRGB:
            return {4, 4, 8, 1};
        case MTLPixelFormatEAC_RG11Unorm:
        case MTLPixelFormatEAC_RG11Snorm:
        case MTLPixelFormatEAC_RGBA8:
        case MTLPixelFormatEAC_RGBA8_sRGB:
        case MTLPixelFormatASTC_4x4_sRGB:
        case MTLPixelFormatASTC_4x4_LDR:
            return {4, 4, 16, 1};
        case MTLPixelFormatASTC_5x5_sRGB:
        case MTLPixelFormatASTC_5x5_LDR:
            return {5, 5, 16, 1};
        case MTLPixelFormatASTC_6x6_sRGB:
        case MTLPixelFormatASTC_6x6_LDR:
            return {6, 6, 16, 1};
        case MTLPixelFormatASTC_8x8_sRGB:
        case MTLPixelFormatASTC_8x8_LDR:
            return {8, 8, 16, 1};
        case MTLPixelFormatASTC_10x10_sRGB:
        case MTLPixelFormatASTC_10x10_LDR:
            return {10, 10, 16, 1};
        case MTLPixelFormatASTC_12x12_sRGB:
        case MTLPixelFormatASTC_12x12_LDR:
            return {12, 12, 16, 1};
        default:
            // Zero blockBytes is the mark of an unknown format that the texture constructor and
            // NewTextureView test for.
            return {0, 0, 0, 0};
    }
}

MTLTextureDescriptor MTLTextureDescriptor::Texture2D(uint32_t pixelFormat, uint64_t width, uint64_t height)
{
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = pixelFormat;
    descriptor.width = width;
    descriptor.height = height;
    return descriptor;
}

namespace
{
// Rounds up, so a partly covered block counts whole: 5 pixels with an edge of 4 make 2 blocks. The
// minimum applies afterwards: 1 pixel with a minimum of 2 also makes 2. blockEdge must not be 0.
uint64_t Blocks(uint64_t pixels, uint32_t blockEdge, uint32_t minimumBlocks)
{
    return std::max<uint64_t>((pixels + blockEdge - 1) / blockEdge, minimumBlocks);
}
}

MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor, std::shared_ptr<std::atomic<int64_t>> census)
    : MTLObject(std::move(census))
    , m_Descriptor(descriptor)
    , m_Layout(GetMTLPixelFormatLayout(descriptor.pixelFormat))
{
    // With no level offsets recorded, ImageBytes answers null for every image of such a texture.
    if (m_Layout.blockBytes == 0)
        return;
    const uint64_t levels = std::max<uint64_t>(descriptor.mipmapLevelCount, 1);
    for (uint64_t level = 0; level < levels; ++level)
    {
        // The running total is the level's offset before its own size is added. For a 4 x 4 RGBA8
        // texture of three levels the sizes are 64, 16 and 4, so the offsets are 0, 64 and 80 and
        // a slice takes 84 bytes.
        m_LevelOffsets.push_back(m_SliceBytes);
        m_SliceBytes += ImageSize(level) * LevelDepth(level) * descriptor.sampleCount;
    }
    // Comes after the loop because it needs the finished slice size. resize zero-fills the new
    // bytes.
    m_Bytes.resize(m_SliceBytes * SliceCount());
}

// Holding the parent by shared_ptr keeps the bytes alive for as long as the view exists.
// m_LevelOffsets and m_Bytes stay empty, so a view must reach its images through the parent.
MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor, std::shared_ptr<std::atomic<int64_t>> census, std::shared_ptr<MTLTexture> parent,
    uint64_t parentLevel, uint64_t parentSlice)
    : MTLObject(std::move(census))
    , m_Descriptor(descriptor)
    , m_Layout(GetMTLPixelFormatLayout(descriptor.pixelFormat))
    , m_Parent(std::move(parent))
    , m_ParentLevel(parentLevel)
    , m_ParentSlice(parentSlice)
{
}

// The array length of a cube array counts cubes, not faces: a length of 2 gives 12 slices. A
// length of 0 counts as 1.
uint64_t MTLTexture::SliceCount() const
{
    const uint64_t faces = TextureType() == MTLTextureTypeCube || TextureType() == MTLTextureTypeCubeArray ? 6 : 1;
    return faces * std::max<uint64_t>(ArrayLength(), 1);
}

// Each level halves the one before, rounding down but never below 1: a width of 5 goes 5, 2, 1, 1.
// The level must be below 64, the width of the shifted value; CopyRegion and ImageBytes check it
// against the level count first.
uint64_t MTLTexture::LevelWidth(uint64_t level) const { return std::max<uint64_t>(1, Width() >> level); }
uint64_t MTLTexture::LevelHeight(uint64_t level) const { return std::max<uint64_t>(1, Height() >> level); }
// Depth shrinks with the level only for 3D textures; other types have one depth slice whatever the
// descriptor says.
uint64_t MTLTexture::LevelDepth(uint64_t level) const { return TextureType() == MTLTextureType3D ? std::max<uint64_t>(1, Depth() >> level) : 1; }

uint64_t MTLTexture::RowBytes(uint64_t level) const
{
    return Blocks(LevelWidth(level), m_Layout.blockWidth, m_Layout.minimumBlocks) * m_Layout.blockBytes;
}

uint64_t MTLTexture::ImageSize(uint64_t level) const
{
    return RowBytes(level) * Blocks(LevelHeight(level), m_Layout.blockHeight, m_Layout.minimumBlocks);
}

// Shares the const version's lookup; casting const away is valid because this overload is called
// on a non-const texture.
uint8_t* MTLTexture::ImageBytes(uint64_t level, uint64_t slice, uint64_t depthSlice)
{
    return const_cast<uint8_t*>(static_cast<const MTLTexture*>(this)->ImageBytes(level, slice, depthSlice));
}

const uint8_t* MTLTexture::ImageBytes(uint64_t level, uint64_t slice, uint64_t depthSlice) const
{
    // A view is checked against its own ranges before the parent is asked, so it cannot reach
    // parent levels or slices outside those it was made for.
    if (level >= MipmapLevelCount() || slice >= SliceCount() || depthSlice >= LevelDepth(level))
        return nullptr;
    // For a view of a view each step adds its own shift: level 0 of a view starting at level 1 of
    // a view starting at level 2 is level 3 of the texture that owns the bytes.
    if (m_Parent != nullptr)
        return m_Parent->ImageBytes(m_ParentLevel + level, m_ParentSlice + slice, depthSlice);
    if (level >= m_LevelOffsets.size())
        return nullptr;
    // Order in memory is slice, then level, then depth slice. With the 84-byte slices of a
    // three-level 4 x 4 RGBA8 texture, slice 1, level 2 starts at 84 + 80 = 164. ImageSize covers
    // one sample, hence the factor SampleCount.
    return m_Bytes.data() + slice * m_SliceBytes + m_LevelOffsets[level] + depthSlice * ImageSize(level) * SampleCount();
}

// Copies in when inside is set and out to outside otherwise; callers pass exactly one of them.
// Although const, it writes the stored bytes when copying in. All checks come before the loop, so
// false means nothing was copied.
bool MTLTexture::CopyRegion(const MTLRegion& region, uint64_t level, uint64_t slice, uint8_t* outside, const uint8_t* inside, uint64_t bytesPerRow,
    uint64_t bytesPerImage) const
{
    if (SampleCount() != 1 || level >= MipmapLevelCount() || slice >= SliceCount() || region.width == 0 || region.height == 0 || region.depth == 0)
        return false;
    const uint64_t levelWidth = LevelWidth(level);
    const uint64_t levelHeight = LevelHeight(level);
    if (region.x + region.width > levelWidth || region.y + region.height > levelHeight || region.z + region.depth > LevelDepth(level))
        return false;
    const uint32_t blockWidth = m_Layout.blockWidth;
    const uint32_t blockHeight = m_Layout.blockHeight;
    // A region must start on a block edge and either end on one or reach the level's edge. With
    // 4-pixel blocks and a level 10 wide, x 8 with width 2 passes because it ends at 10, while x 4
    // with width 2 is refused.
    const auto onBlockEdges = [](uint64_t start, uint64_t size, uint64_t edge, uint32_t block) {
        return start % block == 0 && (size % block == 0 || start + size == edge);
    };
    if (!onBlockEdges(region.x, region.width, levelWidth, blockWidth) || !onBlockEdges(region.y, region.height, levelHeight, blockHeight))
        return false;
    // The stored size matters for small PVRTC levels: a 2 x 2 level at 4 bits per pixel has
    // 16-byte rows and a 32-byte image, so 2 columns and 2 rows, where rounding the pixels up
    // would give only 1 of each.
    const bool wholeLevel = region.width == levelWidth && region.height == levelHeight;
    // Whole levels of a format with a block minimum copy every stored block.
    const uint64_t blockColumns = wholeLevel ? RowBytes(level) / m_Layout.blockBytes : (region.width + blockWidth - 1) / blockWidth;
    const uint64_t blockRows = wholeLevel ? ImageSize(level) / RowBytes(level) : (region.height + blockHeight - 1) / blockHeight;
    const uint64_t rowBytes = blockColumns * m_Layout.blockBytes;
    // Despite the name, both strides describe the caller's memory in either direction: the source
    // when copying in, the destination when copying out.
    const uint64_t sourceRowStride = bytesPerRow != 0 ? bytesPerRow : rowBytes;
    const uint64_t sourceImageStride = bytesPerImage != 0 ? bytesPerImage : sourceRowStride * blockRows;
    // A shorter stride would make the caller's rows overlap. A longer one is fine, and the padding
    // between rows is neither read nor written.
    if (sourceRowStride < rowBytes)
        return false;
    for (uint64_t z = 0; z < region.depth; ++z)
    {
        uint8_t* image = const_cast<uint8_t*>(ImageBytes(level, slice, region.z + z));
        for (uint64_t row = 0; row < blockRows; ++row)
        {
            // Turns the pixel origin into whole blocks; the edge check above makes both divisions
            // exact.
            uint8_t* stored = image + (region.y / blockHeight + row) * RowBytes(level) + (region.x / blockWidth) * m_Layout.blockBytes;
            uint8_t* external = outside + z * sourceImageStride + row * sourceRowStride;
            if (inside != nullptr)
                memcpy(stored, inside + z * sourceImageStride + row * sourceRowStride, rowBytes);
            else
                memcpy(external, stored, rowBytes);
        }
    }
    return true;
}

bool MTLTexture::ReplaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage)
{
    // CopyRegion takes a null inside as a request to copy out, so a null pointer has to be stopped
    // here.
    if (bytes == nullptr)
        return false;
    return CopyRegion(region, level, slice, nullptr, static_cast<const uint8_t*>(bytes), bytesPerRow, bytesPerImage);
}

bool MTLTexture::GetBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MTLRegion& region, uint64_t level, uint64_t slice) const
{
    if (bytes == nullptr)
        return false;
    return CopyRegion(region, level, slice, static_cast<uint8_t*>(bytes), nullptr, bytesPerRow, bytesPerImage);
}

// Drops the result of the full version, so a caller who must know whether the copy happened needs
// that one.
void MTLTexture::ReplaceRegion(uint64_t x, uint64_t y, uint64_t width, uint64_t height, const void* bytes, uint64_t bytesPerRow)
{
    ReplaceRegion(MTLRegion::Make2D(x, y, width, height), 0, 0, bytes, bytesPerRow, 0);
}

void MTLTexture::GetBytes(void* bytes, uint64_t bytesPerRow, uint64_t x, uint64_t y, uint64_t width, uint64_t height) const
{
    GetBytes(bytes, bytesPerRow, 0, MTLRegion::Make2D(x, y, width, height), 0, 0);
}

std::shared_ptr<MTLTexture> MTLTexture::NewTextureView(uint32_t pixelFormat)
{
    const uint32_t type = TextureType();
    const uint64_t slices = SliceCount();
    return NewTextureView(pixelFormat, type, 0, MipmapLevelCount(), 0, slices);
}

std::shared_ptr<MTLTexture> MTLTexture::NewTextureView(uint32_t pixelFormat, uint32_t textureType, uint64_t firstLevel, uint64_t levelCount,
    uint64_t firstSlice, uint64_t sliceCount)
{
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(pixelFormat);
    // Only the block shape and size have to agree, not the meaning of the bits: RGBA8Unorm can be
    // viewed as R32Float, both 4 bytes a pixel, but not as RGBA16Float with 8. The zero test comes
    // first because two unknown formats would otherwise match.
    if (layout.blockBytes == 0 || layout.blockBytes != m_Layout.blockBytes || layout.blockWidth != m_Layout.blockWidth ||
        layout.blockHeight != m_Layout.blockHeight)
    {
        NSLog("MTLTexture: a view of format %u cannot read a texture of format %u", pixelFormat, PixelFormat());
        return nullptr;
    }
    const bool multisample = textureType == MTLTextureType2DMultisample;
    const bool cube = textureType == MTLTextureTypeCube || textureType == MTLTextureTypeCubeArray;
    // Multisample and 3D views need a parent of the same type. Other types may be exchanged if the
    // slice count suits: 6 slices of a 2D array can become a cube and 12 a cube array, while a 2D
    // view takes exactly 1.
    const bool typeFits = (multisample == (TextureType() == MTLTextureType2DMultisample)) && (textureType == MTLTextureType3D) == (TextureType() == MTLTextureType3D) &&
        (!cube || sliceCount % 6 == 0) && (textureType != MTLTextureTypeCube || sliceCount == 6) &&
        ((textureType != MTLTextureType2D && !multisample && textureType != MTLTextureType3D) || sliceCount == 1);
    if (levelCount == 0 || sliceCount == 0 || firstLevel + levelCount > MipmapLevelCount() || firstSlice + sliceCount > SliceCount() || !typeFits)
    {
        NSLog("MTLTexture: a view of type %u, levels %llu+%llu, slices %llu+%llu does not fit a texture of type %u, %llu levels, %llu slices",
            textureType, static_cast<unsigned long long>(firstLevel), static_cast<unsigned long long>(levelCount),
            static_cast<unsigned long long>(firstSlice), static_cast<unsigned long long>(sliceCount), TextureType(),
            static_cast<unsigned long long>(MipmapLevelCount()), static_cast<unsigned long long>(SliceCount()));
        return nullptr;
    }
    // Sample count, usage and storage mode carry over. The size is that of the first level viewed,
    // so the view's own halving gives the same sizes as the parent's levels.
    MTLTextureDescriptor descriptor = m_Descriptor;
    descriptor.pixelFormat = pixelFormat;
    descriptor.textureType = textureType;
    descriptor.width = LevelWidth(firstLevel);
    descriptor.height = LevelHeight(firstLevel);
    descriptor.depth = LevelDepth(firstLevel);
    descriptor.mipmapLevelCount = levelCount;
    // Undoes the face factor in SliceCount: 12 slices as a cube array give a length of 2, which
    // counts as 12 slices again.
    descriptor.arrayLength = textureType == MTLTextureType2DArray ? sliceCount : textureType == MTLTextureTypeCubeArray ? sliceCount / 6 : 1;
    // shared_from_this needs this texture to be owned by a shared_ptr already, so views cannot be
    // made from one on the stack.
    return std::make_shared<MTLTexture>(descriptor, Census(), shared_from_this(), firstLevel, firstSlice);
}
