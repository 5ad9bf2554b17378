/*
 * Builds small mappings by hand and checks how they change when scenes are appended or removed,
 * how they answer lookups, and how they survive a binary round trip. The helpers derive each hash
 * from a renderer id, so an expected value can be worked out from its position. Ranges follow the
 * order of the appends, and the tests rely on that when they address a scene by its range index.
 * The list members are public, so a test that edits renderer ids directly has to rebuild the
 * renderer index before looking them up.
 */
#include "Runtime/Graphics/EnlightenSceneMapping.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// The tests put a renderer id in the low word and a kind in the high word: 1 for a system's input
// hash, 2 for its radiosity hash. The two hashes of one system therefore never compare equal.
Hash128 MakeHash(uint64_t low, uint64_t high)
{
    Hash128 hash {};
    hash.hashData.u64[0] = low;
    hash.hashData.u64[1] = high;
    return hash;
}

// A scene's mapping: systemCount systems of one renderer each, every system in its own atlas,
// and probeSets probe sets; renderer ids start at firstRenderer.
EnlightenSceneMapping MakeMapping(int32_t systemCount, int32_t probeSets, InstanceID firstRenderer, int32_t atlasCount = -1)
{
    // A negative count stands for one atlas per system.
    if (atlasCount < 0)
        atlasCount = systemCount;
    EnlightenSceneMapping mapping;
    for (int32_t s = 0; s < systemCount; ++s)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer = firstRenderer + s;
        renderer.systemId = s;
        mapping.m_Renderers.push_back(renderer);
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<uint32_t>(s);
        system.rendererSize = 1;
        // With fewer atlases than systems, the surplus systems share the last atlas: 5 systems and
        // 2 atlases give the indices 0, 1, 1, 1, 1.
        system.atlasIndex = std::min(s, atlasCount - 1);
        system.inputSystemHash = MakeHash(static_cast<uint64_t>(firstRenderer + s), 1);
        system.radiositySystemHash = MakeHash(static_cast<uint64_t>(firstRenderer + s), 2);
        mapping.m_Systems.push_back(system);
    }
    for (int32_t a = 0; a < atlasCount; ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = a;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    // Only the number of probe sets matters to the tests, so they get no distinct hashes.
    mapping.m_Probesets.resize_initialized(static_cast<size_t>(probeSets));
    // The renderers were pushed straight into the list, so the id lookup needs this rebuild to
    // find them.
    mapping.BuildRendererIndex();
    return mapping;
}
}

TEST(EnlightenSceneMapping, AppendingMovesTheNewReferencesPastTheExistingRecords)
{
    EnlightenSceneMapping mapping = MakeMapping(5, 2, 100);
    // Registers the records already present as scene 1's range, so that the appended scene's range
    // lands at index 1.
    mapping.ResetSceneRanges(1);
    mapping.Append(2, MakeMapping(3, 1, 200));

    ASSERT_EQ(mapping.GetSystemCount(), 8);
    // Scene 2's first renderer had system 0 in its own mapping; the five systems already there
    // move it to 5.
    EXPECT_EQ(mapping.m_Renderers[5].systemId, 5);
    EXPECT_EQ(mapping.m_Renderers[7].systemId, 7);
    EXPECT_EQ(mapping.m_Systems[6].rendererIndex, 6u);
    EXPECT_EQ(mapping.m_Systems[6].atlasIndex, 6);
    EXPECT_EQ(mapping.m_SystemAtlases[7].firstSystemId, 7);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    const SceneLightmapRange& added = mapping.GetSceneRanges()[1];
    EXPECT_EQ(added.sceneHandle, 2);
    EXPECT_EQ(added.first, 5);
    EXPECT_EQ(added.count, 3);
    EXPECT_EQ(added.secondFirst, 2);
    EXPECT_EQ(added.secondCount, 1);
    ASSERT_NE(mapping.FindRendererInformation(201), nullptr);
    EXPECT_EQ(mapping.FindRendererInformation(201)->systemId, 6);
    EXPECT_EQ(mapping.FindRendererInformation(999), nullptr);
}

