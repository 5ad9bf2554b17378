/*
 * Checks the bookkeeping of TextureStreamingData: texture records with their summed level sizes,
 * renderer entry blocks taken from one shared pool, and the reference count that decides between
 * writing in place and copying. Removed records and freed blocks leave holes, and the tests pin
 * which hole a later request gets and when the pool grows instead. Results are asserted through
 * exact indices, so the order of the add, free and fill calls within a test is part of what it
 * checks.
 */
#include <gtest/gtest.h>

#include "Runtime/Streaming/TextureStreamingData.h"

namespace
{
// Owns the one reference a new object starts with and gives it back at the end of the scope, also
// when an expectation has failed.
struct DataHolder
{
    TextureStreamingData* data = NewObjectWithLabel<TextureStreamingData>(kMemTextureStreaming, kMemTextureStreaming);
    ~DataHolder() { data->Release(); }
};

// Gives the renderer a block naming consecutive textures, so a count of 2 from texture 200 stores
// 200 and 201. Distinct ranges let a test tell which block an entry came from.
void FillEntries(TextureStreamingData& data, int32_t renderer, uint32_t count, int32_t firstTexture)
{
    TextureStreamingEntry* entries = data.AllocateEntries(renderer, count);
    for (uint32_t index = 0; index < count; ++index)
        entries[index] = { firstTexture + static_cast<int32_t>(index), 1.0f };
}
}

TEST(TextureStreamingDataTest, LevelSizesSumFromTheCoarsestLevel)
{
    struct Case
    {
        int32_t width, height;
        TextureFormat format;
        // sizes[k] sums level k and the coarser ones down to level 8, so subtracting neighbours
        // gives a single level: 108 - 44 = 64 bytes for the 4x4 level.
        int32_t sizes[kStreamingSizedLevels];
    };
    const Case cases[] = {
        // 4x4 RGBA: 64, 16, then 4 bytes for every 1x1 level down to level 8.
        { 4, 4, kTexFormatRGBA32, { 108, 44, 28, 24, 20, 16, 12, 8, 4 } },
        // Crunched data is held as the block format it decompresses to: 8 bytes a 4x4 block.
        { 8, 8, kTexFormatDXT1Crunched, { 96, 64, 56, 48, 40, 32, 24, 16, 8 } },
        { 8, 8, kTexFormatDXT1, { 96, 64, 56, 48, 40, 32, 24, 16, 8 } },
        // A 1024-wide strip: each level halves the width only until the height is 1.
        { 1024, 1, kTexFormatAlpha8, { 2044, 1020, 508, 252, 124, 60, 28, 12, 4 } },
    };
    for (const Case& test : cases)
    {
        DataHolder holder;
        const int32_t index = holder.data->AddTexture(test.width, test.height, test.format, kStreamingAutomaticLevel, 0, 0);
        const TextureStreamingTexture& texture = holder.data->GetTextures()[index];
        for (int32_t level = 0; level < kStreamingSizedLevels; ++level)
            EXPECT_EQ(texture.sizes[level], test.sizes[level]) << test.width << "x" << test.height << " format " << test.format << " level " << level;
        // One past the last sized level counts as no bytes.
        EXPECT_EQ(texture.GetSize(9), 0);
    }
}

TEST(TextureStreamingDataTest, AddTextureWritesTheRecordAndClampsThePriority)
{
    DataHolder holder;
    // 300 is above the signed 8-bit range and is stored as 127; below, -500 becomes -128. The
    // loaded level 3 is also taken as the requested level, so a new record has no request pending.
    const int32_t index = holder.data->AddTexture(64, 32, kTexFormatRGBA32, 2, 300, 3);
    const TextureStreamingTexture& texture = holder.data->GetTextures()[index];
    EXPECT_EQ(texture.texels, 2048.0f);
    EXPECT_EQ(texture.priority, 127);
    EXPECT_EQ(texture.forcedLevel, 2);
    EXPECT_EQ(texture.requestedLevel, 3);
    EXPECT_EQ(texture.GetLoadedLevel(), 3);
    EXPECT_FALSE(texture.IsReferenced());
    EXPECT_EQ(holder.data->AddTexture(1, 1, kTexFormatRGBA32, 255, -500, 0), index + 1);
    EXPECT_EQ(holder.data->GetTextures()[index + 1].priority, -128);
}

TEST(TextureStreamingDataTest, RemovedRecordsAreReusedLastRemovedFirst)
{
    DataHolder holder;
    TextureStreamingData& data = *holder.data;
    for (int32_t index = 0; index < 3; ++index)
        data.AddTexture(16, 16, kTexFormatRGBA32, kStreamingAutomaticLevel, 0, 0);
    // Builds the live flags; the checks below see flag 2 cleared by RemoveTexture itself, with no
    // second refresh.
    data.RefreshLive();
    data.RemoveTexture(0);
    data.RemoveTexture(2);
    data.RemoveTexture(7);  // outside the records: nothing
    EXPECT_EQ(data.GetFreeRecordCount(), 2);
    EXPECT_TRUE(data.GetTextures()[2].IsFree());
    EXPECT_EQ(data.GetLive()[2], 0);
    EXPECT_EQ(data.GetLive()[1], 1);

    EXPECT_EQ(data.AddTexture(8, 8, kTexFormatRGBA32, kStreamingAutomaticLevel, 0, 0), 2);
    // An 8x8 RGBA texture sums to 256 + 64 + 16 + 6 * 4 = 360, so the reused record holds the new
    // sizes and not those of the 16x16 texture.
    EXPECT_EQ(data.GetTextures()[2].sizes[0], 360);
    EXPECT_EQ(data.AddTexture(8, 8, kTexFormatRGBA32, kStreamingAutomaticLevel, 0, 0), 0);
    EXPECT_EQ(data.AddTexture(8, 8, kTexFormatRGBA32, kStreamingAutomaticLevel, 0, 0), 3);
    EXPECT_EQ(data.GetFreeRecordCount(), 0);
    EXPECT_EQ(data.GetTextures().size(), 4u);
}

