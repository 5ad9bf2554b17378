/*
 * Stores streamable textures, renderers and the entries linking them in flat arrays addressed by
 * index. Freed texture records form a linked list, and small freed entry blocks are kept in one
 * list per block size, with the links stored inside the freed items themselves. Texture indices
 * stay fixed until removal, but renderer indices change when another renderer is removed and entry
 * positions change in a compact copy. AllocateEntries and FreeEntries keep the used and free
 * counts that ShouldCompact weighs. RefreshLive must run after textures are added for their live
 * marks to become 1.
 */
#include "Runtime/Streaming/TextureStreamingData.h"

#include <algorithm>

#include "Runtime/Graphics/Formats/TextureSize.h"

TextureStreamingData::TextureStreamingData(MemLabelId label)
    : ThreadSharedObject<TextureStreamingData>(label)
    , m_Textures(label)
    , m_Renderers(label)
    , m_Entries(label)
    , m_Live(label)
{
    // -1 ends a list; 0 would be a valid entry position.
    std::fill(m_BlockFreeLists, m_BlockFreeLists + kBlockFreeListCount, -1);
}

// Texture records and their free list are copied unchanged in both modes, so texture indices held
// elsewhere still fit the copy.
TextureStreamingData::TextureStreamingData(const TextureStreamingData& source, bool compact)
    : ThreadSharedObject<TextureStreamingData>(source.GetMemoryLabel())
    , m_Textures(source.m_Textures)
    , m_Renderers(source.m_Renderers)
    , m_Entries(source.GetMemoryLabel())
    , m_Live(source.m_Live)
    , m_FreeRecordHead(source.m_FreeRecordHead)
    , m_FreeRecordCount(source.m_FreeRecordCount)
    , m_UsedEntries(source.m_UsedEntries)
    , m_FreeEntries(source.m_FreeEntries)
{
    std::copy(source.m_BlockFreeLists, source.m_BlockFreeLists + kBlockFreeListCount, m_BlockFreeLists);
    if (!compact)
    {
        m_Entries = source.m_Entries;
        return;
    }
    // The old lists point at positions in the source's array, which mean nothing once the blocks
    // are packed.
    std::fill(m_BlockFreeLists, m_BlockFreeLists + kBlockFreeListCount, -1);
    m_FreeEntries = 0;
    m_Entries.reserve(source.m_UsedEntries);
    for (TextureStreamingRenderer& renderer : m_Renderers)
    {
        if (renderer.firstEntry < 0)
            continue;
        // Blocks move down over the gaps: with 2 entries at 0, a gap of 3 and 4 entries at 5, the
        // second block starts at 2 in the copy. firstEntry must be read as a source position
        // before it is replaced below.
        const int32_t first = static_cast<int32_t>(m_Entries.size());
        const TextureStreamingEntry* block = source.m_Entries.data() + renderer.firstEntry;
        for (uint32_t index = 0; index < renderer.GetEntryCount(); ++index)
            m_Entries.push_back(block[index]);
        renderer.firstEntry = first;
    }
}

int32_t TextureStreamingData::AddTexture(int32_t width, int32_t height, TextureFormat format, uint8_t forcedLevel, int32_t priority, uint8_t initialLevel)
{
    int32_t index = m_FreeRecordHead;
    if (index >= 0)
    {
        // The link to the next free record sits in sizes[0], so it must be taken before the sizes
        // are written.
        m_FreeRecordHead = m_Textures[index].sizes[0];
        --m_FreeRecordCount;
    }
    else
    {
        ReserveStreamingGrowth(m_Textures, m_Textures.size() + 1);
        // m_Live grows together with m_Textures, because both are read with the same index.
        ReserveStreamingGrowth(m_Live, m_Live.size() + 1);
        index = static_cast<int32_t>(m_Textures.size());
        m_Textures.resize_uninitialized(m_Textures.size() + 1);
        m_Live.push_back(0);
    }
    m_Live[index] = 0;

    TextureStreamingTexture& texture = m_Textures[index];
    texture.texels = static_cast<float>(width) * static_cast<float>(height);
    texture.priority = static_cast<int8_t>(std::clamp(priority, -128, 127));
    texture.forcedLevel = forcedLevel;
    // The mask keeps bit 7 clear, so a new texture starts out unreferenced.
    texture.requestedLevel = initialLevel & 0x7F;
    texture.loadedLevelAndReferenced = initialLevel & 0x7F;
    const TextureFormat sizedFormat = GetUncrunchedFormat(format);
    uint64_t total = 0;
    // Runs from the coarsest level so that each size includes the levels below it. For 256 x 256,
    // if 1 x 1 takes 4 bytes and 2 x 2 takes 16, sizes[8] is 4 and sizes[7] is 20. The sum stays
    // 64-bit and only the stored value is capped.
    for (int32_t level = kStreamingSizedLevels - 1; level >= 0; --level)
    {
        total += CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), sizedFormat);
        texture.sizes[level] = static_cast<int32_t>(std::min<uint64_t>(total, INT32_MAX));
    }
    return index;
}

