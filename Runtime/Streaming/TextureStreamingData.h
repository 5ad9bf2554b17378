#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Math/Geometry/AABB.h"

// Mip levels only up to this one carry memory sizes; coarser levels count as 0 bytes.
constexpr int32_t kStreamingSizedLevels = 9;
constexpr uint8_t kStreamingAutomaticLevel = 255;

// One registered streamable texture; its index is the texture's streaming index.
struct TextureStreamingTexture
{
    float texels;                       // width x height of level 0; -1 marks a free record
    int8_t priority;
    uint8_t forcedLevel;                // kStreamingAutomaticLevel: chosen by the job
    uint8_t requestedLevel;             // 7 bits: the level last asked of the texture
    uint8_t loadedLevelAndReferenced;   // low 7 bits the level held, bit 7 referenced by an entry
    int32_t sizes[kStreamingSizedLevels];  // sizes[k]: bytes of levels k..8 together; a free record chains through sizes[0]

    bool IsFree() const { return texels < 0.0f; }
    int32_t GetLoadedLevel() const { return loadedLevelAndReferenced & 0x7F; }
    void SetLoadedLevel(int32_t level) { loadedLevelAndReferenced = static_cast<uint8_t>((loadedLevelAndReferenced & 0x80) | (level & 0x7F)); }
    bool IsReferenced() const { return (loadedLevelAndReferenced & 0x80) != 0; }
    void SetReferenced() { loadedLevelAndReferenced |= 0x80; }
    // Bytes held at a level; levels past the sized ones hold nothing.
    int32_t GetSize(int32_t level) const { return level >= 0 && level < kStreamingSizedLevels ? sizes[level] : 0; }
};

// One renderer's world bounds and its block of entries.
struct TextureStreamingRenderer
{
    static constexpr uint32_t kCountMask = 0x3FFFFFFF;
    static constexpr uint32_t kRebuildBit = 1u << 30;
    static constexpr uint32_t kActiveBit = 1u << 31;

    AABB bounds;
    int32_t firstEntry;     // -1 when the renderer has no block
    uint32_t countAndFlags; // low 30 bits entry count, kRebuildBit, kActiveBit

    uint32_t GetEntryCount() const { return countAndFlags & kCountMask; }
    bool IsActive() const { return (countAndFlags & kActiveBit) != 0; }
    bool NeedsRebuild() const { return (countAndFlags & kRebuildBit) != 0; }
};

// One texture a renderer shows and how large its mapping is in world space.
struct TextureStreamingEntry
{
    int32_t textureIndex;   // in a free block's first entry: the next free block of its size
    float metric;
};

// What the streaming system knows about textures and renderers. Shared with the streaming job:
// the main thread writes only a unique copy (see MakeTextureStreamingUnique) so the job keeps
// reading the snapshot it was given.
class TextureStreamingData : public ThreadSharedObject<TextureStreamingData>
{
public:
    static constexpr int32_t kBlockFreeListCount = 32;

    explicit TextureStreamingData(MemLabelId label);
    // A full copy, or with compact the used entries only, one fresh block per renderer in
    // renderer order, and empty block free lists.
    TextureStreamingData(const TextureStreamingData& source, bool compact);

    // The new record's index: a free record when there is one, else appended. Crunched formats
    // are sized as the block formats they decompress to.
    int32_t AddTexture(int32_t width, int32_t height, TextureFormat format, uint8_t forcedLevel, int32_t priority, uint8_t initialLevel);
    // Nothing for an index outside the records.
    void RemoveTexture(int32_t index);
    // A renderer record without entries; its index.
    int32_t AddRenderer();
    // Frees the renderer's entries; the last record moves into its place.
    void RemoveRenderer(int32_t rendererIndex);
    // The renderer's block of count entries; blocks under kBlockFreeListCount reuse freed blocks
    // of their size. The renderer's flag bits are kept.
    TextureStreamingEntry* AllocateEntries(int32_t rendererIndex, uint32_t count);
    void FreeEntries(int32_t rendererIndex);
    // Marks each record live or not from its texels, as the job reads it.
    void RefreshLive();

    dynamic_array<TextureStreamingTexture>& GetTextures() { return m_Textures; }
    const dynamic_array<TextureStreamingTexture>& GetTextures() const { return m_Textures; }
    dynamic_array<TextureStreamingRenderer>& GetRenderers() { return m_Renderers; }
    const dynamic_array<TextureStreamingRenderer>& GetRenderers() const { return m_Renderers; }
    dynamic_array<TextureStreamingEntry>& GetEntries() { return m_Entries; }
    const dynamic_array<TextureStreamingEntry>& GetEntries() const { return m_Entries; }
    const dynamic_array<uint8_t>& GetLive() const { return m_Live; }
    int32_t GetFreeRecordCount() const { return m_FreeRecordCount; }
    uint64_t GetUsedEntryCount() const { return m_UsedEntries; }
    uint64_t GetFreeEntryCount() const { return m_FreeEntries; }
    // True when freed entries exceed the given share of the pool.
    bool ShouldCompact(double freeShare) const;

private:
    dynamic_array<TextureStreamingTexture> m_Textures;
    dynamic_array<TextureStreamingRenderer> m_Renderers;
    dynamic_array<TextureStreamingEntry> m_Entries;
    dynamic_array<uint8_t> m_Live;
    int32_t m_FreeRecordHead = -1;
    int32_t m_FreeRecordCount = 0;
    int32_t m_BlockFreeLists[kBlockFreeListCount];
    uint64_t m_UsedEntries = 0;
    uint64_t m_FreeEntries = 0;
};

// Room for one more element: at least 100, doubling.
template<class T>
void ReserveStreamingGrowth(dynamic_array<T>& array, size_t needed)
{
    if (array.capacity() >= needed)
        return;
    size_t capacity = array.capacity() * 2;
    if (capacity < 100)
        capacity = 100;
    array.reserve(capacity < needed ? needed : capacity);
}

// Before the main thread changes a shared streaming object: when another holder (a job) still
// has it, swap it for a copy of its own and drop this reference to the old one.
template<class T>
T* MakeTextureStreamingUnique(T*& shared)
{
    if (shared->GetRefCount() == 1)
        return shared;
    T* copy = NewObjectWithLabel<T>(shared->GetMemoryLabel(), *shared, false);
    shared->Release();
    shared = copy;
    return shared;
}
