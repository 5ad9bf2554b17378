#include "Runtime/Camera/RenderLoops/ReflectionProbeConstants.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"

namespace
{
// Two probes with boxes, textures, decodes and positions of their own, probe 0 weighted 0.75.
ReflectionProbeNodeData TwoProbes()
{
    ReflectionProbeNodeData record {};
    for (int32_t probe = 0; probe < 2; ++probe)
    {
        ReflectionProbeNodeEntry& entry = record.probes[probe];
        const float offset = 10.0f * float(probe);
        entry.center = Vector3f(1 + offset, 2 + offset, 3 + offset);
        entry.extents = Vector3f(0.5f, 1.0f, 2.0f);
        entry.texture = 40u + uint32_t(probe);
        for (int32_t i = 0; i < 4; ++i)
            entry.hdrDecode[i] = offset + float(i);
        entry.position = Vector3f(-1 - offset, -2, -3);
        entry.boxProjection = probe == 0 ? 1.0f : 0.0f;
    }
    record.blendWeight = 0.75f;
    return record;
}

const Vector4f& BuiltinVector(const std::string& name)
{
    return GetGfxDevice().GetBuiltinParamValues().vectors[GetBuiltinVectorIndex(name.c_str())];
}

int32_t BuiltinTextureID(const char* name)
{
    int32_t index = -1;
    FindBuiltinTexture(name, &index);
    return GetGfxDevice().GetBuiltinParamValues().textures[index].words[0];
}
}

// Each probe's vectors land in its own built-ins: box max with w 1, box min with the blend weight
// for probe 0 and 1 for probe 1, the position with the box-projection flag; both cubes are bound,
// and the open batch is drawn before the values change.
TEST(ReflectionProbeConstants, ApplyWritesBothProbesVectorsAndTexturesAfterEndingTheBatch)
{
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    {
        RenderNode node;
        RenderNodeQueue queue(&node, 1);
        RenderNodeBatcher batcher(nullptr, queue, true, false, false);
        batcher.BeginPass(1, false, kShaderBatchingAllowed);
        batcher.Add(BatchDrawEntry { 0, 0 });
        ReflectionProbeConstants::Apply(batcher, GetGfxDevice(), TwoProbes());
        EXPECT_EQ(batcher.GetPendingCount(), 0u);

        struct Case
        {
            const char* suffix;
            Vector4f probe0, probe1;
        };
        const Case cases[] = {
            { "_HDR", Vector4f(0, 1, 2, 3), Vector4f(10, 11, 12, 13) },
            { "_BoxMax", Vector4f(1.5f, 3, 5, 1), Vector4f(11.5f, 13, 15, 1) },
            { "_BoxMin", Vector4f(0.5f, 1, 1, 0.75f), Vector4f(10.5f, 11, 11, 1) },
            { "_ProbePosition", Vector4f(-1, -2, -3, 1), Vector4f(-11, -2, -3, 0) },
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(BuiltinVector(std::string("vorel_SpecCube0") + c.suffix), c.probe0) << c.suffix;
            EXPECT_EQ(BuiltinVector(std::string("vorel_SpecCube1") + c.suffix), c.probe1) << c.suffix;
        }
        EXPECT_EQ(BuiltinTextureID("vorel_SpecCube0"), 40);
        EXPECT_EQ(BuiltinTextureID("vorel_SpecCube1"), 41);
    }
    DestroyGfxDevice();
}

// A reset record reads as no probe: every vector zero but the two box max w and probe 1's box min
// w, which are 1, written straight into the device's built-ins.
TEST(ReflectionProbeConstants, ResetZeroesTheRecordAndWritesItsVectors)
{
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    ReflectionProbeConstants::WriteVectors(GetGfxDevice(), TwoProbes());
    ReflectionProbeNodeData record = TwoProbes();
    ReflectionProbeConstants::Reset(record, GetGfxDevice());
    EXPECT_EQ(record.probes[0].texture, 0u);
    EXPECT_EQ(record.probes[1].texture, 0u);
    EXPECT_EQ(record.blendWeight, 0.0f);
    for (const char* probe : { "vorel_SpecCube0", "vorel_SpecCube1" })
    {
        const std::string name = probe;
        const float boxMinW = name == "vorel_SpecCube1" ? 1.0f : 0.0f;
        EXPECT_EQ(BuiltinVector(name + "_HDR"), Vector4f(0, 0, 0, 0)) << name;
        EXPECT_EQ(BuiltinVector(name + "_BoxMax"), Vector4f(0, 0, 0, 1)) << name;
        EXPECT_EQ(BuiltinVector(name + "_BoxMin"), Vector4f(0, 0, 0, boxMinW)) << name;
        EXPECT_EQ(BuiltinVector(name + "_ProbePosition"), Vector4f(0, 0, 0, 0)) << name;
    }
    DestroyGfxDevice();
}
