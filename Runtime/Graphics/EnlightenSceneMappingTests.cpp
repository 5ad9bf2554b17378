#include "Runtime/Graphics/EnlightenSceneMapping.h"

#include <gtest/gtest.h>

namespace
{
// A scene's mapping: systemCount systems of one renderer each, every system in its own atlas,
// and probeSets probe sets; renderer ids start at firstRenderer.
EnlightenSceneMapping MakeMapping(int32_t systemCount, int32_t probeSets, InstanceID firstRenderer)
{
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
        system.atlasIndex = s;
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = s;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    mapping.m_Probesets.resize_initialized(static_cast<size_t>(probeSets));
    mapping.BuildRendererIndex();
    return mapping;
}
}

TEST(EnlightenSceneMapping, AppendingMovesTheNewReferencesPastTheExistingRecords)
{
    EnlightenSceneMapping mapping = MakeMapping(5, 2, 100);
    mapping.ResetSceneRanges(1);
    mapping.Append(2, MakeMapping(3, 1, 200));

    ASSERT_EQ(mapping.GetSystemCount(), 8);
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
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(shift)), 5);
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
    const SceneLightmapRange& last = mapping.GetSceneRanges()[1];
    EXPECT_EQ(last.first, 2);
    EXPECT_EQ(last.secondFirst, 1);

    const uint64_t none = mapping.RemoveSceneRange(mapping.FindSceneRange(3));
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(none)), -1);
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(none >> 32)), 0);
    EXPECT_EQ(mapping.RemoveSceneRange(7), 0xFFFFFFFFu);
}

TEST(EnlightenSceneMapping, ARepeatedRendererIdFindsTheFirstEntry)
{
    EnlightenSceneMapping mapping = MakeMapping(2, 0, 100);
    mapping.m_Renderers[1].renderer = 100;
    mapping.BuildRendererIndex();
    ASSERT_NE(mapping.FindRendererInformation(100), nullptr);
    EXPECT_EQ(mapping.FindRendererInformation(100)->systemId, 0);
}
