#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MTLObject.h"

// Pixel formats the stand-in knows (values of the platform's enumeration).
enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR8Unorm_sRGB = 11,
    MTLPixelFormatR16Unorm = 20,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatRG8Unorm = 30,
    MTLPixelFormatRG8Unorm_sRGB = 31,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatA1BGR5Unorm = 41,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatR32Uint = 53,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Unorm = 60,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRG11B10Float = 92,
    MTLPixelFormatRGB9E5Float = 93,
    MTLPixelFormatRG32Uint = 103,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Unorm = 110,
    MTLPixelFormatRGBA16Uint = 113,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Uint = 123,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatPVRTC_RGB_2BPP = 160,
    MTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    MTLPixelFormatPVRTC_RGB_4BPP = 162,
    MTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    MTLPixelFormatPVRTC_RGBA_2BPP = 164,
    MTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    MTLPixelFormatPVRTC_RGBA_4BPP = 166,
    MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    MTLPixelFormatEAC_R11Unorm = 170,
    MTLPixelFormatEAC_R11Snorm = 172,
    MTLPixelFormatEAC_RG11Unorm = 174,
    MTLPixelFormatEAC_RG11Snorm = 176,
    MTLPixelFormatEAC_RGBA8 = 178,
    MTLPixelFormatEAC_RGBA8_sRGB = 179,
    MTLPixelFormatETC2_RGB8 = 180,
    MTLPixelFormatETC2_RGB8_sRGB = 181,
    MTLPixelFormatETC2_RGB8A1 = 182,
    MTLPixelFormatETC2_RGB8A1_sRGB = 183,
    MTLPixelFormatASTC_4x4_sRGB = 186,
    MTLPixelFormatASTC_5x5_sRGB = 188,
    MTLPixelFormatASTC_6x6_sRGB = 190,
    MTLPixelFormatASTC_8x8_sRGB = 194,
    MTLPixelFormatASTC_10x10_sRGB = 198,
    MTLPixelFormatASTC_12x12_sRGB = 200,
    MTLPixelFormatASTC_4x4_LDR = 204,
    MTLPixelFormatASTC_5x5_LDR = 206,
    MTLPixelFormatASTC_6x6_LDR = 208,
    MTLPixelFormatASTC_8x8_LDR = 212,
    MTLPixelFormatASTC_10x10_LDR = 216,
    MTLPixelFormatASTC_12x12_LDR = 218,
    MTLPixelFormatGBGR422 = 240,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
    MTLPixelFormatDepth32Float_Stencil8 = 260,
    MTLPixelFormatBGRA10_XR = 552,
    MTLPixelFormatBGRA10_XR_sRGB = 553,
    MTLPixelFormatBGR10_XR = 554,
    MTLPixelFormatBGR10_XR_sRGB = 555,
};
// Bytes of one pixel; 0 for block-compressed formats and for formats the stand-in does not know.
uint32_t MTLPixelFormatBytesPerPixel(uint32_t pixelFormat);
// How a format lays out its pixels: blocks of blockWidth x blockHeight pixels of blockBytes
// bytes (1 x 1 for uncompressed formats), at least minimumBlocks blocks each way per image.
// All zero for a format the stand-in does not know.
struct MTLPixelFormatLayout
{
    uint32_t blockWidth;
    uint32_t blockHeight;
    uint32_t blockBytes;
    uint32_t minimumBlocks;
};
MTLPixelFormatLayout GetMTLPixelFormatLayout(uint32_t pixelFormat);

enum MTLTextureType : uint32_t
{
    MTLTextureType2D = 2,
    MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureTypeCubeArray = 6,
    MTLTextureType3D = 7,
};

enum MTLTextureUsage : uint64_t
{
    MTLTextureUsageShaderRead = 1,
    MTLTextureUsageShaderWrite = 2,
    MTLTextureUsageRenderTarget = 4,
    MTLTextureUsagePixelFormatView = 16,
};

enum MTLStorageMode : uint32_t
{
    MTLStorageModeShared = 0,
    MTLStorageModeManaged = 1,
    MTLStorageModePrivate = 2,
    MTLStorageModeMemoryless = 3,
};

// What a texture is made from; a plain record, copied freely.
struct MTLTextureDescriptor
{
    uint32_t textureType = MTLTextureType2D;
    uint32_t pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint64_t width = 1;
    uint64_t height = 1;
    uint64_t depth = 1;
    uint64_t mipmapLevelCount = 1;
    uint64_t sampleCount = 1;
    uint64_t arrayLength = 1;
    uint64_t usage = MTLTextureUsageShaderRead;
    uint32_t storageMode = 0;

    // A 2D descriptor of one level.
    static MTLTextureDescriptor Texture2D(uint32_t pixelFormat, uint64_t width, uint64_t height);
};

// A region of one level of one slice: origin and size in pixels, z the depth slice of a 3D level.
struct MTLRegion
{
    uint64_t x = 0, y = 0, z = 0;
    uint64_t width = 0, height = 0, depth = 1;

    static MTLRegion Make2D(uint64_t x, uint64_t y, uint64_t width, uint64_t height) { return {x, y, 0, width, height, 1}; }
};

