#pragma once

#include <cstdint>

// A scene's global-illumination switches and scales, kept in the lightmap settings' shared data.
struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;  // weight of real-time probe lighting
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    // The defaults above.
    void Reset() { *this = GISettings(); }

    // Stored with version 2; older data's "m_DynamicEnv" gives the lighting mode. The writer
    // stores mode 1 as 0 while baked lightmaps are off.
    static const char* GetTypeString() { return "GISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Real-time GI is on when the render pipeline's features support real-time lightmaps (false
// when no script side answers) and the settings enable them.
bool IsRealtimeGIEnabled(const GISettings& settings);
// Real-time GI that also lights the environment: baked lightmaps, when on, leave the
// environment to real-time lighting only in mode 0.
bool IsRealtimeEnvironmentLightingEnabled(const GISettings& settings);
