/*
 * Owns the CPU pixel buffer of a texture and tracks whether a device copy exists. FinishUpload
 * runs after the device has taken the pixels, and Unload ends the life of that copy without
 * touching the buffer.
 */
#include "Runtime/Graphics/Textures/TexturePixelStorage.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/Texture.h"

namespace
{
uint8_t* NewPixelBuffer(uint64_t bytes, int32_t fill, uint32_t options)
{
    uint8_t* pixels = static_cast<uint8_t*>(AllocateWithLabel(bytes, 32, kMemTexture, options, __FILE__, __LINE__));
    if (pixels != nullptr && fill >= 0)
        std::memset(pixels, fill, size_t(bytes));
    return pixels;
}
}

void TexturePixelStorage::Allocate(uint64_t bytes, int32_t fill)
{
    // The new buffer is obtained before the old one is freed, so both exist for a moment. On
    // failure the storage ends up empty.
    uint8_t* pixels = NewPixelBuffer(bytes, fill, kAllocateOptionNone);
    Free();
    data = pixels;
    size = pixels != nullptr ? bytes : 0;
}

bool TexturePixelStorage::TryAllocate(uint64_t bytes, int32_t fill)
{
    uint8_t* pixels = NewPixelBuffer(bytes, fill, AllocateOptionMayFail);
    if (pixels == nullptr)
        return false;
    Free();
    data = pixels;
    size = bytes;
    return true;
}

void TexturePixelStorage::Free()
{
    if (data != nullptr)
        FreeWithLabel(data, kMemTexture);
    data = nullptr;
    size = 0;
}

void TexturePixelStorage::Unload(TextureID id, bool force)
{
    if ((discarded && !force) || !IsGfxDevice())
        return;
    // Without a finished upload there is no device copy to delete.
    if (uploaded)
        GetGfxDevice().DeleteTexture(id);
    uploaded = false;
}

void TexturePixelStorage::FinishUpload(Texture& texture)
{
    Texture::TextureIdMapInsert(texture.GetTextureID(), &texture);
    texture.ApplySettings();
    GetGfxDevice().SetTextureName(texture.GetTextureID(), texture.GetName());
    uploaded = true;
    // Comes last because the device has already read the pixels; size drops to 0 as well.
    if (!readable)
        Free();
}
