#include "Runtime/GfxDevice/metal/Resources/MetalTextureEntryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"

namespace
{
TEST(MetalTextureEntryPool, BlocksOf255AreReusedBeforeANewOneIsMade)
{
    MetalTextureEntryPool pool;
    std::vector<MetalTextureEntry*> entries;
    for (int i = 0; i < MetalTextureEntryPool::kEntriesPerBlock; ++i)
        entries.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(std::set<MetalTextureEntry*>(entries.begin(), entries.end()).size(), entries.size());

    // A freed entry of the full block comes back before a second block is made; it is zeroed.
    MetalTextureEntry* freed = entries[100];
    freed->filterMode = 2;
    freed->nativeFlags = 1;
    freed->texture = std::make_shared<MTLTexture>(MTLTextureDescriptor::Texture2D(MTLPixelFormatR8Unorm, 1, 1));
    pool.Free(freed);
    MetalTextureEntry* again = pool.Allocate();
    EXPECT_EQ(again, freed);
    EXPECT_EQ(again->texture, nullptr);
    EXPECT_EQ(again->filterMode, 0);
    EXPECT_EQ(again->nativeFlags, 0);
    EXPECT_EQ(pool.GetBlockCount(), 1u);

    // Entry 256 opens a second block, which serves while it has room; once it is full, a gap in
    // the first block is used before a third block is made.
    std::vector<MetalTextureEntry*> second;
    second.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    pool.Free(entries[7]);
    for (int i = 1; i < MetalTextureEntryPool::kEntriesPerBlock; ++i)
        second.push_back(pool.Allocate());
    EXPECT_EQ(std::count(second.begin(), second.end(), entries[7]), 0);
    EXPECT_EQ(pool.Allocate(), entries[7]);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 3u);
    pool.Free(nullptr);
}

TEST(MetalTextureEntryPool, EntriesLeftAtTheEndReleaseTheirTextures)
{
    auto census = std::make_shared<std::atomic<int64_t>>(0);
    {
        MetalTextureEntryPool pool;
        pool.Allocate()->texture = std::make_shared<MTLTexture>(MTLTextureDescriptor::Texture2D(MTLPixelFormatR8Unorm, 1, 1), census);
        pool.Free(pool.Allocate());
        EXPECT_EQ(census->load(), 1);
    }
    EXPECT_EQ(census->load(), 0);
}
}
