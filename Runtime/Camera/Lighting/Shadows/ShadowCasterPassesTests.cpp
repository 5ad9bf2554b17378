/*
 * Checks the caster collection on small scenes: which nodes become items, how pass ranges and
 * sub-mesh indices come out, and which casters the returned bounds cover. The boxes reach 0.5 to
 * either side of a node's z, which is where the expected half units come from.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Testing/Rendering/RenderPassTestScene.h"

namespace
{
class ShadowCasterPassesTest : public RenderPassTest
{
protected:
    void SetUp() override
    {
        RenderPassTest::SetUp();
        Matrix4x4f worldToClip;
        worldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        // With a projection and no view matrix, the planes are those of a camera at the origin
        // that sees z from -0.3 to -100.
        ExtractProjectionPlanes(worldToClip, m_CullInfo.viewPlanes);
    }

    CameraShadowCullInfo m_CullInfo;
};

TEST_F(ShadowCasterPassesTest, EveryCasterPassIsFoundAndBoundsPreferCastersInView)
{
    Shader* caster = MakeShader({"FORWARDBASE", "SHADOWCASTER"}, "Opaque");
    Shader* litOnly = MakeShader({"FORWARDBASE"}, "Opaque");
    AddNode(-5.0f, {{caster, -1}, {litOnly, -1}});     // in view
    AddNode(50.0f, {{caster, -1}});                    // behind the camera
    AddNode(-8.0f, {{litOnly, -1}, {nullptr, -1}});    // casts nothing
    RenderNode& batched = AddNode(-20.0f, {{caster, -1}, {caster, -1}, {caster, -1}});
    // Three slots over two sub-meshes, so the third slot has to be clamped.
    batched.firstSubMesh = 4;
    batched.subMeshCount = 2;

    dynamic_array<ShadowCasterItem> items(kMemTempJobAlloc);
    dynamic_array<ShadowCasterPassItem> passes(kMemTempJobAlloc);
    const MinMaxAABB bounds = CollectShadowCasterPasses(m_Scene->nodes, m_CullInfo, kLightDirectional, items, passes);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].nodeIndex, 0u);
    EXPECT_EQ(items[1].nodeIndex, 1u);
    EXPECT_EQ(items[2].nodeIndex, 3u);
    // Nodes 0 and 1 give one pass each, so the three passes of the batched node start at 2.
    EXPECT_EQ(items[2].firstPass, 2u);
    EXPECT_EQ(items[2].endPass, 5u);
    EXPECT_EQ(items[0].cascadeMask, 1u);
    ASSERT_EQ(passes.size(), 5u);
    EXPECT_EQ(passes[0].shader, caster);
    // Slots past a batched node's sub-meshes draw its last one.
    EXPECT_EQ(passes[2].subMeshIndex, 4);
    EXPECT_EQ(passes[3].subMeshIndex, 5);
    EXPECT_EQ(passes[4].subMeshIndex, 5);
    // The node behind the camera does not widen a directional light's bounds.
    EXPECT_EQ(bounds.m_Max.z, -4.5f);
    EXPECT_EQ(bounds.m_Min.z, -20.5f);

    items.clear();
    passes.clear();
    // A point light does not prefer casters in view, so the node at 50 counts and the upper edge
    // is 50 + 0.5.
    const MinMaxAABB pointBounds = CollectShadowCasterPasses(m_Scene->nodes, m_CullInfo, kLightPoint, items, passes);
    EXPECT_EQ(pointBounds.m_Max.z, 50.5f);
}

TEST_F(ShadowCasterPassesTest, OnlyCastersOutOfViewStillGiveBounds)
{
    Shader* caster = MakeShader({"SHADOWCASTER"}, "Opaque");
    AddNode(50.0f, {{caster, -1}});
    dynamic_array<ShadowCasterItem> items(kMemTempJobAlloc);
    dynamic_array<ShadowCasterPassItem> passes(kMemTempJobAlloc);
    // Nothing is in view here, so the bounds fall back to the caster behind the camera.
    const MinMaxAABB bounds = CollectShadowCasterPasses(m_Scene->nodes, m_CullInfo, kLightDirectional, items, passes);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(bounds.m_Min.z, 49.5f);
    EXPECT_EQ(bounds.m_Max.z, 50.5f);
}
}
