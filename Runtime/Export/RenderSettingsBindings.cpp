/*
 * Lets script code read the skybox material of the current render settings as a managed object,
 * through a single internal call.
 */
#include "Runtime/Export/RenderSettingsBindings.h"

#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Null without render settings or without a skybox material.
ScriptingObjectPtr RenderSettings_get_skybox()
{
    RenderSettings* settings = GetRenderSettings();
    // Missing settings and a missing material both end up as one null pointer, so one test below
    // covers both.
    Material* skybox = settings != nullptr ? static_cast<Material*>(settings->m_SkyboxMaterial) : nullptr;
    return skybox != nullptr ? GetOrCreateScriptingWrapper(skybox) : nullptr;
}
}

void RegisterRenderSettingsBindings()
{
    RegisterInternalCall("VorelEngine.RenderSettings::get_skybox", reinterpret_cast<const void*>(&RenderSettings_get_skybox));
}