// The record stays in the array as the new head of the free list, so other indices do not shift.
// Call it once per texture; entries that hold the index are not touched.
void TextureStreamingData::RemoveTexture(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Textures.size())
        return;
    m_Textures[index].texels = -1.0f;
    m_Textures[index].sizes[0] = m_FreeRecordHead;
    m_FreeRecordHead = index;
    ++m_FreeRecordCount;
    m_Live[index] = 0;
}

int32_t TextureStreamingData::AddRenderer()
{
    ReserveStreamingGrowth(m_Renderers, m_Renderers.size() + 1);
    TextureStreamingRenderer renderer;
    renderer.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    renderer.firstEntry = -1;
    renderer.countAndFlags = 0;
    m_Renderers.push_back(renderer);
    return static_cast<int32_t>(m_Renderers.size()) - 1;
}

// With 5 renderers, removing 1 moves record 4 to index 1, so whoever holds index 4 must update it.
// The index is not range-checked.
void TextureStreamingData::RemoveRenderer(int32_t rendererIndex)
{
    // Must come first, since the overwrite below loses the position of the block.
    FreeEntries(rendererIndex);
    m_Renderers[rendererIndex] = m_Renderers.back();
    m_Renderers.pop_back();
}

// The renderer must not own a block already, as the old one is not freed here. The entries are not
// initialised, and the pointer holds only until m_Entries is next reallocated.
TextureStreamingEntry* TextureStreamingData::AllocateEntries(int32_t rendererIndex, uint32_t count)
{
    ReserveStreamingGrowth(m_Entries, m_Entries.size() + count);
    int32_t first = -1;
    if (count < kBlockFreeListCount && m_BlockFreeLists[count] >= 0)
    {
        first = m_BlockFreeLists[count];
        // The first entry of a free block holds the next block of the same size, which becomes the
        // new head.
        m_BlockFreeLists[count] = m_Entries[first].textureIndex;
        m_FreeEntries -= count;
    }
    else
    {
        first = static_cast<int32_t>(m_Entries.size());
        m_Entries.resize_uninitialized(m_Entries.size() + count);
    }
    m_UsedEntries += count;
    TextureStreamingRenderer& renderer = m_Renderers[rendererIndex];
    renderer.firstEntry = first;
    renderer.countAndFlags = (renderer.countAndFlags & ~TextureStreamingRenderer::kCountMask) | (count & TextureStreamingRenderer::kCountMask);
    return m_Entries.data() + first;
}

// Does nothing for a renderer without a block, so it can be called repeatedly. The flag bits are
// kept.
void TextureStreamingData::FreeEntries(int32_t rendererIndex)
{
    TextureStreamingRenderer& renderer = m_Renderers[rendererIndex];
    if (renderer.firstEntry < 0)
        return;
    const uint32_t count = renderer.GetEntryCount();
    m_UsedEntries -= count;
    m_FreeEntries += count;
    // An empty block has no entry to hold a link. Blocks of 32 or more join no list and are not
    // reused, but still count as free until a compact copy drops them.
    if (count > 0 && count < kBlockFreeListCount)
    {
        m_Entries[renderer.firstEntry].textureIndex = m_BlockFreeLists[count];
        m_BlockFreeLists[count] = renderer.firstEntry;
    }
    renderer.firstEntry = -1;
    renderer.countAndFlags &= ~TextureStreamingRenderer::kCountMask;
}

void TextureStreamingData::RefreshLive()
{
    for (size_t index = 0; index < m_Textures.size(); ++index)
        m_Live[index] = m_Textures[index].IsFree() ? 0 : 1;
}

bool TextureStreamingData::ShouldCompact(double freeShare) const
{
    const uint64_t pool = m_UsedEntries + m_FreeEntries;
    // With 60 used and 40 free, a share of 0.25 gives 40 > 25 and returns true; with 75 and 25 the
    // two sides are equal and it returns false.
    return pool > 0 && static_cast<double>(m_FreeEntries) > static_cast<double>(pool) * freeShare;
}
