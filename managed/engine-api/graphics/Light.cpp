/*
 * Reads and writes a light's colour through two engine calls. The colour crosses by address in
 * both directions, with the light itself as first argument.
 */
#include "managed/engine-api/graphics/Light.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
void (*s_GetColor)(VorelEngine::Light*, VorelEngine::Color*) = nullptr;
void (*s_SetColor)(VorelEngine::Light*, VorelEngine::Color*) = nullptr;
}

namespace VorelEngine
{
Color Light::get_color()
{
    // The engine fills this local through its address; it starts zeroed, so it is never read
    // uninitialized.
    Color result {};
    OrvaneInternalCall(s_GetColor, "VorelEngine.Light::get_color_Injected(VorelEngine.Color&)")(this, &result);
    return result;
}

void Light::set_color(Color value) { OrvaneInternalCall(s_SetColor, "VorelEngine.Light::set_color_Injected(VorelEngine.Color&)")(this, &value); }
}

ORVANE_CLASS(VorelEngine::Light, "VorelEngine", "Light", kCoreModule, VorelEngine::Behaviour)
{
    ORVANE_METHOD("get_color", &VorelEngine::Light::get_color, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_color", &VorelEngine::Light::set_color, kOrvaneInstance, kOrvaneNotVirtual);
}
