/*
 * Drives the tracker on a null graphics device and checks what it leaves in the device's built-in
 * shader values. The small readers look a vector, matrix or texture up by name in the current
 * device, so they need a device alive and see the effect of the latest push. Volume() supplies one
 * record whose extents are powers of two, which lets the tests compare floats exactly. Two tests
 * build a batcher and then a tracker that refers to it; the extents test needs neither, as
 * GetVectors is static.
 */
#include "Runtime/Camera/RenderLoops/ProbeVolumeTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"

namespace
{
const BuiltinShaderParamValues& DeviceBuiltins()
{
    return GetGfxDevice().GetBuiltinParamValues();
}

const Vector4f& VolumeVector(const char* name)
{
    return DeviceBuiltins().vectors[GetBuiltinVectorIndex(name)];
}

const Matrix4x4f& VolumeMatrix(const char* name)
{
    return DeviceBuiltins().matrices[GetBuiltinMatrixIndex(name)];
}

// Compares bytes, so even 0 and -0 would differ; the expected translation is built with the same
// SetTranslate call as the record's to match exactly.
bool SameVolumeMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(&a, &b, sizeof(Matrix4x4f)) == 0;
}

uint32_t BoundVolumeTexture()
{
    // The name has to be a known built-in texture, because the index is used for the lookup
    // without a check.
    int32_t index = -1;
    FindBuiltinTexture("vorel_ProbeVolumeSH", &index);
    return DeviceBuiltins().textures[index].words[0];
}

// A world-space box at (1, 2, 3) with extents (0.5, 1, 2), textures 70 (combined) and 71 (real-time).
LightProbeProxyVolumeFrameData Volume()
{
    LightProbeProxyVolumeFrameData record;
    record.combinedTexture.m_ID = 70;
    record.realtimeTexture.m_ID = 71;
    record.texelSizeX = 0.125f;
    record.boxCentre = Vector3f(1, 2, 3);
    record.boxExtents = Vector3f(0.5f, 1, 2);
    // The translation is minus the centre, so the box's centre maps to the origin.
    record.worldToVolume.SetTranslate(Vector3f(-1, -2, -3));
    record.localSpace = false;
    return record;
}

class ProbeVolumeTrackerTest : public ::testing::Test
{
public:
    // A new device for each test means no values carry over. Trackers and batchers are locals of
    // the test bodies, so they are gone before TearDown destroys the device.
    void SetUp() override { InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice)); }
    void TearDown() override { DestroyGfxDevice(); }
};
}

