/*
 * Keeps one heap-allocated entry per texture id in the native object table, from registration
 * until deletion.
 */
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"

namespace TexturesMetal
{
MetalTextureEntry* GetEntry(TextureID id)
{
    return static_cast<MetalTextureEntry*>(GetNativeObjectTable().GetResource(id.m_ID));
}

void RegisterTexture(TextureID id, std::shared_ptr<MTLTexture> texture)
{
    if (!id.IsValid())
        return;
    if (MetalTextureEntry* entry = GetEntry(id))
    {
        // The entry stays in place, so pointers to it remain valid. The old resolve texture
        // belonged to the replaced texture and must go with it.
        entry->texture = std::move(texture);
        entry->resolvedTexture.reset();
        return;
    }
    MetalTextureEntry* entry = NewObjectWithLabel<MetalTextureEntry>(kMemGfxDevice);
    entry->texture = std::move(texture);
    GetNativeObjectTable().UpdateResource(id.m_ID, entry);
}

void SetResolvedTexture(TextureID id, std::shared_ptr<MTLTexture> texture)
{
    if (MetalTextureEntry* entry = GetEntry(id))
        entry->resolvedTexture = std::move(texture);
}

void DeleteTexture(TextureID id)
{
    MetalTextureEntry* entry = GetEntry(id);
    if (entry == nullptr)
        return;
    // Cleared before the entry is freed, so the table never holds a dangling pointer.
    GetNativeObjectTable().UpdateResource(id.m_ID, nullptr);
    DeleteObjectWithLabel(entry, kMemGfxDevice);
}

MTLTexture* GetNativeTexturePointer(TextureID id)
{
    const MetalTextureEntry* entry = GetEntry(id);
    if (entry == nullptr)
        return nullptr;
    // Shaders can't read a multisampled texture as an ordinary one, so the resolved copy wins.
    return entry->resolvedTexture != nullptr ? entry->resolvedTexture.get() : entry->texture.get();
}
}