TEST(EnlightenSceneMapping, RemovingAMiddleSceneShiftsTheLaterAtlasesAndTheLastShiftsNothing)
{
    EnlightenSceneMapping mapping = MakeMapping(2, 1, 100);
    mapping.ResetSceneRanges(1);
    mapping.Append(2, MakeMapping(3, 1, 200));
    mapping.Append(3, MakeMapping(1, 1, 300));

    const uint64_t shift = mapping.RemoveSceneRange(mapping.FindSceneRange(2));
    // The low half names the atlas by its index before the removal. Scene 2 held atlases 2 to 4,
    // so the first one to move is 5. Narrowing to 32 bits unsigned first drops the shift stored
    // above it.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(shift)), 5);
    // Three atlases left, so atlas 5 becomes atlas 2.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(shift >> 32)), -3);
    ASSERT_EQ(mapping.GetSystemCount(), 3);
    EXPECT_EQ(mapping.GetAtlasCount(), 3);
    EXPECT_EQ(mapping.GetProbesetCount(), 2);
    EXPECT_EQ(mapping.m_Systems[2].rendererIndex, 2u);
    EXPECT_EQ(mapping.m_Systems[2].atlasIndex, 2);
    EXPECT_EQ(mapping.m_SystemAtlases[2].firstSystemId, 2);
    ASSERT_NE(mapping.FindRendererInformation(300), nullptr);
    EXPECT_EQ(mapping.FindRendererInformation(300)->systemId, 2);
    EXPECT_EQ(mapping.FindRendererInformation(200), nullptr);
    // Scene 3's range has moved up to index 1. Its systems start at 5 - 3 = 2 and its probe sets
    // at 2 - 1 = 1, because the two pairs shift by their own counts.
    const SceneLightmapRange& last = mapping.GetSceneRanges()[1];
    EXPECT_EQ(last.first, 2);
    EXPECT_EQ(last.secondFirst, 1);

    const uint64_t none = mapping.RemoveSceneRange(mapping.FindSceneRange(3));
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(none)), -1);
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(none >> 32)), 0);
    // An index outside the list gives the same result as removing the last range: -1 in the low
    // half and 0 in the high half, which packs to 0xFFFFFFFF.
    EXPECT_EQ(mapping.RemoveSceneRange(7), 0xFFFFFFFFu);
}

TEST(EnlightenSceneMapping, ARepeatedRendererIdFindsTheFirstEntry)
{
    EnlightenSceneMapping mapping = MakeMapping(2, 0, 100);
    mapping.m_Renderers[1].renderer = 100;
    mapping.BuildRendererIndex();
    ASSERT_NE(mapping.FindRendererInformation(100), nullptr);
    // Both entries now carry id 100, and system 0 tells the first from the second, which has
    // system 1.
    EXPECT_EQ(mapping.FindRendererInformation(100)->systemId, 0);
}

TEST(EnlightenSceneMapping, RemovingTheMiddleOfThreeScenesReportsTheAtlasShift)
{
    // Atlases {0}, {1, 2}, {3}.
    EnlightenSceneMapping mapping = MakeMapping(1, 0, 100);
    mapping.ResetSceneRanges(1);
    mapping.Append(2, MakeMapping(2, 0, 200));
    mapping.Append(3, MakeMapping(1, 0, 300));
    ASSERT_EQ(mapping.GetAtlasCount(), 4);

    const uint64_t shift = mapping.RemoveSceneRange(1);
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(shift)), 3);
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(shift >> 32)), -2);
    ASSERT_EQ(mapping.GetSystemCount(), 2);
    EXPECT_EQ(mapping.m_Systems[1].atlasIndex, 1);
    EXPECT_EQ(mapping.m_Systems[1].rendererIndex, 1u);
    EXPECT_EQ(mapping.GetSceneRanges()[1].first, 1);
    // After the first removal scene 3 sits at index 1 and is the last range, so nothing remains to
    // shift.
    EXPECT_EQ(mapping.RemoveSceneRange(1), 0xFFFFFFFFu);
}

