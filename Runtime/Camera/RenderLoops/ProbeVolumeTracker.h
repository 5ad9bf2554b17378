#pragma once

#include <cstdint>

#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Math/Vector4f.h"

class GfxDevice;
class RenderNodeBatcher;

// Hands the light-probe proxy volume of consecutive nodes to their shaders: "vorel_ProbeVolumeMin",
// "vorel_ProbeVolumeSizeInv", "vorel_ProbeVolumeParams", "vorel_ProbeVolumeWorldToObject" and the
// coefficient texture "vorel_ProbeVolumeSH". Each change ends the open batch, so the values are
// pushed only when the node's volume or probe mode differs from the last pushed; the tracker
// starts by pushing the record of no volume.
class ProbeVolumeTracker
{
public:
    enum { kVectorCount = 3 };

    // volumes: this frame's volume records by index (may be null with count 0).
    ProbeVolumeTracker(RenderNodeBatcher& batcher, GfxDevice& device, const LightProbeProxyVolumeFrameData* volumes, uint32_t volumeCount);
    // volumeIndex -1 (or one past the records) draws with no volume; probe mode 3 samples the
    // real-time texture, every other mode the combined one.
    void Update(int32_t volumeIndex, uint32_t probeMode);

    // Min (centre - extents, 0), size inverse (0.5 / extents, 0; ones without a volume or with
    // vanishing extents) and parameters (volume 1/0, local space 1/0, texel size x, 0).
    static void GetVectors(const LightProbeProxyVolumeFrameData& record, bool usesVolume, Vector4f out[kVectorCount]);

private:
    void Push(int32_t volumeIndex, uint32_t probeMode);

    RenderNodeBatcher& m_Batcher;
    GfxDevice& m_Device;
    const LightProbeProxyVolumeFrameData* m_Volumes;
    uint32_t m_VolumeCount;
    LightProbeProxyVolumeFrameData m_Default;
    int32_t m_LastVolume = -1;
    uint32_t m_LastMode = 0;
};
