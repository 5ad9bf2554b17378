/*
 * Stores and loads the project's graphics options and passes changes on to what depends on them.
 * One templated Transfer serves both directions and calls the small records' own Transfer for
 * nested parts, so the order of its calls is the stored layout. Loaded light flags go through
 * their setters, which is how live lights get recomputed. SelectPlatformShaderDefines copies one
 * entry out of the loaded list, so it has to run after the list is filled.
 * GetBuiltinShaderMaterial stands outside the class and works on one effect record and a material
 * slot held by the caller.
 */
#include "Runtime/Camera/Settings/GraphicsSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

TypeRecord GraphicsSettings::s_TypeRecord {};

namespace
{
// A 32-bit set stored as "fixed_bitset": an array of exactly one word.
template<class TransferFunction>
void TransferBitsetWord(TransferFunction& transfer, uint32_t& word, const char* name)
{
    // The word goes in before the transfer so that a write stores one element. On a read an empty
    // stored array gives 0, and words after the first are dropped: 0x11, 0x22 reads back as 0x11.
    dynamic_array<uint32_t> words(kMemTempAlloc);
    words.push_back(word);
    transfer.Transfer(words, name);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        word = words.empty() ? 0u : words[0];
}

const uint32_t kBuiltinMaterialHideFlags = 61;
}

template<class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    // The mode is stored ahead of the shader, the reverse of the order in which the struct
    // declares them.
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

template<class TransferFunction>
void TierGraphicsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderingPath, "renderingPath");
    transfer.Transfer(hdrMode, "hdrMode");
    transfer.Transfer(realtimeGICPUUsage, "realtimeGICPUUsage");
    // The byte fields are stored as bools, so they pass through locals. The copy back runs on
    // writes too, which reduces a useHDR of 2 to 1 in the object itself.
    bool flags[4] = { useCascadedShadowMaps != 0, prefer32BitShadowMaps != 0, enableLPPV != 0, useHDR != 0 };
    transfer.Transfer(flags[0], "useCascadedShadowMaps");
    transfer.Transfer(flags[1], "prefer32BitShadowMaps");
    transfer.Transfer(flags[2], "enableLPPV");
    transfer.Transfer(flags[3], "useHDR");
    transfer.Align();
    useCascadedShadowMaps = flags[0] ? 1 : 0;
    prefer32BitShadowMaps = flags[1] ? 1 : 0;
    enableLPPV = flags[2] ? 1 : 0;
    useHDR = flags[3] ? 1 : 0;
}

template<class TransferFunction>
void PlatformShaderDefines::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(shaderPlatform, "shaderPlatform");
    TransferBitsetWord(transfer, defines_Tier1, "defines_Tier1");
    TransferBitsetWord(transfer, defines_Tier2, "defines_Tier2");
    TransferBitsetWord(transfer, defines_Tier3, "defines_Tier3");
}

template<class TransferFunction>
void PreloadedShadersReference::Transfer(TransferFunction& transfer)
{
    // Borrows the stored form of an object pointer and keeps just the id. The type name in the
    // stored layout still comes from this struct's GetTypeString.
    PPtr<Object> reference(instanceID);
    reference.Transfer(transfer);
    instanceID = reference.GetInstanceID();
}

GraphicsSettings::GraphicsSettings(MemLabelId label)
    : GlobalGameManager(label)
    , m_AlwaysIncludedShaders(label)
    , m_PreloadedShaders(label)
    , m_ShaderDefinesPerShaderCompiler(kMemDynamicArray)
{
}

void GraphicsSettings::Reset()
{
    Super::Reset();
    // Relies on the kinds running from 0 to 7 without gaps. Only the modes go back to 1: the
    // effects' shader references stay, as do the always included shaders and the platform defines.
    for (int32_t kind = kBuiltinShaderDeferred; kind <= kBuiltinShaderLensFlare; ++kind)
        GetBuiltinShaderSettings(kind).m_Mode = 1;
    m_PreloadedShaders.clear();
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0.0f, 0.0f, 1.0f);
    // Set directly and not through the setters, so a reset does not start a recompute of the
    // lights.
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t kind)
{
    // kBuiltinShaderDeferred is served by the default branch. A kind added to the enum without a
    // case here would therefore silently share m_Deferred.
    switch (kind)
    {
        case kBuiltinShaderDeferredReflections: return m_DeferredReflections;
        case kBuiltinShaderLegacyDeferred: return m_LegacyDeferred;
        case kBuiltinShaderScreenSpaceShadows: return m_ScreenSpaceShadows;
        case kBuiltinShaderDepthNormals: return m_DepthNormals;
        case kBuiltinShaderMotionVectors: return m_MotionVectors;
        case kBuiltinShaderLightHalo: return m_LightHalo;
        case kBuiltinShaderLensFlare: return m_LensFlare;
        default: return m_Deferred;
    }
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier) const
{
    // Tier -1 gives entry 0 and tier 5 gives entry 2, so the index stays inside the array.
    return m_TierSettings[std::clamp(tier, 0, 2)];
}

TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier)
{
    return m_TierSettings[std::clamp(tier, 0, 2)];
}

void GraphicsSettings::SelectPlatformShaderDefines(int32_t shaderPlatform)
{
    for (const PlatformShaderDefines& defines : m_ShaderDefinesPerShaderCompiler)
    {
        if (defines.shaderPlatform == shaderPlatform)
        {
            // Being a copy, it stays valid when the array grows or is reloaded, but later edits to
            // the entry show up only after another call.
            m_CurrentPlatformDefines = defines;
            return;
        }
    }
}

