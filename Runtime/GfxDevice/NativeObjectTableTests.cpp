/*
 * Tests the id table alone, under a concurrent reader and through a device, then two small device
 * helpers. Most table tests use their own NativeObjectTable, but devices register in the one from
 * GetNativeObjectTable, so that test removes its entry again. The stored pointers are made-up
 * addresses that are compared and never dereferenced.
 */
#include "Runtime/GfxDevice/NativeObjectTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// Gives each n its own non-null address, so a mixed-up entry shows: FakeObject(11) is 0x1000 + 176
// = 0x10B0.
void* FakeObject(uint32_t n)
{
    return reinterpret_cast<void*>(uintptr_t(0x1000) + uintptr_t(n) * 16);
}
}

TEST(NativeObjectTable, StoresLooksUpAndClearsByID)
{
    NativeObjectTable table;
    EXPECT_EQ(table.GetResource(11), nullptr);
    // The ids include both sides of the first page boundary, 1023 and 1024, and 1048575, the last
    // valid id.
    for (uint32_t id : {0u, 11u, 1023u, 1024u, 500000u, 1048575u})
        table.UpdateResource(id, FakeObject(id));
    for (uint32_t id : {0u, 11u, 1023u, 1024u, 500000u, 1048575u})
        EXPECT_EQ(table.GetResource(id), FakeObject(id)) << id;
    // Id 12 shares a page with 11 but was never stored, so null here shows that a new page starts
    // zeroed.
    EXPECT_EQ(table.GetResource(12), nullptr);
    table.UpdateResource(11, nullptr);
    EXPECT_EQ(table.GetResource(11), nullptr);

    table.FreePages();
    EXPECT_EQ(table.GetResource(1024), nullptr);
    // Storing after FreePages must make the page again.
    table.UpdateResource(1024, FakeObject(1));
    EXPECT_EQ(table.GetResource(1024), FakeObject(1));
}

TEST(NativeObjectTable, IDsAboveTheRangeAreLoggedAndNotStored)
{
    NativeObjectTable table;
    ConsoleCapture console;
    table.UpdateResource(1048576, FakeObject(1));
    EXPECT_TRUE(console.Contains("Resource ID out of range in UpdateResource: 1048576 (max is 1048575)"));
    EXPECT_EQ(table.GetResource(1048576), nullptr);
    EXPECT_TRUE(console.Contains("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
    // 1048576 is one past the end; had it wrapped round, the object would have landed at id 0.
    EXPECT_EQ(table.GetResource(0), nullptr);
}

TEST(NativeObjectTable, ReadersSeeWholeEntriesWhileAWriterAddsPages)
{
    NativeObjectTable table;
    // Covers 64 pages, so the writer publishes new pages while the reader runs.
    constexpr uint32_t kIDs = 64 * 1024;
    std::atomic<bool> done = false;
    std::atomic<int32_t> wrong = 0;
    std::thread reader([&]() {
        while (!done.load())
        {
            // A step of 97 touches every page about ten times a sweep, at shifting offsets.
            for (uint32_t id = 0; id < kIDs; id += 97)
            {
                void* object = table.GetResource(id);
                // Null is fine, since the writer may not have got there yet; anything else must be
                // the pointer stored for exactly this id.
                if (object != nullptr && object != FakeObject(id))
                    wrong.fetch_add(1);
            }
        }
    });
    for (uint32_t id = 0; id < kIDs; ++id)
        table.UpdateResource(id, FakeObject(id));
    done.store(true);
    // The reader uses table, done and wrong by reference, so it must finish before the count is
    // judged and they go out of scope.
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(NativeObjectTable, DevicesRegisterTheirNativeTextures)
{
    GfxDeviceNull device;
    const TextureID id = device.CreateTextureID();
    device.RegisterNativeTexture(id, FakeObject(7), 0);
    EXPECT_EQ(GetNativeObjectTable().GetResource(id.m_ID), FakeObject(7));
    device.UnregisterNativeTexture(id);
    EXPECT_EQ(GetNativeObjectTable().GetResource(id.m_ID), nullptr);
    device.FreeTextureID(id);
}

TEST(GfxDeviceUtilities, FitRectPreservingAspect)
{
    // Columns are source size, target size and the expected rectangle. For 4:3 in 1920x1080 the
    // height limits: the width is 1080 * 4 / 3 = 1440, centred at x = (1920 - 1440) / 2 = 240. An
    // empty source gives full width and no height, at the middle line.
    const struct { int32_t sw, sh, tw, th, x, y, w, h; } cases[] = {
        {4, 3, 1920, 1080, 240, 0, 1440, 1080},
        {16, 9, 1920, 1080, 0, 0, 1920, 1080},
        {1, 2, 100, 100, 25, 0, 50, 100},
        {2, 1, 100, 100, 0, 25, 100, 50},
        {0, 0, 100, 100, 0, 50, 100, 0},
    };
    for (const auto& c : cases)
    {
        const RectInt rect = FitRectPreservingAspect(c.sw, c.sh, c.tw, c.th);
        EXPECT_EQ(rect.x, c.x) << c.sw << "x" << c.sh;
        EXPECT_EQ(rect.y, c.y) << c.sw << "x" << c.sh;
        EXPECT_EQ(rect.width, c.w) << c.sw << "x" << c.sh;
        EXPECT_EQ(rect.height, c.h) << c.sw << "x" << c.sh;
    }
}

TEST(GfxDeviceUtilities, SideBySideEyeMask)
{
    GfxDeviceNull device;
    // Outside mode 1 the mask is ignored, so even an empty one lets the eye through.
    for (int32_t mode : {0, 2, 3})
    {
        device.SetSinglePassStereo(mode);
        EXPECT_TRUE(IsEyeInSideBySideMask(device, 1, 0, false));
    }
    // In mode 1 eye n needs bit n of the mask. The last argument swaps the eyes, so mask 1 then
    // admits eye 1 and not eye 0. Eye 5 is refused although 0xFF has bit 5 set.
    device.SetSinglePassStereo(1);
    EXPECT_TRUE(IsEyeInSideBySideMask(device, 0, 1, false));
    EXPECT_FALSE(IsEyeInSideBySideMask(device, 1, 1, false));
    EXPECT_TRUE(IsEyeInSideBySideMask(device, 1, 1, true));
    EXPECT_FALSE(IsEyeInSideBySideMask(device, 0, 1, true));
    EXPECT_FALSE(IsEyeInSideBySideMask(device, 5, 0xFF, false));
}
