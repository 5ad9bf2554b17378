#pragma once
// What the active render pipeline supports of lighting: the engine asks through the ByRef
// members, whose answers go through the pointer it passes.
#include <cstdint>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::Experimental::Rendering
{
struct SupportedRenderingFeatures : OrvaneObject
{
    // Flag bits of the mixed-lighting modes 0, 1 and 2.
    enum : int32_t
    {
        kMixedModeIndirectOnly = 1,
        kMixedModeSubtractive = 2,
        kMixedModeShadowmask = 4,
    };

    int32_t reflectionProbeSupportFlags;
    int32_t defaultMixedLightingModes;
    int32_t mixedLightingModes;
    int32_t lightmapBakeTypes;
    int32_t lightmapsModes;
    bool rendererSupportsLightProbeProxy;
    bool rendererSupportsMotionVectors;
    bool rendererSupportsReceiveShadows;
    bool rendererSupportsReflectionProbes;

    // Null only until first read: the getter makes the default features.
    static SupportedRenderingFeatures* s_Active;

    // The defaults: no default mixed modes, all three mixed modes, all bake types, lightmaps
    // mode 1, every renderer feature.
    void ctor();
    static SupportedRenderingFeatures* NewDefault();

    static SupportedRenderingFeatures* get_active();
    static void set_active(SupportedRenderingFeatures* value) { s_Active = value; }
    int32_t get_defaultMixedLightingModes() { return defaultMixedLightingModes; }
    int32_t get_mixedLightingModes() { return mixedLightingModes; }
    int32_t get_lightmapBakeTypes() { return lightmapBakeTypes; }
    int32_t get_lightmapsModes() { return lightmapsModes; }

    // Writes a 32-bit mixed-lighting mode.
    static void FallbackMixedLightingModeByRef(intptr_t result);
    // Each writes a one-byte boolean.
    static void IsMixedLightingModeSupportedByRef(int32_t mode, intptr_t result);
    static void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, intptr_t result);
    static void IsLightmapsModeSupportedByRef(int32_t mode, intptr_t result);
    static bool IsMixedLightingModeSupported(int32_t mode);
    static bool IsLightmapBakeTypeSupported(int32_t bakeType);
};
}