void GraphicsSettings::RefreshLights()
{
    dynamic_array<Object*> lights(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Light::s_TypeRecord, lights, false);
    for (Object* light : lights)
        static_cast<Light*>(light)->UpdateFinalColor(m_LightsUseLinearIntensity);
}

void GraphicsSettings::SetLightsUseLinearIntensity(bool linear)
{
    // An unchanged value returns early, which spares the walk over all lights, also when a load
    // brings the value already held.
    if (m_LightsUseLinearIntensity == linear)
        return;
    // Must be stored before RefreshLights, which reads the member and hands it to each light.
    m_LightsUseLinearIntensity = linear;
    RefreshLights();
}

void GraphicsSettings::SetLightsUseColorTemperature(bool useTemperature)
{
    if (m_LightsUseColorTemperature == useTemperature)
        return;
    m_LightsUseColorTemperature = useTemperature;
    RefreshLights();
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(12);
    // The stored order matches neither the kind numbering, which puts legacy deferred before
    // screen-space shadows, nor the field order, which puts motion vectors before depth-normals.
    // Moving a call changes the layout.
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_ScreenSpaceShadows, "m_ScreenSpaceShadows");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_DepthNormals, "m_DepthNormals");
    transfer.Transfer(m_MotionVectors, "m_MotionVectors");
    transfer.Transfer(m_LightHalo, "m_LightHalo");
    transfer.Transfer(m_LensFlare, "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Align();
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Align();
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_CustomRenderPipeline, "m_CustomRenderPipeline");
    transfer.Transfer(m_TransparencySortMode, "m_TransparencySortMode");
    transfer.Transfer(m_TransparencySortAxis, "m_TransparencySortAxis");
    // Stored names count from 1 and indices from 0, so GetTierSettings(1) is stored as
    // "m_TierSettings_Tier2".
    transfer.Transfer(m_TierSettings[0], "m_TierSettings_Tier1");
    transfer.Transfer(m_TierSettings[1], "m_TierSettings_Tier2");
    transfer.Transfer(m_TierSettings[2], "m_TierSettings_Tier3");
    transfer.Transfer(m_ShaderDefinesPerShaderCompiler, "m_ShaderDefinesPerShaderCompiler");
    transfer.Align();

    // A changed light flag recomputes every light; the converting read counts only flags the
    // stored data has, and data of version 10 or older had neither.
    bool linear = m_LightsUseLinearIntensity;
    bool temperature = m_LightsUseColorTemperature;
    transfer.Transfer(linear, "m_LightsUseLinearIntensity");
    bool readLinear = true;
    // DidReadLastField answers for the latest transfer, so it has to be asked before the next
    // field is transferred.
    if constexpr (TransferFunction::IsConvertingRead())
        readLinear = transfer.DidReadLastField();
    transfer.Transfer(temperature, "m_LightsUseColorTemperature");
    bool readTemperature = true;
    if constexpr (TransferFunction::IsConvertingRead())
        readTemperature = transfer.DidReadLastField();
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Both flags are forced to count as read, so an object that held true is switched to
            // false by version 10 data. With version 11 data that lacks a flag, the object keeps
            // its current value.
            if (transfer.IsStoredVersionAtMost(10))
            {
                linear = false;
                temperature = false;
                readLinear = readTemperature = true;
            }
        }
        // When both flags change the lights are recomputed twice, the second time with both new
        // values stored.
        if (readLinear)
            SetLightsUseLinearIntensity(linear);
        if (readTemperature)
            SetLightsUseColorTemperature(temperature);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

GraphicsSettings* GetGraphicsSettings()
{
    // The cast does not check the type, so the slot must hold a GraphicsSettings; null passes
    // through as null.
    return static_cast<GraphicsSettings*>(GetManagerFromContext(kGraphicsSettingsSlot));
}

bool GetBuiltinShaderMaterial(const BuiltinShaderSettings& settings, Material*& materialSlot, int32_t minimumPasses)
{
    // m_Mode plays no part here: a record with mode 0 still gets its material.
    Shader* shader = settings.m_Shader;
    if (shader == nullptr)
        return false;
    const Tintrix::RuntimeShader* runtime = shader->GetRuntime();
    // The order of the tests matters: the active sub-shader is asked for only once a runtime with
    // at least one sub-shader is known to exist. A failure of any of them logs the same message
    // about passes.
    const bool enoughPasses = shader->HasOwnRuntime() && runtime != nullptr && runtime->GetSubShaderCount() > 0 && runtime->GetActiveSubShader().GetPassCount() >= minimumPasses;
    if (!enoughPasses)
    {
        LogFormatted(kLogModeError, shader->GetInstanceID(), __LINE__, "This custom render path shader needs to have at least %i passes.", minimumPasses);
        return false;
    }
    if (materialSlot == nullptr)
    {
        materialSlot = Material::CreateMaterial(shader, kBuiltinMaterialHideFlags);
        return materialSlot != nullptr;
    }
    // Re-targeting keeps the same Material object, so pointers to it stay valid, and a material
    // already on the shader is left alone.
    if (materialSlot->GetShader() != shader)
        materialSlot->SetShader(shader);
    return true;
}

void RegisterGraphicsSettingsType()
{
    // The class's start-up and shut-down bring up and take down the render manager.
    ClassCallbacks callbacks;
    callbacks.initialize = RenderManager::InitializeClass;
    callbacks.cleanup = RenderManager::CleanupClass;
    RegisterObjectClass<GraphicsSettings>({ "GraphicsSettings", "", "Core", 30, kConcreteClass }, callbacks);
}
