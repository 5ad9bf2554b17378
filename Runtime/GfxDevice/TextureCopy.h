#pragma once

#include <cstdint>

class Texture;

// The script-facing texture copies and conversions. Each entry point checks its arguments in a
// fixed order, logs the first failure as an error with the instance id of the texture concerned
// and returns false without touching either texture. A valid copy first brings the CPU pixels
// of readable textures in step (a CPU size mismatch refuses the whole copy), then issues the
// device copy. Elements are array slices or cube faces; sizes and mip counts are the GPU ones.
// Main thread only; the command-buffer executor calls the same functions.
namespace Graphics
{
bool CopyTexture(Texture* source, Texture* destination);
// Every mip of one element onto the same mips of another; stops at the first failing mip.
bool CopyTextureElement(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement);
bool CopyTextureMip(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination, int32_t destinationElement, int32_t destinationMip);
// Region sums are checked in 64 bits. Readable block-compressed textures get a warning and only
// the GPU copy.
bool CopyTextureRegion(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
    Texture* destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationX, int32_t destinationY);
// Draws the source into a temporary render texture of the destination's format and copies that
// into the destination (every mip when it has mips). The destination must not be a render texture.
bool ConvertTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement);
}