TEST(EnlightenSceneMapping, QueriesBySystemHashAndRenderer)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 2, 100);
    EXPECT_EQ(mapping.GetSystemRenderers(-1), nullptr);
    EXPECT_EQ(mapping.GetSystemRenderers(3), nullptr);
    EXPECT_EQ(mapping.GetSystemRendererCount(3), 0);
    ASSERT_NE(mapping.GetSystemRenderers(2), nullptr);
    EXPECT_EQ(mapping.GetSystemRenderers(2)->renderer, 102);
    EXPECT_EQ(mapping.GetSystemRendererCount(2), 1);

    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(101), MakeHash(101, 1));
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(7), Hash128());
    EXPECT_EQ(mapping.FindSystemIndex(MakeHash(102, 1)), 2);
    // This is system 2's radiosity hash; the search compares input hashes only.
    EXPECT_EQ(mapping.FindSystemIndex(MakeHash(102, 2)), -1);
    EXPECT_EQ(mapping.FindSystem(MakeHash(5, 5)), nullptr);
    EXPECT_EQ(mapping.FindSystemAtlas(MakeHash(101, 1)), &mapping.m_SystemAtlases[1]);
    EXPECT_EQ(mapping.GetSystemAtlas(nullptr), nullptr);

    dynamic_array<Hash128> hashes(kMemTempAlloc);
    // Starts with nine entries so that the size check below proves the getter replaces the
    // contents instead of appending to them.
    hashes.resize_initialized(9);
    mapping.GetInputSystemHashes(hashes);
    ASSERT_EQ(hashes.size(), 3u);
    EXPECT_EQ(hashes[2], MakeHash(102, 1));
    mapping.GetSystemHashes(hashes);
    EXPECT_EQ(hashes[0], MakeHash(100, 2));
    mapping.GetProbesetHashes(hashes);
    EXPECT_EQ(hashes.size(), 2u);
}

