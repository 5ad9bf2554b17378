/*
 * Checks stream flags, the recently used list, the double cache and the declaration cache with
 * fake declarations. The fakes derive their pointer from the layout and count creations, so a test
 * can tell a hit from a miss and see which layout an answer belongs to.
 */
#include "Runtime/GfxDevice/Vertices/VertexDeclaration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

namespace
{
// Spreads the seed's bits over the second channel and the format of channel 13. Seeds of the form
// i << 2 keep stream 0 and put i in the offset: i = 5 gives offset 5. From i = 256 the offset
// wraps and the dimension changes instead.
VertexChannelsInfo MakeLayout(uint32_t seed)
{
    VertexChannelsInfo layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    layout.channels[1] = ChannelInfo{static_cast<uint8_t>(seed & 3), static_cast<uint8_t>(seed >> 2), 1, static_cast<uint8_t>(1 + (seed >> 10) % 4)};
    layout.channels[13].format = static_cast<uint8_t>(seed >> 12);
    return layout;
}

// The result is only compared, never dereferenced. Numbers are 16 bytes apart, so n = 2 gives
// 0x1020.
VertexDeclaration* FakeDeclaration(int32_t n)
{
    return reinterpret_cast<VertexDeclaration*>(uintptr_t(0x1000) + uintptr_t(n) * 16);
}

// Answers each layout with a fake declaration numbered by the layout's second channel offset.
class DeclarationDevice : public GfxDeviceNull
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        ++misses;
        return FakeDeclaration(channels.channels[1].offset);
    }
    int32_t misses = 0;
};

class CountingCreator
{
public:
    VertexDeclaration* CreateValue(const VertexChannelsInfo& channels)
    {
        // Atomic because the racing threads share one creator.
        created.fetch_add(1);
        // Offsets stay below 256, so steps of 1000 keep layouts with different formats apart.
        return FakeDeclaration(channels.channels[1].offset + 1000 * channels.channels[13].format);
    }
    std::atomic<int32_t> created = 0;
};

class RecordingCache : public VertexDeclarationCache
{
public:
    int32_t created = 0;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        ++created;
        return FakeDeclaration(channels.channels[1].offset);
    }
    // Nothing to destroy, since the fake pointers refer to no object.
    void DestroyVertexDeclaration(VertexDeclaration*) override {}
};
}

TEST(VertexDeclaration, StreamsUsedFollowTheValidChannels)
{
    VertexChannelsInfo layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    layout.channels[3] = ChannelInfo{2, 0, 0, 0x8};   // dimension bits above the count: unused
    layout.channels[5] = ChannelInfo{3, 12, 0, 2};
    VertexDeclaration declaration(layout);
    EXPECT_EQ(declaration.streamUsed[0], 1);
    EXPECT_EQ(declaration.streamUsed[1], 0);
    EXPECT_EQ(declaration.streamUsed[2], 0);
    EXPECT_EQ(declaration.streamUsed[3], 1);
}

TEST(VertexDeclaration, RecentlyUsedListEvictsTheLeastRecentEntry)
{
    DeclarationDevice device;
    VertexChannelsInfo layouts[5];
    for (uint32_t i = 0; i < 5; ++i)
        layouts[i] = MakeLayout(i << 2);   // second channel offsets 0 to 4

    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(device.GetVertexDeclarationForChannels(layouts[i], 1), FakeDeclaration(i));
    EXPECT_EQ(device.misses, 4);
    // A hit moves layout 0 to the front, leaving layout 1 the least recently used.
    EXPECT_EQ(device.GetVertexDeclarationForChannels(layouts[0], 1), FakeDeclaration(0));
    EXPECT_EQ(device.misses, 4);
    // The order was layouts 0, 3, 2, 1, so layout 4 takes the place of layout 1.
    EXPECT_EQ(device.GetVertexDeclarationForChannels(layouts[4], 1), FakeDeclaration(4));
    EXPECT_EQ(device.misses, 5);
    // The four layouts still held must all hit, which leaves the miss count at 5.
    for (int32_t i : {0, 2, 3, 4})
        device.GetVertexDeclarationForChannels(layouts[i], 1);
    EXPECT_EQ(device.misses, 5);
    device.GetVertexDeclarationForChannels(layouts[1], 1);
    EXPECT_EQ(device.misses, 6);
    // Each kind has its own list.
    device.GetVertexDeclarationForChannels(layouts[4], 2);
    EXPECT_EQ(device.misses, 7);
    EXPECT_EQ(device.GetVertexDeclarationForChannels(layouts[4], 4), nullptr);
}

