#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"

class MTLTexture;

// What the Metal back end keeps for one texture id in the native object table: the texture, the
// single-sample texture it resolves into when it is multisampled, and its sampling settings.
struct MetalTextureEntry
{
    std::shared_ptr<MTLTexture> texture;  // first field: the table's readers rely on it
    std::shared_ptr<MTLTexture> resolvedTexture;
    // The object handed to native code, kept for the life of the id (bit 0 of nativeFlags).
    std::shared_ptr<MTLTexture> sharedTexture;
    uint8_t filterMode = 0;   // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrapU = 0;        // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    uint8_t wrapV = 0;
    uint8_t wrapW = 0;
    uint8_t anisotropy = 0;   // 0: not set
    uint8_t samplerFlags = 0;
    uint8_t nativeFlags = 0;  // bit 0: handed out through GetNativeTexturePointer
};

enum MetalTextureDimension : int32_t
{
    kMetalTextureDim2D = 2,
    kMetalTextureDim3D = 3,
    kMetalTextureDimCube = 4,
    kMetalTextureDim2DArray = 5,
    kMetalTextureDimCubeArray = 6,
};

// The Metal device's texture store: every texture id's MTLTexture, made and re-made by uploads
// (converting or decoding pixels Metal cannot take), and kept valid for native code that holds
// it. The device's owner thread only.
namespace TexturesMetal
{
// The texture type of a dimension: 2D, 3D, cube or 2D array; every other dimension is 2D.
uint32_t TextureTypeForDimension(int32_t dimension);
// The id's entry, or null (an id out of range is logged).
MetalTextureEntry* GetEntry(TextureID id);

// Makes a new texture for the id from the data and writes all its images: element by element,
// each holding its levels from the largest, each level its depth slices. Levels smaller than the
// format can hold are not made. Cube arrays and formats without a Metal pixel format are refused
// with an error, and the id then has no entry. depth is the element count of arrays.
void UploadTexture(TextureID id, int32_t dimension, TextureFormat format, const uint8_t* data, size_t bytesPerSlice, int32_t width, int32_t height,
    int32_t depth, int32_t mipCount, bool sRGB);
// Nothing for a width or height of 0.
void UploadTexture2D(TextureID id, int32_t dimension, TextureFormat format, const uint8_t* data, int32_t width, int32_t height, int32_t mipCount, bool sRGB);
// Writes one rectangle of one level, unconverted; nothing without an entry.
void UploadTextureSubData2D(TextureID id, const uint8_t* data, int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height, TextureFormat format);

// Makes the id name the texture: an existing entry takes it (and drops its resolve texture),
// else a new entry is stored. Nothing for id 0.
void RegisterTexture(TextureID id, std::shared_ptr<MTLTexture> texture);
// Sets the resolve texture of an existing entry (and hands it out in place of the texture when
// that was handed out); nothing without an entry.
void SetResolvedTexture(TextureID id, std::shared_ptr<MTLTexture> texture);
// Forgets the id: releases its textures and clears its table entry.
void DeleteTexture(TextureID id);
// The texture to hand to native code: the first request's texture for as long as the id lives
// and keeps its shape (re-uploads of the same shape are copied into it when a pass ends). Null
// without an entry.
MTLTexture* GetNativeTexturePointer(TextureID id);
// Copies re-made textures into the objects native code holds, by GPU blits on the current
// command buffer. Run each time a render pass ends.
void RefreshSharedNativeTextures();
size_t GetPendingNativeRefreshCount();
// Stores the sampling settings in the id's entry (bit 0 of the sampler flags: depth comparison);
// they take effect when the id is next bound. Nothing without an entry.
void SetTextureParams(TextureID id, const GfxTextureSamplingParams& params);
}
