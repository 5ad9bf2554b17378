/*
 * Turns the stored fog, ambient, halo, flare and reflection settings of a scene into the global
 * state that shaders and lights read. ApplySettings is the hub: it runs when the current object
 * has loaded and when the active scene changes, fills the global property sheet, rebuilds the
 * ambient probe and the fog, refreshes the lights and passes on the default reflection.
 * SetupAmbient is a separate upload that relies on the specular colour computed there. Colours are
 * stored in gamma space and converted on their way out. Transfer defines the stored layout and
 * upgrades older data step by step. The functions at the end bind textures to shader properties
 * and report mismatched dimensions.
 */
#include "Runtime/Camera/Settings/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

TypeRecord RenderSettings::s_TypeRecord {};

namespace
{
// Range sent to shaders while fog is off. A linear fade over it leaves everything nearer than
// 10000 units clear.
const float kFogOffStart = 10000.0f;
const float kFogOffEnd = 20000.0f;

// These have no valid index until InternPropertyNames has run, which is why ApplySettings calls
// that first.
FastPropertyName s_LightmapHDR, s_DynamicLightmapHDR, s_LightTextureB0, s_LightTexture0, s_ShadowMapTexture, s_HaloFalloff, s_LightPos, s_LightDir,
    s_LightColor, s_LightAsQuad;

void InternPropertyNames()
{
    static bool interned = false;
    if (interned)
        return;
    interned = true;
    s_LightmapHDR.Init("vorel_Lightmap_HDR");
    s_DynamicLightmapHDR.Init("vorel_DynamicLightmap_HDR");
    s_LightTextureB0.Init("_LightTextureB0");
    s_LightTexture0.Init("_LightTexture0");
    s_ShadowMapTexture.Init("_ShadowMapTexture");
    s_HaloFalloff.Init("_HaloFalloff");
    s_LightPos.Init("_LightPos");
    s_LightDir.Init("_LightDir");
    s_LightColor.Init("_LightColor");
    s_LightAsQuad.Init("_LightAsQuad");
}

// Does nothing without a graphics device, so settings can be applied before one exists; the values
// are then not sent later by themselves.
void SetBuiltin(int32_t index, const Vector4f& value)
{
    if (IsGfxDevice())
        GetGfxDevice().SetBuiltinVector(index, value);
}

// Passes the channels through unchanged, so a caller converts the colour to the active space
// beforehand.
void SetBuiltin(int32_t index, const ColorRGBAf& color)
{
    SetBuiltin(index, Vector4f(color.r, color.g, color.b, color.a));
}

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

// r, g and b to linear; alpha as it is.
ColorRGBAf Linearized(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// For colours handed directly to shaders: they are stored in gamma space and need converting only
// when rendering works in linear space.
ColorRGBAf LinearizedInLinearSpace(const ColorRGBAf& color)
{
    return IsLinearColorSpace() ? Linearized(color) : color;
}

// Alpha is scaled along with the colour, so an opaque colour halved this way ends with an alpha of
// 0.5.
ColorRGBAf Scaled(const ColorRGBAf& color, float scale)
{
    return ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
}

// Channels may come out negative, which UpdateAmbientProbe relies on to darken one direction below
// the base colour.
ColorRGBAf Difference(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}

// Nearest power of two, a tie rounding up, kept within 16..2048.
int32_t ClampReflectionResolution(int32_t resolution)
{
    int32_t power = 16;
    // Doubles while the value is at least halfway to the next power. For 100 the power goes 16,
    // 32, 64, 128 and stops, as 100 is below 192. 96 is the tie between 64 and 128 and gives 128,
    // while 95 gives 64. Zero and negative values stay at 16.
    while (power < 2048 && resolution >= power + power / 2)
        power *= 2;
    return power;
}

// The colour as an 8-bit face texel would hold it.
ColorRGBAf QuantizedToBytes(const ColorRGBAf& color)
{
    // Adding 0.5 before the truncating cast rounds to the nearest step: 0.5 becomes 127.5 + 0.5 =
    // 128, and so 128 / 255, about 0.502. Values outside 0..1 are clamped first.
    const auto quantize = [](float value) { return float(int32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f)) / 255.0f; };
    return ColorRGBAf(quantize(color.r), quantize(color.g), quantize(color.b), quantize(color.a));
}

// Null while there is no global shader pass context; callers then skip their writes.
ShaderPropertySheet* GlobalProperties()
{
    ShaderPassContext* context = GetGlobalShaderPassContext();
    return context != nullptr ? &context->properties : nullptr;
}

void SetGlobalTexture(ShaderPropertySheet& sheet, const FastPropertyName& name, Texture* texture)
{
    sheet.SetTexture(ShaderTexturePropertyName(name.index), texture);
}
}

