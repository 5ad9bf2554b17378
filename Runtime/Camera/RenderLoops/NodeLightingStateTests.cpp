#include "Runtime/Camera/RenderLoops/NodeLightingState.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/ReflectionProbeConstants.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
RenderNode MakeNode(uint32_t probeUsage, uint16_t lightmap, uint16_t realtimeLightmap = 0xFFFF, uint8_t lodMask = 0)
{
    RenderNode node;
    node.rendererFlags = kRendererMesh | (probeUsage << kLightProbeUsageShift);
    node.lightmapIndex = lightmap;
    node.lightmapIndexDynamic = realtimeLightmap;
    node.lodMask = lodMask;
    return node;
}

const Vector4f& BuiltinVector(const char* name)
{
    int32_t index = -1;
    FindBuiltinVector(name, &index);
    return GetGfxDevice().GetBuiltinParamValues().vectors[index];
}

// Installs a null device for the fixture's lifetime; made before the batcher that reads it.
struct NullDeviceScope
{
    NullDeviceScope() { InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice)); }
    ~NullDeviceScope() { DestroyGfxDevice(); }
};

// A batcher over one drawable node, with an applied pass, as a render loop holds it.
struct TrackerFixture : testing::Test
{
    TrackerFixture() : queue(&node, 1), batcher(nullptr, queue, true, false, false) { batcher.BeginPass(1, false, kShaderBatchingAllowed); }

    // Whether the last update pushed: a push leaves values in the batch sheet until the next item.
    bool TakePushed()
    {
        const bool pushed = batcher.GetBatchProperties().GetPropertyCount() != 0;
        batcher.Add(BatchDrawEntry { 0, 0 });
        return pushed;
    }

    NullDeviceScope device;
    RenderNode node;
    RenderNodeQueue queue;
    RenderNodeBatcher batcher;
    ShaderPassContext context;
};
}

TEST(NodeLightingMode, FromLightmapsProbeUsageAndSceneProbes)
{
    struct Case
    {
        uint32_t usage;
        uint16_t lightmap, realtimeLightmap;
        uint8_t lodMask;
        uint32_t probeFlags;
        bool realtimeGI;
        int32_t mode;
    };
    const uint32_t kTetra = kLightProbesExist | kLightProbesTetrahedralized;
    const Case cases[] = {
        { 4, 2, 0xFFFF, 0, kTetra, false, 5 },     // custom probes win over a static lightmap
        { 4, 2, 7, 0, kTetra, false, 0 },          // but not over a real-time one
        { 1, 0xFFFF, 0xFFFE, 0, kTetra, false, 4 },  // 0xFFFE is no lightmap
        { 1, 0xFFFF, 0xFFFF, 0, kLightProbesExist, false, 1 },  // blended probes need tetrahedra
        { 3, 0xFFFF, 0xFFFF, 0, kLightProbesExist, false, 4 },
        { 0, 0xFFFF, 0xFFFF, 0, kTetra, false, 1 },
        { 1, 3, 0xFFFF, 0, kTetra, false, 0 },
        { 1, 3, 0xFFFF, 2, kTetra, true, 3 },      // a LOD level above 0 with real-time GI
        { 1, 0xFFFF, 0xFFFF, 2, kTetra, true, 4 },
        { 1, 3, 0xFFFF, 1, kTetra, true, 0 },
    };
    for (const Case& c : cases)
    {
        const RenderNode node = MakeNode(c.usage, c.lightmap, c.realtimeLightmap, c.lodMask);
        EXPECT_EQ(GetNodeLightingMode(c.probeFlags, node, c.realtimeGI), c.mode) << c.usage << " " << c.lightmap << " " << c.realtimeLightmap << " " << int(c.lodMask);
    }
}

TEST_F(TrackerFixture, SHIsPushedOnlyWhenItOrTheKeywordChanges)
{
    SHTracker tracker(batcher, context);
    EXPECT_FALSE(context.keywords.IsEnabled(kShaderKeywordLightprobeSH));
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    ambient.GetCoefficient(0, 0) = 0.5f;

    tracker.Update(ambient, nullptr, kNodeLightingAmbientOnly, nullptr);
    EXPECT_TRUE(TakePushed());
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordLightprobeSH));
    Vector4f expected[SphericalHarmonicsL2::kShaderConstantCount];
    ambient.GetShaderConstants(expected);
    EXPECT_EQ(BuiltinVector("vorel_SHAr"), expected[0]);

    tracker.Update(ambient, nullptr, kNodeLightingAmbientOnly, nullptr);
    EXPECT_FALSE(TakePushed());
    // Lightmapped nodes: neutral constants with the keyword off, once.
    tracker.Update(ambient, nullptr, kNodeLightingLightmapped, nullptr);
    EXPECT_TRUE(TakePushed());
    EXPECT_FALSE(context.keywords.IsEnabled(kShaderKeywordLightprobeSH));
    EXPECT_EQ(BuiltinVector("vorel_SHC"), Vector4f(0, 0, 0, 1));
    tracker.Update(ambient, nullptr, kNodeLightingLightmapped, nullptr);
    EXPECT_FALSE(TakePushed());
    // Custom probes with the neutral values differ from it by the keyword alone.
    tracker.Update(ambient, nullptr, kNodeLightingCustomProbes, nullptr);
    EXPECT_TRUE(TakePushed());
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordLightprobeSH));
}