// A texture in memory: its descriptor and real bytes for every sample of every level of every
// slice (array element or cube face), zeroed when made. Regions copy in and out row by row (block
// row by block row for compressed formats, whose regions must lie on block edges or reach the
// level's edge).
// Native code passes textures by address; the texture finds its own reference again.
class MTLTexture : public MTLObject, public std::enable_shared_from_this<MTLTexture>
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor, std::shared_ptr<std::atomic<int64_t>> census = nullptr);
    // A view: no bytes of its own, level n and slice m are the parent's parentLevel + n and
    // parentSlice + m (NewTextureView checks that they fit).
    MTLTexture(const MTLTextureDescriptor& descriptor, std::shared_ptr<std::atomic<int64_t>> census, std::shared_ptr<MTLTexture> parent,
        uint64_t parentLevel, uint64_t parentSlice);

    const MTLTextureDescriptor& Descriptor() const { return m_Descriptor; }
    uint32_t TextureType() const { return m_Descriptor.textureType; }
    uint32_t PixelFormat() const { return m_Descriptor.pixelFormat; }
    uint64_t Width() const { return m_Descriptor.width; }
    uint64_t Height() const { return m_Descriptor.height; }
    uint64_t Depth() const { return m_Descriptor.depth; }
    uint64_t MipmapLevelCount() const { return m_Descriptor.mipmapLevelCount; }
    uint64_t ArrayLength() const { return m_Descriptor.arrayLength; }
    uint64_t SampleCount() const { return m_Descriptor.sampleCount; }
    uint64_t Usage() const { return m_Descriptor.usage; }
    uint32_t StorageMode() const { return m_Descriptor.storageMode; }
    // A drawable's texture from a layer that only renders (isFramebufferOnly): its bytes are not
    // for the CPU or for blits.
    bool IsFramebufferOnly() const { return m_FramebufferOnly; }
    void SetFramebufferOnly(bool framebufferOnly) { m_FramebufferOnly = framebufferOnly; }
    // A drawable's texture that the host will not show (a headless run's frames before the ones
    // it writes out): software draws into it are only recorded, as a GPU's work nobody sees.
    bool IsUnseen() const { return m_Unseen; }
    void SetUnseen(bool unseen) { m_Unseen = unseen; }
    // Array elements times cube faces.
    uint64_t SliceCount() const;
    uint64_t LevelWidth(uint64_t level) const;
    uint64_t LevelHeight(uint64_t level) const;
    uint64_t LevelDepth(uint64_t level) const;

    // Level 0, slice 0, first sample. A region outside the texture copies nothing.
    void ReplaceRegion(uint64_t x, uint64_t y, uint64_t width, uint64_t height, const void* bytes, uint64_t bytesPerRow);
    void GetBytes(void* bytes, uint64_t bytesPerRow, uint64_t x, uint64_t y, uint64_t width, uint64_t height) const;
    // Any level and slice. bytesPerRow 0 (as the PVRTC formats take) means rows of whole blocks
    // packed; bytesPerImage 0 packs the depth slices. False, copying nothing, for a region outside
    // the level or a level or slice the texture does not have.
    bool ReplaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage);
    bool GetBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MTLRegion& region, uint64_t level, uint64_t slice) const;

    // A texture sharing this one's bytes, read as another pixel format of the same block layout
    // (newTextureViewWithPixelFormat:). Null (logged) for a format of another layout.
    std::shared_ptr<MTLTexture> NewTextureView(uint32_t pixelFormat);
    // Levels and slices of this one as a texture of `textureType`
    // (newTextureViewWithPixelFormat:textureType:levels:slices:). Null (logged) for ranges outside
    // this texture, a type its slices cannot make (a cube needs 6 slices, a 2D view one, a
    // multisample view a multisample texture) or a format of another layout.
    std::shared_ptr<MTLTexture> NewTextureView(uint32_t pixelFormat, uint32_t textureType, uint64_t firstLevel, uint64_t levelCount,
        uint64_t firstSlice, uint64_t sliceCount);
    // The texture a view was made from (null for a texture of its own).
    const std::shared_ptr<MTLTexture>& ParentTexture() const { return m_Parent; }

    // Every sample of one image (level, slice, depth slice) as stored: samples of one pixel side
    // by side. Empty for one the texture does not have.
    uint8_t* ImageBytes(uint64_t level, uint64_t slice, uint64_t depthSlice);
    const uint8_t* ImageBytes(uint64_t level, uint64_t slice, uint64_t depthSlice) const;
    // Bytes of one row of blocks of the level, and of one depth slice of it, one sample each.
    uint64_t RowBytes(uint64_t level) const;
    uint64_t ImageSize(uint64_t level) const;

private:
    bool CopyRegion(const MTLRegion& region, uint64_t level, uint64_t slice, uint8_t* outside, const uint8_t* inside, uint64_t bytesPerRow,
        uint64_t bytesPerImage) const;

    MTLTextureDescriptor m_Descriptor;
    MTLPixelFormatLayout m_Layout;
    std::shared_ptr<MTLTexture> m_Parent;  // a view's bytes are its parent's from these on
    uint64_t m_ParentLevel = 0;
    uint64_t m_ParentSlice = 0;
    std::vector<uint64_t> m_LevelOffsets;  // where each level of slice 0 starts
    uint64_t m_SliceBytes = 0;
    bool m_FramebufferOnly = false;
    bool m_Unseen = false;
    std::vector<uint8_t> m_Bytes;          // slice by slice, each holding its levels from the largest
};
