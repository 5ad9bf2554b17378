#pragma once

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class Cubemap;
struct VorelScene;
class Light;
class Material;
class Texture2D;

enum AmbientMode : int32_t
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustom = 4,
};

enum FogMode : int32_t
{
    kFogLinear = 1,
    kFogExponential = 2,
    kFogExponentialSquared = 3,
};

// A scene's lighting environment: fog, ambient light, skybox, halo and flare strengths, the
// default spot cookie and reflection, the sun and the subtractive shadow colour. The current
// scene's one writes the global shader state when applied; nothing changes the shader state at
// construction or by Reset. Main thread only; renders read a lighting snapshot instead.
class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
    // Class version 9.
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    // Clamps fog density, halo strength, the default reflection resolution, the linear fog end
    // and the reflection bounces, in that order.
    void CheckConsistency() override;
    // Mode 0 applies the settings when this is the current scene's object.
    void AwakeFromLoad(int32_t mode) override;

    // Writes the global shader state: light defaults, spot cookie, ambient probe, fog, halo,
    // default reflection and indirect specular colour.
    void ApplySettings();
    void SetUseFog(bool fog);
    void SetupFog();
    void SetupAmbient();
    void UpdateAmbientProbe();
    void UpdateIndirectSpecularColor();

    // The sky colour, linearised in linear colour space, all four components halved.
    ColorRGBAf GetLightModelAmbient() const;
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    Texture2D* GetSpotCookie() const;
    // The stored sun when it resolves, else the light manager's brightest directional light.
    Light* GetSun() const;
    const SphericalHarmonicsL2& GetRenderAmbientProbe() const { return m_RenderAmbientProbe; }

    // The amount of exponential-squared fog over the distance.
    static float CalculateFogFactor(float distance, float density);
    // Runs when another scene became active, with its managers current.
    static void OnActiveSceneChanged(VorelScene* previous, VorelScene* next);
    static void InitializeClass();
    static void CleanupClass();

    bool m_Fog = false;
    ColorRGBAf m_FogColor { 0.5f, 0.5f, 0.5f, 1.0f };          // gamma space
    int32_t m_FogMode = kFogExponentialSquared;
    float m_FogDensity = 0.01f;                                // 0..1
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;                             // at least start + 0.01
    ColorRGBAf m_AmbientSkyColor { 0.212f, 0.227f, 0.259f, 1.0f };
    ColorRGBAf m_AmbientEquatorColor { 0.114f, 0.125f, 0.133f, 1.0f };
    ColorRGBAf m_AmbientGroundColor { 0.047f, 0.043f, 0.035f, 1.0f };
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;                    // other values behave as trilight
    ColorRGBAf m_SubtractiveShadowColor { 0.42f, 0.478f, 0.627f, 1.0f };
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength = 0.5f;                               // 0..1
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode = 0;                       // 0 the generated skybox reflection
    int32_t m_DefaultReflectionResolution = 128;               // a power of two in 16..2048
    int32_t m_ReflectionBounces = 1;                           // 1..5
    float m_ReflectionIntensity = 1.0f;
    PPtr<Cubemap> m_CustomReflection;
    SphericalHarmonicsL2 m_AmbientProbe {};
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    ColorRGBAf m_IndirectSpecularColor { 0.0f, 0.0f, 0.0f, 1.0f };  // recomputed by every apply
    bool m_UseRadianceAmbientProbe = false;
    SphericalHarmonicsL2 m_RenderAmbientProbe {};              // linear ambient for rendering; not stored

public:
    explicit RenderSettings(MemLabelId label) : LevelGameManager(label) {}

    // Halo and flare strengths that lights hand to their halo and flare entries.
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }

};

// Null when no scene's settings are current.
RenderSettings* GetRenderSettings();

void RegisterRenderSettingsType();

struct ShaderTextureRecord;

// Fills a texture binding: the texture and its dimension, then the second handle and the flag
// (set when flag is 1). A texture whose dimension does not suit the record's declared one (1
// accepts any) is reported with the property's name and stored all the same.
void SetTexturePropertyChecked(ShaderTextureRecord& record, int32_t textureID, int32_t dimension, int32_t secondHandle, int32_t flag, int32_t propertyName);

class GfxDevice;
// Binds the device's built-in texture property `index` to a texture of the dimension, through
// SetTexturePropertyChecked; marks the built-in values changed. Indices outside the table do nothing.
void SetBuiltinTextureProperty(GfxDevice& device, int32_t index, int32_t textureID, int32_t dimension);
