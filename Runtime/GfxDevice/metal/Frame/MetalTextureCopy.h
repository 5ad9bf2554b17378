#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class MTLTexture;

// The two textures of a copy between texture ids. When the formats differ, the destination is
// a view of itself in the source's format (a raw copy), unless the copy is whole and the
// destination's format can be drawn into: then the copy is drawn (blitEncoderCopy false).
struct TextureCopyPair
{
    std::shared_ptr<MTLTexture> source;       // the source's resolve texture when it has one
    std::shared_ptr<MTLTexture> destination;  // possibly a view; null when it could not be made
    uint32_t elementCount = 0;                // of the source: array length, 6 for cubes, else 1
    uint32_t mipCount = 0;                    // the smaller of both textures'
    uint32_t blockEdge = 1;                   // of the source's pixel format
    bool blitEncoderCopy = true;

    // Both ids looked up (an id out of range is logged); empty when either has no texture.
    static TextureCopyPair Find(TextureID source, TextureID destination, bool regionCopy);
};

// Where a copy reads and writes and how much: `elements` x `mips` images from the given element
// and mip of each side, the region's size at the first mip.
struct TextureCopyRegion
{
    uint32_t sourceElement = 0, sourceMip = 0;
    uint32_t sourceX = 0, sourceY = 0, sourceZ = 0;
    uint32_t destinationElement = 0, destinationMip = 0;
    uint32_t destinationX = 0, destinationY = 0, destinationZ = 0;
    uint32_t elements = 1, mips = 1;
    uint32_t width = 0, height = 0, depth = 1;
};

// Ends the open render pass, then copies by the blit encoder or, for drawn copies, by blitting
// whole levels. Nothing when a texture is missing; a region of a PVRTC texture that is not its
// whole level is refused with a message.
void CopyTextureCore(GfxDevice* device, const TextureCopyPair& pair, const TextureCopyRegion& region);
