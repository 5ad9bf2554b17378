/*
 * Lets scripts read the scene's skybox material by forwarding to a native engine function, and
 * registers the class with the managed runtime.
 */
#include "managed/engine-api/graphics/RenderSettings.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/graphics/Material.h"

namespace
{
OrvaneObject* (*s_GetSkybox)() = nullptr;
}

VorelEngine::Material* VorelEngine::RenderSettings::get_skybox()
{
    // The native function returns a plain object, so the result is cast to Material before scripts
    // get it.
    return CastResult<Material>(OrvaneInternalCall(s_GetSkybox, "VorelEngine.RenderSettings::get_skybox()")());
}

ORVANE_CLASS(VorelEngine::RenderSettings, "VorelEngine", "RenderSettings", kCoreModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("get_skybox", &VorelEngine::RenderSettings::get_skybox, kOrvaneStatic, kOrvaneNotVirtual);
}
