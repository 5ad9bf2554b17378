#pragma once

#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLTexture;

// What the Metal back end keeps for one texture id in the native object table: the texture, and
// the single-sample texture it resolves into when it is multisampled.
struct MetalTextureEntry
{
    std::shared_ptr<MTLTexture> texture;  // first field: the table's readers rely on it
    std::shared_ptr<MTLTexture> resolvedTexture;
};

namespace TexturesMetal
{
// The id's entry, or null.
MetalTextureEntry* GetEntry(TextureID id);
// Makes the id name the texture: an existing entry takes it (and drops its resolve texture),
// else a new entry is stored. Nothing for id 0.
void RegisterTexture(TextureID id, std::shared_ptr<MTLTexture> texture);
// Sets the resolve texture of an existing entry; nothing without one.
void SetResolvedTexture(TextureID id, std::shared_ptr<MTLTexture> texture);
// Forgets the id: releases its textures and clears its table entry.
void DeleteTexture(TextureID id);
// The texture shaders read for the id (the resolve texture when there is one), or null.
MTLTexture* GetNativeTexturePointer(TextureID id);
}
