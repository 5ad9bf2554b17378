/*
 * Runs two nodes through the trackers on a null graphics device and reads back a built-in shader
 * vector to see whether the volume step wrote it. The fixture supplies a scene with one proxy
 * volume; the test repeats the pair with and without the light probe flag.
 */
#include "Runtime/Camera/RenderLoops/LitNodeTrackers.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"

namespace
{
class LitNodeTrackersTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
        m_Scene = NewObjectWithLabel<SharedRendererScene>(kMemTempJobAlloc, kMemTempJobAlloc);
        LightProbeProxyVolumeFrameData volume;
        volume.combinedTexture.m_ID = 70;
        volume.realtimeTexture.m_ID = 71;
        volume.boxExtents = Vector3f(1, 1, 1);
        m_Scene->proxyVolumes.push_back(volume);
    }
    void TearDown() override
    {
        // Teardown reverses SetUp: the scene goes first, while the device still exists.
        m_Scene->Release();
        DestroyGfxDevice();
    }

    static float VolumeUse()
    {
        // Only x is compared: 1 after a node with a volume, 0 after one without.
        return GetGfxDevice().GetBuiltinParamValues().vectors[GetBuiltinVectorIndex("vorel_ProbeVolumeParams")].x;
    }

    SharedRendererScene* m_Scene = nullptr;
};
}

// The G-buffer and pre-pass loops light nodes of a proxy volume with it where the scene has light
// probes, and leave the volume values alone where it has none; Update answers the node's
// lighting mode.
TEST_F(LitNodeTrackersTest, NodesOfAProxyVolumeGetItsValuesOnlyInScenesWithLightProbes)
{
    RenderNode nodes[2];
    // Index 0 picks the single volume from SetUp; 0xFFFF means none.
    nodes[0].lightProbeProxyVolumeIndex = 0;
    nodes[1].lightProbeProxyVolumeIndex = 0xFFFF;
    RenderNodeQueue queue(nodes, 2);
    struct Case
    {
        uint32_t probeFlags;
        float first, second;
    };
    // With the flag, the preset 5 turns into 1, then 0. Without it no volume tracker is made, so 5
    // survives both updates.
    const Case cases[] = { { kLightProbesExist, 1.0f, 0.0f }, { 0, 5.0f, 5.0f } };
    for (const Case& c : cases)
    {
        // Must precede the trackers, whose constructor reads the flags once to decide on the
        // volume tracker.
        m_Scene->lighting.probeFlags = c.probeFlags;
        // What a loop that leaves the values alone keeps.
        GetGfxDevice().SetBuiltinVector(GetBuiltinVectorIndex("vorel_ProbeVolumeParams"), Vector4f(5, 0, 0, 0));
        RenderNodeBatcher batcher(nullptr, queue, false, true, false);
        ShaderPassContext passContext;
        LitNodeTrackers trackers(batcher, passContext, GetGfxDevice(), m_Scene->lighting, m_Scene);
        // The expected mode assumes no realtime GI, matching a scene whose realtimeGI is 0.
        EXPECT_EQ(trackers.Update(nodes[0]), GetNodeLightingMode(c.probeFlags, nodes[0], false)) << c.probeFlags;
        EXPECT_EQ(VolumeUse(), c.first) << c.probeFlags;
        trackers.Update(nodes[1]);
        EXPECT_EQ(VolumeUse(), c.second) << c.probeFlags;
    }
}
