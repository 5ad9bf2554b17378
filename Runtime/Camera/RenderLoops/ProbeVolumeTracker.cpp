/*
 * Sends the light probe proxy volume of the current node to the device and skips the work while
 * volume and mode stay the same. Update reduces the request to a valid index or -1 and compares it
 * with the last push; Push computes the vectors, sends everything and records what it sent.
 */
#include "Runtime/Camera/RenderLoops/ProbeVolumeTracker.h"

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"

namespace
{
const int32_t kTextureDimension3D = 3;
// Extents whose squared length is at most this sample no box: the shaders get unit scales.
const float kMinSquaredExtents = 9.9999994e-11f;
}

// Keeps the pointer to the volume records, so the array must outlive the tracker.
ProbeVolumeTracker::ProbeVolumeTracker(RenderNodeBatcher& batcher, GfxDevice& device, const LightProbeProxyVolumeFrameData* volumes, uint32_t volumeCount)
    : m_Batcher(batcher)
    , m_Device(device)
    , m_Volumes(volumes)
    , m_VolumeCount(volumes != nullptr ? volumeCount : 0)
    , m_Default(MakeDefaultProxyVolumeFrameData())
{
    // Sends the default record at once, so the remembered state matches the device before the
    // first Update.
    Push(-1, 0);
}

void ProbeVolumeTracker::Update(int32_t volumeIndex, uint32_t probeMode)
{
    // With two volumes, index 5 becomes -1 and shares the default's cached state.
    if (volumeIndex < 0 || static_cast<uint32_t>(volumeIndex) >= m_VolumeCount)
        volumeIndex = -1;
    // The mode counts too, because it selects the texture.
    if (volumeIndex == m_LastVolume && probeMode == m_LastMode)
        return;
    Push(volumeIndex, probeMode);
}

// Gives the box's low corner and one over its full size. Centre x 10 and extent 2 give low 8 and
// scale 0.25, so x = 11 maps to 0.75.
void ProbeVolumeTracker::GetVectors(const LightProbeProxyVolumeFrameData& record, bool usesVolume, Vector4f out[kVectorCount])
{
    const Vector3f& e = record.boxExtents;
    const Vector3f low = record.boxCentre - e;
    out[0] = Vector4f(low.x, low.y, low.z, 0.0f);
    if (usesVolume && SqrMagnitude(e) > kMinSquaredExtents)
        out[1] = Vector4f(0.5f / e.x, 0.5f / e.y, 0.5f / e.z, 0.0f);
    else
        out[1] = Vector4f(1.0f, 1.0f, 1.0f, 0.0f);
    out[2] = Vector4f(usesVolume ? 1.0f : 0.0f, record.localSpace ? 1.0f : 0.0f, record.texelSizeX, 0.0f);
}

void ProbeVolumeTracker::Push(int32_t volumeIndex, uint32_t probeMode)
{
    static const int32_t firstVector = GetBuiltinVectorIndex("vorel_ProbeVolumeMin");
    static const int32_t matrix = GetBuiltinMatrixIndex("vorel_ProbeVolumeWorldToObject");
    static const int32_t texture = [] {
        int32_t index = -1;
        FindBuiltinTexture("vorel_ProbeVolumeSH", &index);
        return index;
    }();
    const bool usesVolume = volumeIndex != -1;
    const LightProbeProxyVolumeFrameData& record = usesVolume ? m_Volumes[volumeIndex] : m_Default;
    Vector4f vectors[kVectorCount];
    GetVectors(record, usesVolume, vectors);
    // Ends the open batch before the values change.
    m_Batcher.PushBuiltinVectors(firstVector, vectors, kVectorCount);
    // Matrix and texture go straight to the device, so they must follow the vector push that ends
    // the open batch.
    m_Device.SetBuiltinMatrix(matrix, record.worldToVolume);
    const TextureID sh = probeMode == kProbeSourceRealtime ? record.realtimeTexture : record.combinedTexture;
    SetBuiltinTextureProperty(m_Device, texture, static_cast<int32_t>(sh.m_ID), kTextureDimension3D);
    m_LastVolume = volumeIndex;
    m_LastMode = probeMode;
}
