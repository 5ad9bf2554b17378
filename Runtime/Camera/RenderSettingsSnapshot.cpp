#include "Runtime/Camera/RenderSettingsSnapshot.h"

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/NodeLightingState.h"
#include "Runtime/Camera/RenderSettings.h"

void RenderSettingsSnapshot::Init(LightmapSettings* lightmapSettings, const RenderSettings* renderSettings)
{
    if (renderSettings != nullptr)
        ambientProbe = renderSettings->GetRenderAmbientProbe();
    else
        ambientProbe.SetZero();
    ambientProbe.GetShaderConstants(ambientSHConstants);
    realtimeProbeWeight = lightmapSettings != nullptr ? lightmapSettings->GetGISettings().m_IndirectOutputScale : 1.0f;

    // The light-probe asset carries no probes in this player, so a scene never has probe data
    // to lend: the pointers stay null and the flags say so.
    lightProbeData = nullptr;
    bakedCoefficients = nullptr;
    bakedLightOcclusion = nullptr;
    realtimeCoefficients = nullptr;
    probeFlags = static_cast<uint8_t>(probeFlags & ~(kLightProbesExist | kLightProbesTetrahedralized));
}