void RenderSettings::Reset()
{
    Super::Reset();
    // The skybox, the ambient probe, the generated reflection and the sun keep their values.
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExponentialSquared;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_SubtractiveShadowColor = ColorRGBAf(0.42f, 0.478f, 0.627f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    // Stores just the instance ID. If it does not resolve to a texture later, ApplySettings
    // fetches the resource itself.
    m_SpotCookie = PPtr<Texture2D>(GetBuiltinResourceManager().GetResourceInstanceID(&Texture2D::s_TypeRecord, "Soft.psd"));
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_CustomReflection = PPtr<Cubemap>();
    m_IndirectSpecularColor = ColorRGBAf(0, 0, 0, 1);
    m_UseRadianceAmbientProbe = false;
}

// Brings loaded or edited values into the ranges the rest of the class expects. For example, a
// reflection resolution of 100 becomes 128.
void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = ClampReflectionResolution(m_DefaultReflectionResolution);
    // Keeps the end beyond the start, so linear fog has a range to divide by: start 5 and end 5
    // become 5 and 5.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // The shader globals are shared by all scenes, so settings that are not the current ones must
    // not overwrite them when they load. They take effect later, through OnActiveSceneChanged.
    if (mode == 0 && GetRenderSettings() == this)
        ApplySettings();
}

// Safe to repeat: each step sets its values outright instead of adding to earlier ones, so a scene
// change simply runs it again on the new settings.
void RenderSettings::ApplySettings()
{
    InternPropertyNames();
    if (ShaderPropertySheet* sheet = GlobalProperties())
    {
        // Neutral values for the per-light properties, so that a shader drawn before a light has
        // filled them in reads a defined texture or vector.
        SetGlobalTexture(*sheet, s_LightTextureB0, GetAttenuationTexture());
        SetGlobalTexture(*sheet, s_LightTexture0, GetWhiteTexture());
        SetGlobalTexture(*sheet, s_ShadowMapTexture, GetWhiteTexture());
        sheet->SetFloat(s_LightAsQuad.index, 0.0f, 0);
        sheet->SetVector(s_LightPos.index, Vector4f(0, 0, 0, 1), 0);
        sheet->SetVector(s_LightDir.index, Vector4f(0, 0, 1, 0), 0);
        for (const FastPropertyName* name : { &s_LightColor, &s_LightmapHDR, &s_DynamicLightmapHDR })
            sheet->SetVector(name->index, Vector4f(0, 0, 0, 0), 0);
    }

    // Covers a cookie that was never set or no longer resolves. If the built-in texture is missing
    // too, the reference becomes 0, and GetSpotCookie returns null.
    if (static_cast<Texture2D*>(m_SpotCookie) == nullptr)
    {
        Object* soft = GetBuiltinResourceManager().GetResource(&Texture2D::s_TypeRecord, "Soft.psd");
        m_SpotCookie = PPtr<Texture2D>(soft != nullptr ? soft->GetInstanceID() : 0);
    }

    UpdateAmbientProbe();
    SetupFog();

    if (ShaderPropertySheet* sheet = GlobalProperties())
    {
        // The scene's own halo texture wins, with the generated one as fallback.
        Texture2D* halo = m_HaloTexture;
        SetGlobalTexture(*sheet, s_HaloFalloff, halo != nullptr ? halo : GetHaloTexture());
    }
    LightManager& lights = GetLightManager();
    // The head is only a starting point and not a light, so the walk begins with the element after
    // it and ends at null. Lights that exist already were set up under earlier settings, so their
    // halos and flares are set up again.
    for (Light* light = lights.GetNext(lights.GetHead()); light != nullptr; light = lights.GetNext(*light))
    {
        light->SetupHalo();
        light->SetupFlare();
    }

    // Mode 0 uses the reflection generated from the skybox, and any other value the custom
    // cubemap. The ID is passed on without resolving the texture here.
    const PPtr<Cubemap>& reflection = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection;
    GetReflectionProbes().SetDefaultReflection(reflection.GetInstanceID(), m_ReflectionIntensity);
    // Only stores the colour; SetupAmbient sends it to the shaders.
    UpdateIndirectSpecularColor();
}