TEST(VertexDeclaration, DoubleCacheGrowsAndKeepsTheOldTableReadableForAFrame)
{
    GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*> cache;
    CountingCreator creator;
    // Keeps a pointer to the stored value from before the table grows, to read through it
    // afterwards.
    VertexDeclaration** firstValue = cache.Get(MakeLayout(0), creator);
    for (uint32_t i = 1; i < 16; ++i)
        cache.Get(MakeLayout(i << 2), creator);
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    // Sixteen entries fit in 32 buckets; the seventeenth doubles the table.
    cache.Get(MakeLayout(16 << 2), creator);
    EXPECT_EQ(cache.GetBucketCount(), 64u);
    EXPECT_EQ(cache.GetCount(), 17u);
    EXPECT_EQ(creator.created.load(), 17);

    // A reader still holding the replaced table reads it until the frame after next ends.
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(*firstValue, FakeDeclaration(0));
    for (uint32_t i = 0; i < 17; ++i)
        EXPECT_EQ(*cache.Get(MakeLayout(i << 2), creator), FakeDeclaration(static_cast<int32_t>(i)));
    // Still 17, so growing carried the values over without creating them again.
    EXPECT_EQ(creator.created.load(), 17);
    TriggerEndOfFrameCallbacks();

    cache.Clear();
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    EXPECT_EQ(cache.GetCount(), 0u);
}

TEST(VertexDeclaration, RacingThreadsCreateEachDeclarationOnce)
{
    GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*> cache;
    CountingCreator creator;
    constexpr int32_t kThreads = 4;
    constexpr uint32_t kLayouts = 200;
    std::atomic<int32_t> ready = 0;
    std::vector<std::vector<VertexDeclaration*>> seen(kThreads, std::vector<VertexDeclaration*>(kLayouts));
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
    {
        // The index is captured by value because the loop changes it while threads run. Everything
        // else is shared by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t]() {
            ready.fetch_add(1);
            // Holds each thread until all four have started, so that their lookups overlap.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (uint32_t i = 0; i < kLayouts; ++i)
                seen[t][i] = *cache.Get(MakeLayout(i << 2), creator);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // A fake pointer depends only on the layout, so a layout created twice would show here as a
    // count above 200.
    EXPECT_EQ(creator.created.load(), int32_t(kLayouts));
    for (int32_t t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
}

TEST(VertexDeclaration, CacheCreatesOncePerLayoutInEveryMode)
{
    const int32_t previous = GetGfxThreadingMode();
    for (int32_t mode : {0, 2})
    {
        SetGfxThreadingMode(mode);
        // Constructed after the mode is set, because the constructor reads it to choose the
        // container.
        RecordingCache cache;
        // The second pass must find all 20 layouts, so two passes still make 20 creations.
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            for (uint32_t i = 0; i < 20; ++i)
                EXPECT_EQ(cache.GetVertexDecl(MakeLayout(i << 2)), FakeDeclaration(static_cast<int32_t>(i)));
        }
        EXPECT_EQ(cache.created, 20) << mode;
        cache.Clear();
        // Clearing forgot layout 0, so asking for it again is creation 21.
        cache.GetVertexDecl(MakeLayout(0));
        EXPECT_EQ(cache.created, 21) << mode;
    }
    // The mode is global, so later tests need the earlier value back.
    SetGfxThreadingMode(previous);
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
}