TEST_F(TrackerFixture, LightmapScaleOffsetsIdentityForStaticBatchesAndUnlitNodes)
{
    LightmapSTTracker tracker(batcher);
    RenderNode lit = MakeNode(0, 1);
    lit.lightmapST = Vector4f(0.5f, 0.5f, 0.25f, 0);
    lit.lightmapSTDynamic = Vector4f(2, 2, 0, 0.5f);
    tracker.Update(lit);
    EXPECT_TRUE(TakePushed());
    EXPECT_EQ(BuiltinVector("vorel_LightmapST"), lit.lightmapST);
    EXPECT_EQ(BuiltinVector("vorel_DynamicLightmapST"), lit.lightmapSTDynamic);

    RenderNode batched = lit;
    batched.subMeshCount = 3;
    tracker.Update(batched);
    EXPECT_TRUE(TakePushed());
    EXPECT_EQ(BuiltinVector("vorel_LightmapST"), Vector4f(1, 1, 0, 0));
    tracker.Update(MakeNode(0, 0xFFFF));
    EXPECT_FALSE(TakePushed());
}

TEST_F(TrackerFixture, OcclusionFromModeSheetOrProbes)
{
    OcclusionTracker tracker(batcher);
    EXPECT_EQ(BuiltinVector("vorel_ProbesOcclusion"), Vector4f(0, 0, 0, 0));
    tracker.Update(true, kNodeLightingLightmapped, nullptr, nullptr);
    EXPECT_TRUE(TakePushed());
    EXPECT_EQ(BuiltinVector("vorel_ProbesOcclusion"), Vector4f(1, 1, 1, 1));
    const Vector4f probes(0.25f, 1, 1, 1);
    tracker.Update(false, kNodeLightingProbes, nullptr, &probes);
    EXPECT_FALSE(TakePushed());
    tracker.Update(true, kNodeLightingProbes, nullptr, &probes);
    EXPECT_TRUE(TakePushed());
    EXPECT_EQ(BuiltinVector("vorel_ProbesOcclusion"), probes);

    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinVector("vorel_ProbesOcclusion", &index));
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(static_cast<int32_t>(kBuiltinPropertyVector | static_cast<uint32_t>(index)), Vector4f(0, 0.5f, 1, 1), 0);
    tracker.Update(true, kNodeLightingCustomProbes, &sheet, &probes);
    EXPECT_TRUE(TakePushed());
    EXPECT_EQ(BuiltinVector("vorel_ProbesOcclusion"), Vector4f(0, 0.5f, 1, 1));
}

// The base pass's light colour follows the node's main light occlusion weight: a move of at most
// 1e-6 pushes nothing and keeps the batch open; a larger one draws the pending items first and
// pushes colour x weight; without a main light the colour is 0, pushed once the weight moves.
TEST_F(TrackerFixture, MainLightColorIsPushedWhenTheOcclusionWeightMovesBeyondOneMillionth)
{
    node.capabilityFlags = kRenderNodeDynamicBatching;   // items wait in the batch
    SharedLightData light(kMemTempAlloc);
    light.shaderConstants.color = Vector4f(0.8f, 0.4f, 0.2f, 1.0f);
    CulledLightRecord mainLight;
    mainLight.light = &light;
    MainLightColorTracker tracker(batcher);

    struct Step
    {
        bool hasMainLight;
        float weight;
        bool pushed;
    };
    const Step steps[] = {
        { true, 0.5f, true },
        { true, 0.5000005f, false },
        { true, 0.6f, true },
        { false, 0.6f, false },
        { false, 1.0f, true },
    };
    Vector4f expected(0, 0, 0, 0);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.hasMainLight << " " << step.weight);
        batcher.Add(BatchDrawEntry { 0, 0 });
        ASSERT_EQ(batcher.GetPendingCount(), 1u);
        NodeLightSetup setup {};
        setup.mainLight = step.hasMainLight ? &mainLight : nullptr;
        setup.mainLightOcclusion = step.weight;
        tracker.Update(setup);
        if (step.pushed)
            expected = step.hasMainLight ? light.shaderConstants.color * step.weight : Vector4f(0, 0, 0, 0);
        EXPECT_EQ(batcher.GetPendingCount(), step.pushed ? 0u : 1u);
        EXPECT_EQ(BuiltinVector("_LightColor0"), expected);
        batcher.Flush();
        batcher.GetBatchProperties().Clear(true);
    }
    mainLight.light = nullptr;
}

// A node's probes are applied only when their record differs from the last applied one.
TEST_F(TrackerFixture, ReflectionProbesAreAppliedOnlyWhenTheRecordChanges)
{
    ReflectionProbeTracker tracker(batcher, GetGfxDevice());
    ReflectionProbeNodeData record {};
    record.probes[0].texture = 7;
    record.blendWeight = 1.0f;
    tracker.Update(record);
    EXPECT_TRUE(TakePushed());
    EXPECT_EQ(BuiltinVector("vorel_SpecCube0_BoxMin").w, 1.0f);
    tracker.Update(record);
    EXPECT_FALSE(TakePushed());
    record.blendWeight = 0.25f;
    tracker.Update(record);
    EXPECT_TRUE(TakePushed());
    EXPECT_EQ(BuiltinVector("vorel_SpecCube0_BoxMin").w, 0.25f);
}