// Takes effect at once, since the fog constants and keywords are rebuilt here. The fog mode is
// kept, so switching fog back on restores it.
void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    SetupFog();
}

// Rebuilds every fog constant and keyword from the current fields, for fog on as well as off, so
// nothing of the previous state survives.
void RenderSettings::SetupFog()
{
    // The slot numbers are looked up by name on the first call and kept for later ones.
    static const int32_t fogStart = GetBuiltinVectorIndex("vorel_FogStart");
    static const int32_t fogEnd = GetBuiltinVectorIndex("vorel_FogEnd");
    static const int32_t fogDensity = GetBuiltinVectorIndex("vorel_FogDensity");
    static const int32_t fogColor = GetBuiltinVectorIndex("vorel_FogColor");
    static const int32_t fogParams = GetBuiltinVectorIndex("vorel_FogParams");

    // From here on, 0 stands for fog switched off, whatever mode is stored.
    const int32_t mode = m_Fog ? m_FogMode : 0;
    float start = kFogOffStart;
    float end = kFogOffEnd;
    float density = 0.0f;
    Vector4f params(0, 0, 0, 0);
    if (mode != 0)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        const float range = mode == kFogLinear ? end - start : 0.0f;
        // The range can still collapse to zero after CheckConsistency, since adding 0.01 to a
        // start of a million is lost in float precision. The guard then gives 0 instead of
        // dividing by zero.
        const float inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
        // Linear fog becomes distance * z + w: for start 0 and end 300, z is -1/300 and w is 1, so
        // a point 150 units away keeps 0.5 of its colour. The density terms x and y are filled in
        // for every mode; the keyword decides which part a shader uses.
        params = Vector4f(density * 1.2011224f, density * 1.4426950f, mode == kFogLinear ? -inverse : 0.0f, mode == kFogLinear ? end * inverse : 0.0f);
    }
    // The scalar is repeated in all four components, so a shader may read it from any of them.
    SetBuiltin(fogStart, Vector4f(start, start, start, start));
    SetBuiltin(fogEnd, Vector4f(end, end, end, end));
    SetBuiltin(fogDensity, Vector4f(density, density, density, density));
    SetBuiltin(fogParams, params);
    SetBuiltin(fogColor, LinearizedInLinearSpace(m_FogColor));

    if (ShaderPassContext* context = GetGlobalShaderPassContext())
    {
        ShaderKeywordSet& keywords = context->keywords;
        // All three are cleared first because at most one fog keyword may be on, and the previous
        // mode is not known here.
        keywords.Disable(kShaderKeywordFogLinear);
        keywords.Disable(kShaderKeywordFogExp);
        keywords.Disable(kShaderKeywordFogExp2);
        // The keyword is found by offset, so the three fog keywords must stay consecutive and in
        // the order of the modes: linear, exponential, exponential squared. A mode outside that
        // range leaves them all off.
        if (mode >= kFogLinear && mode <= kFogExponentialSquared)
            keywords.Enable(kShaderKeywordFogLinear + (mode - kFogLinear));
    }
}

