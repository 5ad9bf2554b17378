/*
 * Turns one render node at a time into its lighting mode and the matching shader values. The
 * constructor fixes the realtime GI choice and whether a proxy volume tracker exists; Update then
 * derives the mode and hands it to the probe trackers.
 */
#include "Runtime/Camera/RenderLoops/LitNodeTrackers.h"

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"

LitNodeTrackers::LitNodeTrackers(RenderNodeBatcher& batcher, ShaderPassContext& passContext, GfxDevice& device, const RenderSettingsSnapshot& lighting,
    const SharedRendererScene* scene)
    : m_Lighting(lighting)
    , m_RealtimeGI(scene != nullptr && scene->realtimeGI != 0)
    , m_SH(batcher, passContext)
    , m_LightmapST(batcher)
    , m_LODFade(batcher, passContext)
{
    EmplaceProbeVolumeTracker(m_ProbeVolumes, batcher, device, lighting.probeFlags, scene);
}

int32_t LitNodeTrackers::Update(const RenderNode& node)
{
    const int32_t lightingMode = GetNodeLightingMode(m_Lighting.probeFlags, node, m_RealtimeGI);
    m_LightmapST.Update(node);
    m_LODFade.Update(node.lodFade);
    SphericalHarmonicsL2 probes;
    const SphericalHarmonicsL2* probeSH = nullptr;
    // Outside this range probeSH stays null, so m_SH gets only the ambient probe and the mode.
    // Inside it, the pointer refers to a local that ends with this call.
    if (lightingMode >= kProbeSourceBaked && lightingMode <= kProbeSourceBakedAndRealtime)
    {
        InterpolateProbeSH(m_Lighting, node.lightProbeSample, lightingMode, probes);
        probeSH = &probes;
    }
    // With the per-sub-mesh bit set, node.sheet is withheld and m_SH sees null.
    const ShaderPropertySheet* sheet = (node.sheetFlags & RenderNode::kSheetPerSubMesh) == 0 ? node.sheet : nullptr;
    m_SH.Update(m_Lighting.ambientProbe, probeSH, lightingMode, sheet);
    // 0xFFFF marks a node without a volume and becomes -1; index 3 stays 3.
    if (m_ProbeVolumes)
        m_ProbeVolumes->Update(node.lightProbeProxyVolumeIndex == 0xFFFF ? -1 : static_cast<int32_t>(node.lightProbeProxyVolumeIndex), static_cast<uint32_t>(lightingMode));
    return lightingMode;
}

void EmplaceProbeVolumeTracker(std::optional<ProbeVolumeTracker>& tracker, RenderNodeBatcher& batcher, GfxDevice& device, uint32_t probeFlags,
    const SharedRendererScene* scene)
{
    // Returning here leaves the optional as it was, so Update skips the volume step.
    if ((probeFlags & kLightProbesExist) == 0)
        return;
    const dynamic_array<LightProbeProxyVolumeFrameData>* volumes = scene != nullptr ? &scene->proxyVolumes : nullptr;
    tracker.emplace(batcher, device, volumes != nullptr ? volumes->data() : nullptr, volumes != nullptr ? static_cast<uint32_t>(volumes->size()) : 0u);
}
