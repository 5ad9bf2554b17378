#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"

// The level one renderer slice wants for one texture, and the nearest distance behind it.
struct TextureStreamingSliceResult
{
    float distanceSquared;
    uint8_t level;
};

// The merged outcome for one texture.
struct TextureStreamingTextureResult
{
    float distanceSquared;
    uint8_t computedLevel;  // what the cameras ask for
    uint8_t targetLevel;    // what fits the budget
    uint32_t sortKey;       // priority first, then distance
};

// Byte totals of one streaming run; every total includes the non-streamed bytes.
struct TextureStreamingFigures
{
    uint64_t nonStreamedBytes = 0;
    uint64_t budget = 0;
    uint64_t currentBytes = 0;
    uint64_t targetBytes = 0;
    uint64_t desiredBytes = 0;
    uint64_t fullResolutionBytes = 0;
};

// What the streaming job writes: per-slice levels kept between runs, their merge, the priority
// order, and the next textures to load or unload. Written by the main thread only through a
// unique copy (MakeTextureStreamingUnique).
class TextureStreamingResults : public ThreadSharedObject<TextureStreamingResults>
{
public:
    static constexpr int32_t kDefaultRenderersPerFrame = 512;

    explicit TextureStreamingResults(MemLabelId label);
    TextureStreamingResults(const TextureStreamingResults& source, bool compact);

    // Stores the renderer count and re-slices; slice entries and per-texture results for textures
    // or slices new since the last call start as "nothing seen", the others keep their values.
    void Setup(int32_t textureCount, int32_t rendererCount);
    // Ignored below 1; extra slices are dropped, missing ones added empty.
    void SetRenderersPerFrame(int32_t count);
    // Room for this many load-list entries, new ones 0.
    void SetLoadListSize(int32_t size);

    uint8_t maxLevelReduction = 0;
    uint8_t textureQuality = 0;
    dynamic_array<dynamic_array<TextureStreamingSliceResult> > slices;
    dynamic_array<int32_t> order;
    dynamic_array<TextureStreamingTextureResult> textureResults;
    dynamic_array<int32_t> loadList;
    int32_t rendererCount = 0;
    int32_t renderersPerFrame = kDefaultRenderersPerFrame;
    int32_t sliceCount = 1;
    int32_t loadListLength = 0;
    TextureStreamingFigures figures;

private:
    void UpdateSliceCount();
    void FillSlice(dynamic_array<TextureStreamingSliceResult>& slice, size_t textureCount) const;
    size_t m_TextureCount = 0;
};