TEST(TextureStreamingDataTest, SmallBlocksComeBackFromTheirSizesFreeList)
{
    DataHolder holder;
    TextureStreamingData& data = *holder.data;
    const int32_t small = data.AddRenderer();
    const int32_t large = data.AddRenderer();
    const int32_t other = data.AddRenderer();
    // Set before the block is allocated: the entry count shares this field with the flags, and
    // both allocating and freeing must leave the active bit alone.
    data.GetRenderers()[small].countAndFlags = TextureStreamingRenderer::kActiveBit;
    FillEntries(data, small, 3, 0);
    FillEntries(data, large, 40, 0);
    EXPECT_EQ(data.GetUsedEntryCount(), 43u);
    EXPECT_TRUE(data.GetRenderers()[small].IsActive());

    data.FreeEntries(small);
    data.FreeEntries(large);
    data.FreeEntries(large);  // no block left: nothing
    EXPECT_EQ(data.GetRenderers()[small].firstEntry, -1);
    EXPECT_EQ(data.GetRenderers()[small].GetEntryCount(), 0u);
    EXPECT_TRUE(data.GetRenderers()[small].IsActive());
    EXPECT_EQ(data.GetUsedEntryCount(), 0u);
    EXPECT_EQ(data.GetFreeEntryCount(), 43u);

    // Three entries reuse the freed block; a block of two and one of forty are appended.
    FillEntries(data, other, 3, 5);
    EXPECT_EQ(data.GetRenderers()[other].firstEntry, 0);
    FillEntries(data, small, 2, 0);
    EXPECT_EQ(data.GetRenderers()[small].firstEntry, 43);
    FillEntries(data, large, 40, 0);
    EXPECT_EQ(data.GetRenderers()[large].firstEntry, 45);
    EXPECT_EQ(data.GetFreeEntryCount(), 40u);
    EXPECT_EQ(data.GetUsedEntryCount(), 45u);
    // The pool now has 3 + 40 + 2 + 40 = 85 entries, 40 of them free. That is about 0.47, between
    // the two fractions tried here.
    EXPECT_TRUE(data.ShouldCompact(0.2));
    EXPECT_FALSE(data.ShouldCompact(0.5));
}

TEST(TextureStreamingDataTest, CompactingCopyHoldsExactlyTheUsedEntries)
{
    DataHolder holder;
    TextureStreamingData& data = *holder.data;
    for (int32_t index = 0; index < 3; ++index)
        data.AddRenderer();
    FillEntries(data, 0, 4, 0);
    FillEntries(data, 1, 40, 100);
    FillEntries(data, 2, 2, 200);
    data.GetRenderers()[2].countAndFlags |= TextureStreamingRenderer::kRebuildBit;
    // Leaves a hole of 40 entries between the blocks at 0 and 44. The packed copy closes it, so
    // renderer 2 moves from 44 to 4.
    data.FreeEntries(1);

    TextureStreamingData* compacted = NewObjectWithLabel<TextureStreamingData>(kMemTextureStreaming, data, true);
    EXPECT_EQ(compacted->GetEntries().size(), 6u);
    EXPECT_EQ(compacted->GetFreeEntryCount(), 0u);
    EXPECT_EQ(compacted->GetUsedEntryCount(), 6u);
    const TextureStreamingRenderer& last = compacted->GetRenderers()[2];
    EXPECT_EQ(last.firstEntry, 4);
    EXPECT_EQ(last.GetEntryCount(), 2u);
    EXPECT_TRUE(last.NeedsRebuild());
    EXPECT_EQ(compacted->GetEntries()[4].textureIndex, 200);
    EXPECT_EQ(compacted->GetEntries()[5].textureIndex, 201);
    EXPECT_EQ(compacted->GetEntries()[3].textureIndex, 3);
    // The freed four-entry list is gone with the old pool: a new block is appended.
    FillEntries(*compacted, 1, 4, 0);
    EXPECT_EQ(compacted->GetRenderers()[1].firstEntry, 6);
    compacted->Release();
}

TEST(TextureStreamingDataTest, AJobKeepsItsSnapshotWhileTheMainThreadCopiesOnWrite)
{
    TextureStreamingData* data = NewObjectWithLabel<TextureStreamingData>(kMemTextureStreaming, kMemTextureStreaming);
    data->AddTexture(16, 16, kTexFormatRGBA32, kStreamingAutomaticLevel, 0, 0);
    // Unique already: written in place.
    TextureStreamingData* const original = data;
    EXPECT_EQ(MakeTextureStreamingUnique(data), original);

    TextureStreamingData* snapshot = data;
    snapshot->Retain();
    // Two owners share the object at this point, so data is pointed at a copy and its reference to
    // the shared one is dropped, which leaves both counts at 1.
    MakeTextureStreamingUnique(data);
    EXPECT_NE(data, snapshot);
    EXPECT_EQ(snapshot->GetRefCount(), 1);
    EXPECT_EQ(data->GetRefCount(), 1);
    data->AddTexture(32, 32, kTexFormatRGBA32, kStreamingAutomaticLevel, 0, 0);
    data->RemoveTexture(0);
    EXPECT_EQ(snapshot->GetTextures().size(), 1u);
    EXPECT_FALSE(snapshot->GetTextures()[0].IsFree());
    // Removing a texture frees its record but keeps the slot, so the array stays at 2.
    EXPECT_EQ(data->GetTextures().size(), 2u);
    snapshot->Release();
    data->Release();
}
