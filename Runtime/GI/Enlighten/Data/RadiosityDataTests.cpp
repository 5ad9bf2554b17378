/*
 * Tests the life of a GI system's record: its buffers appear together on first use, are refused
 * without their inputs and go back to the kit's allocator on release. The fixture writes a test
 * system to a temporary folder, loads it through the cache and lets each test work on the cache's
 * own record. A count of live kit allocations, taken at construction and compared at destruction,
 * makes a leak in any of these tests fail.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/GIKit/GIKitRecordFiles.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/Data/GIDataCache.h"
#include "Runtime/GI/Enlighten/GIDataTesting.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
bool AllZero(const void* data, size_t bytes)
{
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    return std::all_of(begin, begin + bytes, [](uint8_t byte) { return byte == 0; });
}

// A record read through the cache from the files of a test system, as the runtime holds them.
class RadiosityDataTest : public ::testing::Test
{
protected:
    RadiosityDataTest()
    {
        // The runtime has to exist before the count is taken, or what it allocates at creation
        // would look like a leak.
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        m_LiveAtStart = GeoLiveAllocationCount();
    }
    ~RadiosityDataTest() override
    {
        // The cache outlives this body, so its record is dropped by hand before the counts are
        // compared.
        m_Cache.DropSystemData(m_Hash);
        EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);
    }

    // Loads four of the six pieces, among them the three that CreateRadiosityBuffers requires. The
    // reference points at the cache's record, not a copy.
    RadiosityData& Load(int32_t width, int32_t height, int32_t points)
    {
        GISystemSource system({ 4, 4 }, width, height, points);
        const core::string folder(m_Folder.Path().c_str());
        EXPECT_TRUE(WriteGISystemFiles(folder, m_Hash, system.Files()));
        m_Cache.LoadSystemInputWorkspace(folder, m_Hash);
        m_Cache.LoadSystemVisibilityData(folder, m_Hash);
        m_Cache.LoadSystemCore(folder, m_Hash);
        m_Cache.LoadSystemMaterialData(folder, m_Hash);
        return *m_Cache.FindSystemData(m_Hash);
    }

    TemporaryFolder m_Folder;
    GIDataCache m_Cache;
    const Hash128 m_Hash = GITestHash(1, 2);
    int64_t m_LiveAtStart = 0;
};
}

TEST_F(RadiosityDataTest, BuffersAreMadeTogetherOnFirstUseAtHalfTheOutputSize)
{
    RadiosityData& data = Load(128, 64, 10);
    EXPECT_EQ(PeekAlbedoTextureData(data), nullptr);
    EXPECT_EQ(data.albedoBuffer, nullptr);

    // Asking for one buffer makes the other four as well.
    void* emissiveBuffer = GetEmissiveBuffer(data);
    ASSERT_NE(emissiveBuffer, nullptr);
    EXPECT_NE(data.dynamicMaterialWorkspace, nullptr);
    EXPECT_NE(data.albedoBuffer, nullptr);
    void* albedo = PeekAlbedoTextureData(data);
    ASSERT_NE(albedo, nullptr);
    EXPECT_EQ(GetAlbedoTextureData(data), albedo);
    EXPECT_EQ(GetEmissiveBuffer(data), emissiveBuffer);
    // Half of 128 by 64 is 64 by 32, or 2048 texels: 8192 bytes at 4 each and 16384 at 8 each.
    EXPECT_TRUE(AllZero(albedo, 8192));
    EXPECT_TRUE(AllZero(PeekEmissiveTextureData(data), 16384));

    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetAlbedoTextureSize(data, width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
}

TEST_F(RadiosityDataTest, WithoutItsPiecesARecordMakesNothing)
{
    RadiosityData empty;
    // Values other than 0 show that a failed call leaves the outputs alone.
    int32_t width = 7;
    int32_t height = 9;
    EXPECT_FALSE(GetAlbedoTextureSize(empty, width, height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    EXPECT_FALSE(CreateRadiosityBuffers(empty));
    EXPECT_EQ(GetAlbedoTextureData(empty), nullptr);
    ReleaseRadiosityData(empty);  // nothing to free

    // A workspace without sample points: the kit answers -1 for both of its buffers, so nothing
    // is allocated for them and every later call tries again.
    RadiosityData& data = Load(4, 4, 0);
    // Counted after loading, so the difference is the buffers alone.
    const int64_t live = GeoLiveAllocationCount();
    EXPECT_EQ(GetAlbedoBuffer(data), nullptr);
    EXPECT_EQ(data.emissiveBuffer, nullptr);
    EXPECT_NE(data.dynamicMaterialWorkspace, nullptr);
    EXPECT_EQ(GeoLiveAllocationCount(), live + 3);  // the material workspace and the two textures
    // The retry frees the three blocks and makes them again, so the count does not grow.
    EXPECT_EQ(GetAlbedoBuffer(data), nullptr);
    EXPECT_EQ(GeoLiveAllocationCount(), live + 3);
}

TEST_F(RadiosityDataTest, ReleasingFreesOnlyWhatTheRecordHolds)
{
    RadiosityData& data = Load(8, 8, 4);
    ReleaseRadiosityData(data);
    EXPECT_EQ(data.system, nullptr);
    EXPECT_EQ(data.inputWorkspace, nullptr);

    // Only a core, as after a failed texture read.
    const core::string folder(m_Folder.Path().c_str());
    // The release emptied the record, so this load makes the input workspace its one piece.
    ASSERT_TRUE(m_Cache.LoadSystemInputWorkspace(folder, m_Hash));
    ReleaseRadiosityData(*m_Cache.FindSystemData(m_Hash));
    EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);
}
