#pragma once

#include <cstdint>
#include <optional>

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/NodeLightingState.h"
#include "Runtime/Camera/RenderLoops/ProbeVolumeTracker.h"

class GfxDevice;
class RenderNodeBatcher;
class SharedRendererScene;
struct RenderNode;
struct RenderSettingsSnapshot;
struct ShaderPassContext;

// The per-node trackers of a loop that draws lit nodes with their own probe lighting (the
// G-buffer jobs, the pre-pass final pass): light probes interpolated per node, lightmap
// scale-offsets, LOD fade and, where the scene has light probes, proxy volumes. Each pushes only
// what changed since the node before.
class LitNodeTrackers
{
public:
    // lighting and scene (may be null) outlive the trackers.
    LitNodeTrackers(RenderNodeBatcher& batcher, ShaderPassContext& passContext, GfxDevice& device, const RenderSettingsSnapshot& lighting,
        const SharedRendererScene* scene);
    // Pushes the node's values; returns its lighting mode.
    int32_t Update(const RenderNode& node);

private:
    const RenderSettingsSnapshot& m_Lighting;
    bool m_RealtimeGI;
    SHTracker m_SH;
    LightmapSTTracker m_LightmapST;
    LODFadeTracker m_LODFade;
    std::optional<ProbeVolumeTracker> m_ProbeVolumes;
};

// The proxy-volume tracker of a draw loop: made only in scenes with light probes (bit 0 of the
// lighting snapshot's probe flags), over this frame's volume records of the scene (may be null).
void EmplaceProbeVolumeTracker(std::optional<ProbeVolumeTracker>& tracker, RenderNodeBatcher& batcher, GfxDevice& device, uint32_t probeFlags,
    const SharedRendererScene* scene);
