/*
 * Drives the cache through real files in a temporary folder. Each test writes the pieces of a
 * system or probe set, deletes one where a failure is wanted, runs the loads and then looks at the
 * entry and at the new and loaded sets. The fixture notes the kit's live allocation count at the
 * start and compares it after dropping everything, so a record that a drop or a failed load leaves
 * behind fails the test that caused it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/GIKit/GeoAllocator.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/Data/GIDataCache.h"
#include "Runtime/GI/Enlighten/Data/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIDataTesting.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
class GIDataCacheTest : public ::testing::Test
{
protected:
    GIDataCacheTest()
    {
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        // Taken once the runtime exists, so that anything its creation allocates belongs to the
        // baseline and is not counted as a leak.
        m_LiveAtStart = GeoLiveAllocationCount();
    }
    ~GIDataCacheTest() override
    {
        // Answering false for every hash drops every entry, also those that a partial or
        // uncommitted load left outside both sets. The count below is only right after this, as
        // the cache's own destructor frees nothing.
        m_Cache.DropUnusedSystemData([](const Hash128&) { return false; });
        m_Cache.DropUnusedProbeSetData([](const Hash128&) { return false; });
        EXPECT_TRUE(m_Cache.m_SystemData.empty());
        EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);
    }

    core::string Folder() const { return core::string(m_Folder.Path().c_str()); }
    void WriteSystem(const Hash128& hash)
    {
        GISystemSource system({ hash.hashData.u64[0], 77 }, 4, 4, 2);
        ASSERT_TRUE(WriteGISystemFiles(Folder(), hash, system.Files()));
    }
    void Delete(const Hash128& hash, const char* extension)
    {
        // The extension goes in whole: for a platform-dependent piece it would have to carry the
        // platform part too, as in "rsc.neo".
        std::filesystem::remove(m_Folder.Child(BuildGIDataFilePath(hash, extension).c_str()));
    }
    // The four loads the runtime runs for a system, whatever each returns.
    int32_t LoadSystem(const Hash128& hash)
    {
        // Each true adds 1, so 4 means that every load succeeded and 3 that exactly one failed; a
        // failure does not stop the later loads.
        int32_t loaded = 0;
        loaded += m_Cache.LoadSystemInputWorkspace(Folder(), hash);
        loaded += m_Cache.LoadSystemVisibilityData(Folder(), hash);
        loaded += m_Cache.LoadSystemCore(Folder(), hash);
        loaded += m_Cache.LoadSystemMaterialData(Folder(), hash);
        return loaded;
    }

    TemporaryFolder m_Folder;
    GIDataCache m_Cache;
    int64_t m_LiveAtStart = 0;
};
}

TEST_F(GIDataCacheTest, ASystemBecomesNewThenLoadedOnCommitAndOnlyOnce)
{
    const Hash128 hash = GITestHash(1, 1);
    WriteSystem(hash);
    EXPECT_EQ(LoadSystem(hash), 4);
    const RadiosityData* data = m_Cache.FindSystemData(hash);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->inputWorkspace, nullptr);
    EXPECT_NE(data->visibilityData, nullptr);
    EXPECT_NE(data->chartMap, nullptr);
    EXPECT_NE(data->materialData, nullptr);
    EXPECT_TRUE(m_Cache.m_NewSystems.Contains(hash));
    EXPECT_FALSE(m_Cache.m_LoadedSystems.Contains(hash));

    m_Cache.CommitNewData();
    EXPECT_EQ(m_Cache.m_NewSystems.Size(), 0u);
    // The hash is made new a second time although it is already loaded. The second commit has to
    // merge it, so the loaded set still holds one hash and not two.
    m_Cache.m_NewSystems.Append(hash);
    m_Cache.CommitNewData();
    EXPECT_EQ(m_Cache.m_LoadedSystems.Size(), 1u);

    // Wanting what is loaded drops nothing; a hash not in the cache drops nothing either.
    SortedHashSet wanted;
    wanted.Append(hash);
    m_Cache.DropSystemsNotIn(wanted);
    m_Cache.DropSystemData(GITestHash(9, 9));
    EXPECT_NE(m_Cache.FindSystemData(hash), nullptr);

    // With nothing wanted, the one loaded system is surplus: both its entry and its place in the
    // loaded set must go.
    SortedHashSet none;
    m_Cache.DropSystemsNotIn(none);
    EXPECT_EQ(m_Cache.FindSystemData(hash), nullptr);
    EXPECT_EQ(m_Cache.m_LoadedSystems.Size(), 0u);
}

TEST_F(GIDataCacheTest, AMissingChartMapErasesTheSystemAndTheMaterialLoadStartsAFreshEntry)
{
    const Hash128 hash = GITestHash(2, 2);
    WriteSystem(hash);
    Delete(hash, "ecm");
    LogRecorder log;
    // Workspace and visibility load (1 + 1), the core load fails at the chart map and drops the
    // entry with both of them (0), and the material load makes a new entry (1): 3 in all.
    EXPECT_EQ(LoadSystem(hash), 3);
    EXPECT_EQ(log.WithPrefix("Failed opening GI file").size(), 1u);
    const RadiosityData* data = m_Cache.FindSystemData(hash);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->materialData, nullptr);
    EXPECT_EQ(data->inputWorkspace, nullptr);
    EXPECT_EQ(data->system, nullptr);
    EXPECT_FALSE(m_Cache.m_NewSystems.Contains(hash));
    EXPECT_FALSE(m_Cache.m_LoadedSystems.Contains(hash));
}

TEST_F(GIDataCacheTest, AMissingVisibilityFileLeavesTheRestNewlyLoaded)
{
    const Hash128 hash = GITestHash(3, 3);
    WriteSystem(hash);
    Delete(hash, "vis");
    // The sum is 1 + 0 + 1 + 1. A failed visibility load drops nothing, and the hash still becomes
    // new because that depends only on the core, the texture and the chart map.
    EXPECT_EQ(LoadSystem(hash), 3);
    const RadiosityData* data = m_Cache.FindSystemData(hash);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->visibilityData, nullptr);
    EXPECT_NE(data->inputWorkspace, nullptr);
    EXPECT_NE(data->rgbxTexture, nullptr);
    EXPECT_NE(data->materialData, nullptr);
    EXPECT_TRUE(m_Cache.m_NewSystems.Contains(hash));
}

TEST_F(GIDataCacheTest, ProbeSetsNeedBothFiles)
{
    const Hash128 whole = GITestHash(4, 4);
    const Hash128 withoutPositions = GITestHash(5, 5);
    const GIProbeSetSource probeSet({ 40, 40 }, 4);
    ASSERT_TRUE(probeSet.Write(Folder(), whole));
    ASSERT_TRUE(probeSet.Write(Folder(), withoutPositions));
    // The core file stays, so the load gets as far as the positions and then has to take the core
    // it already read out of the cache again.
    Delete(withoutPositions, "pos");

    EXPECT_TRUE(m_Cache.LoadProbeSet(Folder(), whole));
    EXPECT_FALSE(m_Cache.LoadProbeSet(Folder(), withoutPositions));
    EXPECT_EQ(m_Cache.FindProbeSetData(withoutPositions), nullptr);
    const ProbeSetData* data = m_Cache.FindProbeSetData(whole);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->positions->size(), 4u);
    EXPECT_EQ(Enlighten::GetProbeCount(*data->probeSet), 4);

    m_Cache.CommitNewData();
    EXPECT_TRUE(m_Cache.m_LoadedProbeSets.Contains(whole));
    // The test keeps only this hash, so the walk visits the entry and must leave it alone.
    m_Cache.DropUnusedProbeSetData([&](const Hash128& hash) { return hash == whole; });
    EXPECT_NE(m_Cache.FindProbeSetData(whole), nullptr);
}
