#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"

class ImageReference;

// A texture's CPU pixels: `imageCount` images stored back to back, each with its whole mip chain.
// Shared by reference with the device calls that upload them; the release that drops the last
// reference frees the pixels and the record under its label, on whichever thread it runs.
class SharedTextureData : public ThreadSharedObject<SharedTextureData>
{
public:
    // Empty; temporary decompressed copies start like this.
    explicit SharedTextureData(MemLabelId label) : ThreadSharedObject<SharedTextureData>(label), pixels(label) {}
    // With allocate, room for the images plus one pixel of slack (none for block formats);
    // with fill too, every byte 0xCD.
    SharedTextureData(MemLabelId label, int32_t width, int32_t height, TextureFormat format, uint64_t imageSize, int32_t imageCount, int32_t mipCount,
        bool allocate, bool fill);

    // Same sizes, format, image size, image count and mip count.
    bool IsCompatible(const SharedTextureData& other) const;
    // A view of one mip level of one image; false for block formats and without pixels.
    bool GetImageReference(ImageReference& view, int32_t imageIndex, int32_t mip) const;
    // A copy of the pixels and every size field under `label`.
    SharedTextureData* Clone(MemLabelId label) const;

    // Decodes one mip of one image into `destination`: mip 0, or with matchSize the mip whose size
    // fits the destination. Crunched data is decrunched first and block formats are decompressed;
    // plain mips are blitted with the blit mode, and mode 0 then repeats the last column and row
    // out to the destination's right and bottom edges. False when the data cannot be read or
    // decoded.
    static bool DecodeTextureMip(const SharedTextureData& source, ImageReference& destination, int32_t blitMode, bool matchSize, int32_t imageIndex);
    // Decrunches `size` bytes of crunched data (all mips of imageCount images) into `destination`
    // (sizes, decrunched format and pixels); false after the logged error.
    static bool DecrunchTextureData(SharedTextureData& destination, const uint8_t* data, uint64_t size, TextureFormat format, int32_t width,
        int32_t height, int32_t mipCount, int32_t imageCount);
    static bool DecrunchTextureData(SharedTextureData& destination, const SharedTextureData& source);

    dynamic_array<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    TextureFormat format = kTexFormatNone;
    uint64_t imageSize = 0;   // one image with its mip chain
    int32_t imageCount = 0;
    int32_t mipCount = 0;
};
