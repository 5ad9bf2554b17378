#pragma once

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class Material;
class MonoBehaviour;
class Shader;

// One built-in screen effect: the shader it uses and whether it is on (any non-zero mode).
struct BuiltinShaderSettings
{
    PPtr<Shader> m_Shader;
    int32_t m_Mode = 1;

    bool IsEnabled() const { return m_Mode != 0; }

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// How other code asks for one of the eight effect records; the numbering is not the field order.
enum BuiltinShaderKind
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferred = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderMotionVectors = 5,
    kBuiltinShaderLightHalo = 6,
    kBuiltinShaderLensFlare = 7,
};

// Rendering options of one graphics tier.
struct TierGraphicsSettings
{
    int32_t renderingPath = 0;
    int32_t hdrMode = 0;
    int32_t realtimeGICPUUsage = 0;
    uint8_t useCascadedShadowMaps = 0;
    uint8_t prefer32BitShadowMaps = 0;
    uint8_t enableLPPV = 0;
    uint8_t useHDR = 0;

    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The tier defines of one shader platform, a 32-bit set per tier.
struct PlatformShaderDefines
{
    int32_t shaderPlatform = 0;
    uint32_t defines_Tier1 = 0;
    uint32_t defines_Tier2 = 0;
    uint32_t defines_Tier3 = 0;

    static const char* GetTypeString() { return "PlatformShaderDefines"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A stored "PPtr<ShaderVariantCollection>"; collections are not engine objects here, so the
// reference is kept by id and never resolves.
struct PreloadedShadersReference
{
    InstanceID instanceID = 0;

    static const char* GetTypeString() { return "PPtr<ShaderVariantCollection>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The project's graphics settings: built-in effect shaders, per-tier options, the default
// transparency sorting of cameras and how lights read their colour. Main thread only.
class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
    // Version 12, after the manager part: the eight effect records (depth-normals stored before
    // motion vectors), "m_AlwaysIncludedShaders", "m_PreloadedShaders", "m_SpritesDefaultMaterial",
    // "m_CustomRenderPipeline", "m_TransparencySortMode", "m_TransparencySortAxis", the three
    // tier records, "m_ShaderDefinesPerShaderCompiler", then the two light flags.
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit GraphicsSettings(MemLabelId label);

    void Reset() override;

    // The record for a BuiltinShaderKind; kinds outside the table answer m_Deferred.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t kind);
    // Tier 0, 1 or 2; others are clamped.
    const TierGraphicsSettings& GetTierSettings(int32_t tier) const;
    TierGraphicsSettings& GetTierSettings(int32_t tier);
    // Instance id of the render pipeline asset, 0 when none.
    InstanceID GetCustomRenderPipeline() const { return m_CustomRenderPipeline.GetInstanceID(); }
    void SetCustomRenderPipeline(InstanceID asset) { m_CustomRenderPipeline.SetInstanceID(asset); }
    // Instance id of the sprites' default material; 0 when asked to skip. No pipeline asset
    // supplies a 2D material here, so it is m_SpritesDefaultMaterial.
    InstanceID GetDefaultSpriteMaterial(bool skip) const { return skip ? 0 : m_SpritesDefaultMaterial.GetInstanceID(); }
    void SetDefaultSpriteMaterial(InstanceID material) { m_SpritesDefaultMaterial.SetInstanceID(material); }

    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }

    dynamic_array<PPtr<Shader> >& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    dynamic_array<PreloadedShadersReference>& GetPreloadedShaders() { return m_PreloadedShaders; }
    dynamic_array<PlatformShaderDefines>& GetShaderDefinesPerShaderCompiler() { return m_ShaderDefinesPerShaderCompiler; }
    // The entry of the running device's shader platform, chosen at start-up.
    const PlatformShaderDefines& GetCurrentPlatformShaderDefines() const { return m_CurrentPlatformDefines; }
    // Copies the first entry for the shader platform; without one the current defines stay.
    void SelectPlatformShaderDefines(int32_t shaderPlatform);

    // "m_LightsUseLinearIntensity": light colours are converted to linear before the intensity
    // scales them. A change recomputes every live light's final colour.
    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    void SetLightsUseLinearIntensity(bool linear);
    bool GetLightsUseColorTemperature() const { return m_LightsUseColorTemperature; }
    void SetLightsUseColorTemperature(bool useTemperature);

private:
    void RefreshLights();

    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    dynamic_array<PPtr<Shader> > m_AlwaysIncludedShaders;
    dynamic_array<PreloadedShadersReference> m_PreloadedShaders;
    PPtr<Material> m_SpritesDefaultMaterial;
    PPtr<MonoBehaviour> m_CustomRenderPipeline;
    TierGraphicsSettings m_TierSettings[3];
    dynamic_array<PlatformShaderDefines> m_ShaderDefinesPerShaderCompiler;
    PlatformShaderDefines m_CurrentPlatformDefines;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis { 0.0f, 0.0f, 1.0f };
    bool m_LightsUseLinearIntensity = false;
    bool m_LightsUseColorTemperature = false;
};

// The manager in its slot; null before the global managers are loaded.
GraphicsSettings* GetGraphicsSettings();

// Keeps a feature's long-lived material on the configured effect shader: nothing when the shader
// does not resolve; an error, and the slot unchanged, when its active sub-shader has fewer than
// minimumPasses passes; else the slot's material is re-targeted, or made (hide flags 61) when
// empty. Answers whether the slot's material is on the configured shader: a kept material may
// still be on an earlier one, so the caller skips its feature on false as while the slot is empty.
bool GetBuiltinShaderMaterial(const BuiltinShaderSettings& settings, Material*& materialSlot, int32_t minimumPasses);

void RegisterGraphicsSettingsType();