TEST(EnlightenSceneMapping, TerrainChunksGiveTheirGridCell)
{
    // Systems 1-4 are a 2 x 2 terrain whose renderer is 101.
    EnlightenSceneMapping mapping = MakeMapping(5, 0, 100);
    // All four chunk systems point at the single renderer record of the terrain, so the terrain's
    // id alone cannot tell the chunks apart; the system hash does.
    for (int32_t s = 1; s < 5; ++s)
        mapping.m_Systems[static_cast<size_t>(s)].rendererIndex = 1;
    EnlightenTerrainChunksInformation chunks;
    chunks.firstSystemId = 1;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    mapping.m_TerrainChunks.push_back(chunks);

    int32_t first = 0, x = 0, y = 0;
    ASSERT_TRUE(mapping.GetTerrainChunks(101, first, x, y));
    EXPECT_EQ(first, 1);
    // Renderer 100 belongs to system 0, while the only terrain entry starts at system 1.
    EXPECT_FALSE(mapping.GetTerrainChunks(100, first, x, y));
    Vector4f st;
    ASSERT_TRUE(mapping.GetTerrainChunkST(101, MakeHash(104, 1), st));
    // Hash 104 is system 4, chunk 4 - 1 = 3 of the grid. With two chunks in X that is column 1,
    // row 1, so each axis has scale 1/2 and offset 1/2. System 2 below is chunk 1: column 1, row
    // 0.
    EXPECT_EQ(st, Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(mapping.GetTerrainChunkST(101, MakeHash(102, 1), st));
    EXPECT_EQ(st, Vector4f(0.5f, 0.5f, 0.5f, 0.0f));
    EXPECT_FALSE(mapping.GetTerrainChunkST(101, MakeHash(100, 1), st));
    EXPECT_TRUE(mapping.GetTerrainChunkCounts(MakeHash(101, 1), x, y));
    // System 2 lies inside the terrain, but the counts are found only through the hash of its
    // first system.
    EXPECT_FALSE(mapping.GetTerrainChunkCounts(MakeHash(102, 1), x, y));
}

namespace
{
// A minimal concrete renderer whose answer about additional vertex channels can be switched by the
// test.
class LightmappedRenderer : public BaseRenderer
{
public:
    LightmappedRenderer() : BaseRenderer(kRendererMesh) {}
    int32_t AddAsRenderNode(RenderNodeQueue&, const RenderNodeContext&) override { return -1; }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    int32_t HasAdditionalVertexChannels() const override { return channels; }
    int32_t channels = 1;
};
}

TEST(EnlightenSceneMapping, ARendererWithItsOwnLightmapChannelsDividesOutItsScaleOffset)
{
    EnlightenRendererInformation information;
    information.dynamicLightmapSTInSystem = { 1, 1, 0, 0 };
    LightmappedRenderer renderer;
    renderer.m_LightmapTilingOffset = Vector4f(2, 2, 0.5f, 0.5f);
    // Scale is 1 / 2 = 0.5 and offset is 0 - 0.5 * 0.5 = -0.25. Applying both transforms to a
    // coordinate u restores the stored identity: (2u + 0.5) * 0.5 - 0.25 = u.
    EXPECT_EQ(GetDynamicLightmapSTForRenderer(&renderer, information), Vector4f(0.5f, 0.5f, -0.25f, -0.25f));
    renderer.channels = 0;
    // Without own channels, or without a renderer at all, the stored value comes back unchanged.
    EXPECT_EQ(GetDynamicLightmapSTForRenderer(&renderer, information), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(GetDynamicLightmapSTForRenderer(nullptr, information), Vector4f(1, 1, 0, 0));
}

TEST(EnlightenSceneMapping, ADamagedStoredMappingLoadsEmpty)
{
    struct Case
    {
        const char* what;
        void (*damage)(EnlightenSceneMapping&);
    };
    // The mapping under test has two systems, renderers and atlases, so valid indices are 0 and 1.
    // Each damage breaks one rule: for example, system 1 with two renderers would cover 1 and 2,
    // and a 2 x 1 terrain starting at system 1 would need system 2.
    const Case cases[] = {
        { "intact", [](EnlightenSceneMapping&) {} },
        { "system id past the systems", [](EnlightenSceneMapping& m) { m.m_Renderers[0].systemId = 2; } },
        { "renderers past the list", [](EnlightenSceneMapping& m) { m.m_Systems[1].rendererSize = 2; } },
        { "atlas past the list", [](EnlightenSceneMapping& m) { m.m_Systems[0].atlasIndex = -1; } },
        { "no chunks", [](EnlightenSceneMapping& m) { m.m_TerrainChunks.push_back({ 0, 0, 1 }); } },
        { "chunks past the systems", [](EnlightenSceneMapping& m) { m.m_TerrainChunks.push_back({ 1, 2, 1 }); } },
    };
    for (const Case& c : cases)
    {
        EnlightenSceneMapping stored = MakeMapping(2, 1, 100);
        c.damage(stored);
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
        EnlightenSceneMapping loaded;
        // Created before the read and anew for each case, so the error count below belongs to this
        // load alone.
        LogRecorder log;
        // The read itself succeeds even for damaged data; the damage shows as an empty mapping and
        // one logged error.
        ASSERT_TRUE(ReadBinaryBytes(loaded, bytes)) << c.what;
        // Compares the pointers, not the texts: only the first case holds that same pointer.
        const bool intact = c.what == cases[0].what;
        EXPECT_EQ(loaded.GetSystemCount(), intact ? 2 : 0) << c.what;
        // Nothing here calls BuildRendererIndex on the loaded mapping, so a hit shows that reading
        // rebuilt the index.
        EXPECT_EQ(loaded.FindRendererInformation(100) != nullptr, intact) << c.what;
        EXPECT_EQ(log.OfType(kLogTypeError).size(), intact ? 0u : 1u) << c.what;
    }
}