// A node of a volume gets the volume's box, matrix and texture (the real-time one for probe mode
// 3); a node without one, or with an index past this frame's records, gets the record of no volume.
TEST_F(ProbeVolumeTrackerTest, NodesGetTheirVolumesValuesAndOthersTheDefaultRecord)
{
    const LightProbeProxyVolumeFrameData volumes[] = { Volume() };
    // The default textures' ids are read from this record rather than written out as numbers.
    const LightProbeProxyVolumeFrameData none = MakeDefaultProxyVolumeFrameData();
    Matrix4x4f toVolume;
    toVolume.SetTranslate(Vector3f(-1, -2, -3));
    RenderNode node;
    RenderNodeQueue queue(&node, 1);
    RenderNodeBatcher batcher(nullptr, queue, true, false, false);
    ProbeVolumeTracker tracker(batcher, GetGfxDevice(), volumes, 1);
    // Checked before any Update, so these values can only come from the push in the constructor.
    EXPECT_EQ(VolumeVector("vorel_ProbeVolumeParams"), Vector4f(0, 1, 1, 0)) << "starts with no volume";
    EXPECT_EQ(VolumeVector("vorel_ProbeVolumeSizeInv"), Vector4f(1, 1, 1, 0));
    EXPECT_EQ(BoundVolumeTexture(), none.combinedTexture.m_ID);

    struct Case
    {
        int32_t volume;
        uint32_t probeMode;
        Vector4f min, sizeInv, params;
        bool identity;
        uint32_t texture;
    };
    // The rows run in order on one tracker: the second changes only the probe mode, the third only
    // the volume. Index 1 in the last row equals the record count and so is the first one out of
    // range. For the box, min is (1 - 0.5, 2 - 1, 3 - 2) and size inverse is (0.5 / 0.5, 0.5 / 1,
    // 0.5 / 2).
    const Case cases[] = {
        { 0, 4, Vector4f(0.5f, 1, 1, 0), Vector4f(1, 0.5f, 0.25f, 0), Vector4f(1, 0, 0.125f, 0), false, 70 },
        { 0, 3, Vector4f(0.5f, 1, 1, 0), Vector4f(1, 0.5f, 0.25f, 0), Vector4f(1, 0, 0.125f, 0), false, 71 },
        { -1, 3, Vector4f(-INFINITY, -INFINITY, -INFINITY, 0), Vector4f(1, 1, 1, 0), Vector4f(0, 1, 1, 0), true, none.realtimeTexture.m_ID },
        { 1, 4, Vector4f(-INFINITY, -INFINITY, -INFINITY, 0), Vector4f(1, 1, 1, 0), Vector4f(0, 1, 1, 0), true, none.combinedTexture.m_ID },
    };
    for (const Case& c : cases)
    {
        tracker.Update(c.volume, c.probeMode);
        EXPECT_EQ(VolumeVector("vorel_ProbeVolumeMin"), c.min) << c.volume << " " << c.probeMode;
        EXPECT_EQ(VolumeVector("vorel_ProbeVolumeSizeInv"), c.sizeInv) << c.volume << " " << c.probeMode;
        EXPECT_EQ(VolumeVector("vorel_ProbeVolumeParams"), c.params) << c.volume << " " << c.probeMode;
        EXPECT_TRUE(SameVolumeMatrix(VolumeMatrix("vorel_ProbeVolumeWorldToObject"), c.identity ? Matrix4x4f::identity : toVolume)) << c.volume << " " << c.probeMode;
        EXPECT_EQ(BoundVolumeTexture(), c.texture) << c.volume << " " << c.probeMode;
    }
}

// A volume with vanishing extents keeps unit scales rather than dividing by zero.
TEST_F(ProbeVolumeTrackerTest, VanishingExtentsKeepUnitScales)
{
    LightProbeProxyVolumeFrameData flat = Volume();
    flat.boxExtents = Vector3f::zero;
    Vector4f vectors[ProbeVolumeTracker::kVectorCount];
    ProbeVolumeTracker::GetVectors(flat, true, vectors);
    EXPECT_EQ(vectors[1], Vector4f(1, 1, 1, 0));
    // The parameters still say that a volume is in use; only the scales fall back to one.
    EXPECT_EQ(vectors[2], Vector4f(1, 0, 0.125f, 0));
}

// Values change only between batches, and only when the volume or the probe mode does: a node of
// the same pair joins the open batch.
TEST_F(ProbeVolumeTrackerTest, OnlyAChangedVolumeOrProbeModeEndsTheOpenBatch)
{
    // Both records hold the same values, so the step from volume 0 to 1 shows that the index
    // decides, not the contents.
    const LightProbeProxyVolumeFrameData volumes[] = { Volume(), Volume() };
    RenderNode node;
    node.capabilityFlags = kRenderNodeDynamicBatching;
    RenderNodeQueue queue(&node, 1);
    RenderNodeBatcher batcher(nullptr, queue, true, false, false);
    ProbeVolumeTracker tracker(batcher, GetGfxDevice(), volumes, 2);
    batcher.BeginPass(1, false, kShaderBatchingAllowed);
    struct Step
    {
        int32_t volume;
        uint32_t probeMode;
        bool ends;
    };
    // The first step matches the tracker's initial state of volume -1 and mode 0. Index 7 is out
    // of range and ends the batch after volume 1, yet the following -1 does not: both count as no
    // volume.
    const Step steps[] = { { -1, 0, false }, { 0, 0, true }, { 0, 0, false }, { 0, 3, true }, { 1, 3, true }, { 7, 3, true }, { -1, 3, false } };
    for (const Step& step : steps)
    {
        // Adding an entry before each update ensures there is something pending, so a count of
        // zero afterwards means this update ended the batch.
        batcher.Add(BatchDrawEntry { 0, 0 });
        tracker.Update(step.volume, step.probeMode);
        EXPECT_EQ(batcher.GetPendingCount() == 0u, step.ends) << step.volume << " " << step.probeMode;
    }
}
