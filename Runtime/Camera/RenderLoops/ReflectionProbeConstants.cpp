/*
 * Turns a node's reflection-probe record into consecutive built-in vectors and a pair of cube
 * textures. Apply sends them through the batcher for drawing, while WriteVectors and Reset write
 * the vectors straight to the device. These paths share GetVectors, so the layout is decided in
 * one place.
 */
#include "Runtime/Camera/RenderLoops/ReflectionProbeConstants.h"

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"

namespace
{
const int32_t kTextureDimensionCube = 4;

int32_t FirstVector()
{
    // Looked up by name once; the other vectors are reached by offset, so they must follow this
    // one in the built-in table in GetVectors' order.
    static const int32_t s_First = GetBuiltinVectorIndex("vorel_SpecCube0_HDR");
    return s_First;
}
}

void ReflectionProbeConstants::GetVectors(const ReflectionProbeNodeData& record, Vector4f out[kVectorCount])
{
    for (int32_t probe = 0; probe < 2; ++probe)
    {
        const ReflectionProbeNodeEntry& entry = record.probes[probe];
        const Vector3f high = entry.center + entry.extents;
        const Vector3f low = entry.center - entry.extents;
        // Probe 0 fills out[0] to out[3] and probe 1 fills out[4] to out[7].
        Vector4f* vectors = out + 4 * probe;
        vectors[0] = Vector4f(entry.hdrDecode[0], entry.hdrDecode[1], entry.hdrDecode[2], entry.hdrDecode[3]);
        vectors[1] = Vector4f(high.x, high.y, high.z, 1.0f);
        vectors[2] = Vector4f(low.x, low.y, low.z, probe == 0 ? record.blendWeight : 1.0f);
        vectors[3] = Vector4f(entry.position.x, entry.position.y, entry.position.z, entry.boxProjection);
    }
}

void ReflectionProbeConstants::Apply(RenderNodeBatcher& batcher, GfxDevice& device, const ReflectionProbeNodeData& record)
{
    // The second cube's slot must directly follow the first's, as it is addressed by adding the
    // probe number.
    static const int32_t firstTexture = [] {
        int32_t index = -1;
        FindBuiltinTexture("vorel_SpecCube0", &index);
        return index;
    }();
    Vector4f vectors[kVectorCount];
    GetVectors(record, vectors);
    // Pushed before the textures are bound, so entries still pending draw with the old cubes.
    batcher.PushBuiltinVectors(FirstVector(), vectors, kVectorCount);
    for (int32_t probe = 0; probe < 2; ++probe)
        SetBuiltinTextureProperty(device, firstTexture + probe, static_cast<int32_t>(record.probes[probe].texture), kTextureDimensionCube);
}

void ReflectionProbeConstants::WriteVectors(GfxDevice& device, const ReflectionProbeNodeData& record)
{
    Vector4f vectors[kVectorCount];
    GetVectors(record, vectors);
    for (int32_t i = 0; i < kVectorCount; ++i)
        device.SetBuiltinVector(FirstVector() + i, vectors[i]);
}

void ReflectionProbeConstants::Reset(ReflectionProbeNodeData& record, GfxDevice& device)
{
    record = ReflectionProbeNodeData {};
    // Textures bound earlier stay bound; only the vectors are rewritten.
    WriteVectors(device, record);
}
