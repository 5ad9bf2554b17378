/*
 * Copies images between two textures given by id, either with Metal's blit encoder or by drawing.
 * The three GfxDeviceMetal entry points follow one path: TextureCopyPair::Find looks up the
 * textures and picks the method, the entry point turns its arguments into a TextureCopyRegion, and
 * CopyTextureCore ends the open render pass and does the copy. Find has to come first because the
 * region's sizes and counts are taken from the pair it returns. A pair with a null texture stops
 * the copy without a message from this code.
 */
#include "Runtime/GfxDevice/metal/Frame/MetalTextureCopy.h"

#include <algorithm>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalBlitter.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/MetalFormats.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
bool IsPVRTC(const MTLTexture& texture)
{
    // The PVRTC formats form one unbroken run of enum values, so two comparisons cover both bit
    // rates, with and without alpha or sRGB.
    return texture.PixelFormat() >= MTLPixelFormatPVRTC_RGB_2BPP && texture.PixelFormat() <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB;
}

// A 3D texture counts as one element here; its slices are covered by the region's depth instead.
uint32_t CopyElementCount(const MTLTexture& texture)
{
    if (texture.TextureType() == MTLTextureType2DArray)
        return uint32_t(texture.ArrayLength());
    return texture.TextureType() == MTLTextureTypeCube ? 6 : 1;
}

// PVRTC data can only be copied a whole level at a time.
bool CoversWholeLevel(const MTLTexture& texture, uint32_t mip, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    // The size test is >= and not ==, because callers round small levels up to a whole block: a
    // level 2 pixels wide with a block edge of 4 arrives as width 4 and still counts as whole.
    return x == 0 && y == 0 && width >= texture.LevelWidth(mip) && height >= texture.LevelHeight(mip);
}

void CopyByBlitEncoder(const TextureCopyPair& pair, const TextureCopyRegion& region)
{
    // Limits the copy to levels both textures have. The inner min keeps the unsigned subtraction
    // from wrapping: with 3 source levels, starting at mip 2 leaves 1, and starting at mip 5 gives
    // 3 - 3 = 0, so nothing is copied.
    const uint32_t mips = std::min<uint32_t>({region.mips, uint32_t(pair.source->MipmapLevelCount()) - std::min<uint32_t>(region.sourceMip, uint32_t(pair.source->MipmapLevelCount())),
        uint32_t(pair.destination->MipmapLevelCount()) - std::min<uint32_t>(region.destinationMip, uint32_t(pair.destination->MipmapLevelCount()))});
    std::shared_ptr<MTLBlitCommandEncoder> encoder = GetMetalEncoderState().GetBlitEncoder();
    if (encoder == nullptr)
        return;
    for (uint32_t element = 0; element < region.elements; ++element)
    {
        for (uint32_t mip = 0; mip < mips; ++mip)
        {
            MTLRegion source;
            source.x = region.sourceX >> mip;
            source.y = region.sourceY >> mip;
            source.z = region.sourceZ >> mip;
            // The size halves with each level but stays at least one block, since compressed data
            // cannot be copied in smaller pieces. With a block edge of 4, a width of 8 gives 8, 4,
            // 4 for three levels; with an edge of 1 it gives 8, 4, 2.
            source.width = std::max(region.width >> mip, pair.blockEdge);
            source.height = std::max(region.height >> mip, pair.blockEdge);
            source.depth = std::max(region.depth >> mip, 1u);
            encoder->CopyFromTexture(pair.source, region.sourceElement + element, region.sourceMip + mip, source, pair.destination,
                region.destinationElement + element, region.destinationMip + mip, region.destinationX >> mip, region.destinationY >> mip,
                region.destinationZ >> mip);
        }
    }
    encoder->EndEncoding();
}
}

TextureCopyPair TextureCopyPair::Find(TextureID sourceId, TextureID destinationId, bool regionCopy)
{
    TextureCopyPair pair;
    const MetalTextureEntry* source = TexturesMetal::GetEntry(sourceId);
    const MetalTextureEntry* destination = TexturesMetal::GetEntry(destinationId);
    if (source == nullptr || destination == nullptr || source->texture == nullptr || destination->texture == nullptr)
        return pair;
    pair.source = source->resolvedTexture != nullptr ? source->resolvedTexture : source->texture;
    pair.destination = destination->texture;
    pair.elementCount = CopyElementCount(*pair.source);
    pair.mipCount = uint32_t(std::min(pair.source->MipmapLevelCount(), pair.destination->MipmapLevelCount()));
    pair.blockEdge = GetMetalPixelFormatBlockEdge(pair.source->PixelFormat());
    const uint32_t sourceFormat = pair.source->PixelFormat();
    if (sourceFormat == pair.destination->PixelFormat())
        return pair;
    // Drawing converts the pixel values to the destination's format, while the view below keeps
    // the raw bits. A region copy may not take this branch because the blitter is given levels and
    // elements but no rectangle.
    if (IsCopyCompatibleColorFormat(pair.destination->PixelFormat()) && !regionCopy)
    {
        pair.blitEncoderCopy = false;
        return pair;
    }
    std::shared_ptr<MTLTexture> target = pair.destination;
    if (GetGraphicsCaps().metal[kMetalCapsTextureViews])
    {
        // The view takes its type and slice count from whichever texture has fewer slices, so that
        // it fits both. A source of 3 slices and a destination of 2 give a view of 2 slices with
        // the source's type; on a tie the destination's type is kept.
        const bool fewerSlices = target->SliceCount() < pair.source->SliceCount();
        const uint32_t type = fewerSlices ? pair.source->TextureType() : target->TextureType();
        const uint64_t slices = fewerSlices ? target->SliceCount() : pair.source->SliceCount();
        pair.destination = target->NewTextureView(sourceFormat, type, 0, pair.mipCount, 0, slices);
    }
    else
    {
        pair.destination = target->NewTextureView(sourceFormat);
    }
    return pair;
}