// Uploads the ambient colours but computes nothing new, so UpdateIndirectSpecularColor must have
// run after the last change to the skybox, the probe or the reflection intensity.
void RenderSettings::SetupAmbient()
{
    static const int32_t lightModelAmbient = GetBuiltinVectorIndex("glstate_lightmodel_ambient");
    static const int32_t ambientSky = GetBuiltinVectorIndex("vorel_AmbientSky");
    static const int32_t ambientEquator = GetBuiltinVectorIndex("vorel_AmbientEquator");
    static const int32_t ambientGround = GetBuiltinVectorIndex("vorel_AmbientGround");
    static const int32_t indirectSpecular = GetBuiltinVectorIndex("vorel_IndirectSpecColor");
    static const int32_t shadowColor = GetBuiltinVectorIndex("vorel_ShadowColor");
    SetBuiltin(lightModelAmbient, GetLightModelAmbient());
    SetBuiltin(ambientSky, LinearizedInLinearSpace(m_AmbientSkyColor));
    SetBuiltin(ambientEquator, LinearizedInLinearSpace(m_AmbientEquatorColor));
    SetBuiltin(ambientGround, LinearizedInLinearSpace(m_AmbientGroundColor));
    // Sent without conversion, because UpdateIndirectSpecularColor has already brought it into the
    // active colour space.
    SetBuiltin(indirectSpecular, m_IndirectSpecularColor);
    SetBuiltin(shadowColor, LinearizedInLinearSpace(m_SubtractiveShadowColor));
}

// Builds the probe used for rendering from one of three sources: the skybox probe, the custom
// probe, or the ambient colours. The stored m_AmbientProbe is left as it is, so the result can be
// rebuilt at any time without accumulating the intensity.
void RenderSettings::UpdateAmbientProbe()
{
    const bool hasSkybox = static_cast<Material*>(m_SkyboxMaterial) != nullptr;
    if (m_AmbientMode == kAmbientSkybox && hasSkybox)
    {
        m_RenderAmbientProbe.SetZero();
        // The intensity is stored as a gamma value: 1 leaves the probe as it is, while 0.5 weights
        // it by about 0.21.
        m_RenderAmbientProbe.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    if (m_AmbientMode == kAmbientCustom)
    {
        // A custom probe is taken as given; the ambient intensity does not apply to it.
        m_RenderAmbientProbe = m_AmbientProbe;
        return;
    }

    // Converted whatever the active colour space is, since the probe holds linear light.
    const ColorRGBAf sky = Linearized(m_AmbientSkyColor);
    // Skybox mode gets this far only when there is no skybox material, and then acts as flat
    // ambient in the sky colour.
    const bool flat = m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox;
    const ColorRGBAf equator = flat ? sky : Linearized(m_AmbientEquatorColor);
    const ColorRGBAf ground = flat ? sky : Linearized(m_AmbientGroundColor);

    m_RenderAmbientProbe.SetZero();
    if (m_UseRadianceAmbientProbe)
    {
        // The equator colour is the base from all directions; the light from above adds sky minus
        // equator, and the one from below ground minus equator. With flat ambient both differences
        // are zero and only the base remains.
        m_RenderAmbientProbe.AddAmbient(equator);
        m_RenderAmbientProbe.AddDirectionalLight(Vector3f(0, 1, 0), Difference(sky, equator));
        m_RenderAmbientProbe.AddDirectionalLight(Vector3f(0, -1, 0), Difference(ground, equator));
        return;
    }
    // Cube face order is +X, -X, +Y, -Y, +Z, -Z, so the sky goes to index 2, the ground to index 3
    // and the equator to the four sides.
    const ColorRGBAf faces[6] = { equator, equator, sky, ground, equator, equator };
    // The faces are rounded as 8-bit texels would be, so a channel above 1 is cut to 1 here,
    // whereas the radiance path above keeps it.
    for (int face = 0; face < 6; ++face)
        AddSolidColorCubeFace(m_RenderAmbientProbe, face, 2, QuantizedToBytes(faces[face]));
}

// Estimates a single reflection colour from the average of the skybox light. Without a skybox it
// is black with an alpha of 1.
void RenderSettings::UpdateIndirectSpecularColor()
{
    if (static_cast<Material*>(m_SkyboxMaterial) == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBAf(0, 0, 0, 1);
        return;
    }
    float channels[3];
    for (int channel = 0; channel < 3; ++channel)
    {
        // Coefficient 0 is the constant term of the probe, its average over all directions. It is
        // read from the stored probe and not the render probe, so the ambient intensity has no
        // influence on it.
        channels[channel] = m_AmbientProbe.GetCoefficient(channel, 0) * m_ReflectionIntensity;
        // The intensity is applied to the linear value first; the product is converted afterwards,
        // and only for gamma rendering.
        if (GetActiveColorSpace() == 0)
            channels[channel] = LinearToGammaSpace(channels[channel]);
    }
    m_IndirectSpecularColor = ColorRGBAf(channels[0], channels[1], channels[2], m_ReflectionIntensity);
}

// Half the sky colour, with the halving done after the conversion to the active colour space.
// Alpha is halved too.
ColorRGBAf RenderSettings::GetLightModelAmbient() const
{
    return Scaled(LinearizedInLinearSpace(m_AmbientSkyColor), 0.5f);
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie;
}

// A light assigned explicitly takes precedence; otherwise the light manager chooses the main light
// on each call, so the result can change as lights come and go.
Light* RenderSettings::GetSun() const
{
    Light* sun = m_Sun;
    return sun != nullptr ? sun : GetLightManager().FindMainLight(false);
}

// Follows the exponential squared curve whatever fog mode is set. 0 is clear and 1 fully fogged:
// distance 100 at density 0.01 gives 1 - exp(-1), about 0.63.
float RenderSettings::CalculateFogFactor(float distance, float density)
{
    const float amount = distance * density;
    return 1.0f - std::exp(-(amount * amount));
}

// Ignores both scenes and takes whatever is in the manager slot, so the slot must already hold the
// new scene's settings when this callback runs.
void RenderSettings::OnActiveSceneChanged(VorelScene*, VorelScene*)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->ApplySettings();
}

