/*
 * Takes the scene's lighting from the render and lightmap settings in one call, copying the
 * ambient light and lending the probe arrays by pointer; a null argument leaves zero ambient
 * light, or a probe weight of 1 with no probes.
 */
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/RenderLoops/NodeLightingState.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"

void RenderSettingsSnapshot::Init(LightmapSettings* lightmapSettings, const RenderSettings* renderSettings)
{
    if (renderSettings != nullptr)
        ambientProbe = renderSettings->GetRenderAmbientProbe();
    else
        ambientProbe.SetZero();
    // Computed from the probe stored just above, so probe and constants agree, for the zero probe
    // too.
    ambientProbe.GetShaderConstants(ambientSHConstants);
    realtimeProbeWeight = lightmapSettings != nullptr ? lightmapSettings->GetGISettings().m_IndirectOutputScale : 1.0f;
    realtimeProbesToGamma = GetActiveColorSpace() == 0;

    // Borrowed from the scene's light-probe asset: a scene without probes lends nothing.
    const LightProbes* probes = lightmapSettings != nullptr ? lightmapSettings->GetLightProbes() : nullptr;
    // An asset with zero probes counts as none. The pointers, counts and flags below all hang on
    // this test, so they cannot contradict each other.
    const bool hasProbes = probes != nullptr && probes->m_Data.GetProbeCount() > 0;
    lightProbeData = hasProbes ? &probes->m_Data : nullptr;
    bakedCoefficients = hasProbes ? probes->m_BakedCoefficients.data() : nullptr;
    bakedLightOcclusion = hasProbes ? probes->m_BakedLightOcclusion.data() : nullptr;
    const dynamic_array<SphericalHarmonicsL2>* realtime = hasProbes ? probes->GetRealtimeCoefficients() : nullptr;
    realtimeCoefficients = realtime != nullptr ? realtime->data() : nullptr;
    bakedCoefficientCount = hasProbes ? static_cast<uint32_t>(probes->m_BakedCoefficients.size()) : 0;
    bakedLightOcclusionCount = hasProbes ? static_cast<uint32_t>(probes->m_BakedLightOcclusion.size()) : 0;
    realtimeCoefficientCount = realtime != nullptr ? static_cast<uint32_t>(realtime->size()) : 0;

    // Both probe bits are cleared first, so a reused record drops stale ones: 0xFF without probes
    // loses just these two.
    uint32_t flags = probeFlags & ~(kLightProbesExist | kLightProbesTetrahedralized);
    if (hasProbes)
        flags |= kLightProbesExist | (probes->m_Data.GetTetrahedraCount() > 0 ? kLightProbesTetrahedralized : 0u);
    probeFlags = static_cast<uint8_t>(flags);
}