void CopyTextureCore(GfxDevice* device, const TextureCopyPair& pair, const TextureCopyRegion& region)
{
    // A Metal command buffer can have one open encoder at a time, so the render encoder must end
    // before a blit encoder or the blitter's pass begins.
    GetMetalEncoderState().EndRenderEncoder();
    if (pair.source == nullptr || pair.destination == nullptr)
        return;
    const bool sourceWhole = CoversWholeLevel(*pair.source, region.sourceMip, region.sourceX, region.sourceY, region.width, region.height);
    const bool destinationWhole =
        CoversWholeLevel(*pair.destination, region.destinationMip, region.destinationX, region.destinationY, region.width, region.height);
    // Both sides are tested, at the first mip of the region. Copying a whole 8 x 8 level into a 16
    // x 16 one passes for the source but is refused for the destination.
    if ((IsPVRTC(*pair.source) && !sourceWhole) || (IsPVRTC(*pair.destination) && !destinationWhole))
    {
        PrintToConsole("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n");
        return;
    }
    if (pair.blitEncoderCopy)
    {
        CopyByBlitEncoder(pair, region);
        return;
    }
    MetalBlitter& blitter = MetalBlitter::Get();
    if (!blitter.Prepare(pair.destination))
        return;
    // Offsets and sizes of the region are not used here. That holds because Find chooses drawing
    // just for copies that are not regions.
    for (uint32_t element = 0; element < region.elements; ++element)
        for (uint32_t mip = 0; mip < region.mips; ++mip)
            blitter.Blit(device, pair.source, region.sourceElement + element, region.sourceMip + mip, region.destinationElement + element,
                region.destinationMip + mip, false);
}

void GfxDeviceMetal::CopyTexture(TextureID source, TextureID destination)
{
    const TextureCopyPair pair = TextureCopyPair::Find(source, destination, false);
    if (pair.source == nullptr || pair.destination == nullptr)
        return;
    TextureCopyRegion region;
    // Elements the destination has room for: a copy into fewer slices stops at its last one.
    region.elements = std::min<uint32_t>(pair.elementCount, uint32_t(pair.destination->SliceCount()));
    region.mips = pair.mipCount;
    region.width = uint32_t(pair.source->Width());
    region.height = uint32_t(pair.source->Height());
    region.depth = uint32_t(pair.source->Depth());
    CopyTextureCore(this, pair, region);
}

void GfxDeviceMetal::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t, TextureID destination,
    int32_t destinationElement, int32_t destinationMip, int32_t)
{
    const TextureCopyPair pair = TextureCopyPair::Find(source, destination, false);
    // Negative indices are turned away before the casts below, which would make them huge unsigned
    // numbers.
    if (pair.source == nullptr || pair.destination == nullptr || sourceElement < 0 || sourceMip < 0 || destinationElement < 0 || destinationMip < 0)
        return;
    TextureCopyRegion region;
    region.sourceElement = uint32_t(sourceElement);
    region.sourceMip = uint32_t(sourceMip);
    region.destinationElement = uint32_t(destinationElement);
    region.destinationMip = uint32_t(destinationMip);
    // The region keeps its default of one element and one mip. Its size is that of the chosen
    // source level, rounded up to a block so that the last levels of a compressed texture can be
    // copied.
    region.width = std::max(uint32_t(pair.source->LevelWidth(uint32_t(sourceMip))), pair.blockEdge);
    region.height = std::max(uint32_t(pair.source->LevelHeight(uint32_t(sourceMip))), pair.blockEdge);
    region.depth = uint32_t(pair.source->Depth());
    CopyTextureCore(this, pair, region);
}

void GfxDeviceMetal::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t, int32_t x, int32_t y, int32_t width,
    int32_t height, TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t, int32_t destinationX, int32_t destinationY)
{
    // Passing true rules out the drawn copy, so textures of different formats go through a view in
    // the source's format.
    const TextureCopyPair pair = TextureCopyPair::Find(source, destination, true);
    if (pair.source == nullptr || pair.destination == nullptr)
        return;
    // One test on the smallest value covers all ten arguments before they are cast to unsigned.
    if (std::min({sourceElement, sourceMip, x, y, width, height, destinationElement, destinationMip, destinationX, destinationY}) < 0)
        return;
    TextureCopyRegion region;
    region.sourceElement = uint32_t(sourceElement);
    region.sourceMip = uint32_t(sourceMip);
    region.sourceX = uint32_t(x);
    region.sourceY = uint32_t(y);
    region.destinationElement = uint32_t(destinationElement);
    region.destinationMip = uint32_t(destinationMip);
    region.destinationX = uint32_t(destinationX);
    region.destinationY = uint32_t(destinationY);
    region.width = uint32_t(width);
    region.height = uint32_t(height);
    CopyTextureCore(this, pair, region);
}