void RenderSettings::InitializeClass()
{
    // Data stored under the older names is found when Transfer asks for the newer ones,
    // m_AmbientLight and m_AmbientIntensity.
    RegisterRenamedField("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterRenamedField("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    GetGlobalCallbacks().activeSceneChanged.Register(OnActiveSceneChanged);
    // The light and reflection managers started here are the ones ApplySettings calls, so they
    // must exist before settings are applied.
    InitializeLightManager();
    InitializeReflectionProbes();
    CustomRenderTextureManager::InitializeClass();
    LightProbeProxyVolumeManager::Create();
}

void RenderSettings::CleanupClass()
{
    // Unregistered first, so a scene change can no longer run ApplySettings against managers that
    // are being shut down.
    GetGlobalCallbacks().activeSceneChanged.Unregister(OnActiveSceneChanged);
    CleanupLightManager();
    CleanupReflectionProbes();
    CustomRenderTextureManager::CleanupClass();
    LightProbeProxyVolumeManager::Destroy();
    ResetBuiltinTextures();
}

// The order of these calls is the stored layout. Adding, removing or reordering a field therefore
// changes the format and calls for a higher version, plus a conversion step below if older values
// need adjusting.
template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(9);
    transfer.Transfer(m_Fog, "m_Fog");
    // Pads after the one-byte flag so that the following colour starts on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SubtractiveShadowColor, "m_SubtractiveShadowColor");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection");
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
    transfer.Transfer(m_UseRadianceAmbientProbe, "m_UseRadianceAmbientProbe");

    // Compiled only for reads that convert from another layout. The steps run from the oldest
    // version up and build on one another, so a version 1 file passes through all of them and
    // their order matters.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Version 1 had a single ambient colour. It is copied to all three fields and the mode set
        // to flat, which keeps the look.
        if (transfer.IsStoredVersionAtMost(1))
        {
            transfer.Transfer(m_AmbientSkyColor, "m_AmbientLight");
            m_AmbientEquatorColor = m_AmbientSkyColor;
            m_AmbientGroundColor = m_AmbientSkyColor;
            m_AmbientMode = kAmbientFlat;
        }
        // Up to version 4 the flat colour is taken from the equator field; UpdateAmbientProbe
        // reads it from the sky field. For version 1 data both are equal by now.
        if (transfer.IsStoredVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        // Older intensities were plain linear factors, while UpdateAmbientProbe now converts from
        // gamma, so the inverse is applied once here. The ambient one changes only in linear
        // colour space and outside trilight mode, the reflection one in all cases.
        if (transfer.IsStoredVersionAtMost(5))
        {
            if (m_AmbientMode != kAmbientTrilight && IsLinearColorSpace())
                m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
            m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
        }
        // The intensity no longer affects the ambient colours, so it is multiplied into them: 0.4
        // at an intensity of 0.5 becomes 0.2. This uses the intensity as the previous step left
        // it.
        if (transfer.IsStoredVersionAtMost(6))
        {
            m_AmbientSkyColor = Scaled(m_AmbientSkyColor, m_AmbientIntensity);
            m_AmbientEquatorColor = Scaled(m_AmbientEquatorColor, m_AmbientIntensity);
            m_AmbientGroundColor = Scaled(m_AmbientGroundColor, m_AmbientIntensity);
        }
        // The same colour under its earlier field name.
        if (transfer.IsStoredVersionAtMost(7))
            transfer.Transfer(m_SubtractiveShadowColor, "m_MixedShadowColor");
        // Keeps older scenes on the cube face calculation, so their ambient light does not change.
        if (transfer.IsStoredVersionAtMost(8))
            m_UseRadianceAmbientProbe = false;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

RenderSettings* GetRenderSettings()
{
    return static_cast<RenderSettings*>(GetManagerFromContext(kRenderSettingsSlot));
}

// The built-in textures are created in the later phase, after the managers from InitializeClass
// exist; CleanupClass resets them again.
void RegisterRenderSettingsType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = RenderSettings::InitializeClass;
    callbacks.postInitialize = CreateBuiltinTextures;
    callbacks.cleanup = RenderSettings::CleanupClass;
    RegisterObjectClass<RenderSettings>({ "RenderSettings", "", "Core", 104, kConcreteClass }, callbacks);
}

// Stores the texture in the record and logs an error if its dimension differs from the declared
// one. The assignment goes ahead even then, so the message is the only sign of the mismatch.
void SetTexturePropertyChecked(ShaderTextureRecord& record, int32_t textureID, int32_t dimension, int32_t secondHandle, int32_t flag, int32_t propertyName)
{
    static const char* const kDimensionNames[] = { "NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray" };
    record.textureID = textureID;
    record.dimension = dimension;
    // Clearing a property, with ID and dimension both 0, is no mismatch, and a declared dimension
    // of 1 accepts any texture. A cubemap (4) given to a 2D property (2) is reported.
    if ((textureID != 0 || dimension != 0) && record.declaredDimension != 1 && record.declaredDimension != dimension)
    {
        // Dimensions outside the name table print as "unknown" instead of reading past its end.
        const auto name = [](int32_t value) { return value >= 0 && value < 7 ? kDimensionNames[value] : "unknown"; };
        LogFormatted(kLogModeError, 0, __LINE__, "Error assigning %s texture to %s texture property '%s': Dimensions must match", name(dimension),
            name(record.declaredDimension), FastPropertyName::GetName(propertyName));
    }
    record.secondHandle = secondHandle;
    record.multiSampled = flag == 1 ? 1 : 0;
}

// Runs the same check for a built-in slot by copying its words into a record and back. The second
// handle and the multisample flag are reset to 0 on the way.
void SetBuiltinTextureProperty(GfxDevice& device, int32_t index, int32_t textureID, int32_t dimension)
{
    // A slot the device does not provide is skipped without a message.
    BuiltinTextureRecord* slot = device.EditBuiltinTexture(index);
    if (slot == nullptr)
        return;
    ShaderTextureRecord record;
    record.textureID = slot->words[0];
    record.dimension = slot->words[1];
    record.declaredDimension = slot->words[2];
    record.secondHandle = slot->words[3];
    record.multiSampled = slot->words[4];
    // The tag combined with the index marks it as a built-in texture property, so the error
    // message can look up its name.
    SetTexturePropertyChecked(record, textureID, dimension, 0, 0, static_cast<int32_t>(kBuiltinPropertyTexture | static_cast<uint32_t>(index)));
    // Word 2, the declared dimension, is not written back, because an assignment does not change
    // what the shader declared.
    slot->words[0] = record.textureID;
    slot->words[1] = record.dimension;
    slot->words[3] = record.secondHandle;
    slot->words[4] = record.multiSampled;
}
