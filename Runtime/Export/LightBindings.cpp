/*
 * Lets managed code read and write a native light's colour, passing the colour by pointer in both
 * directions. The wrapper is turned into its native light on each call, so no native pointer is
 * kept between calls.
 */
#include "Runtime/Export/LightBindings.h"

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"

namespace
{
// A null or dead `this` raises before anything is read or written.
void Light_get_color(ScriptingObjectPtr self, ColorRGBAf* result)
{
    *result = GetNativeSelfOrThrow<Light>(self)->GetColor();
}

// The value is read through the caller's pointer, which has to point to a colour for the length of
// the call.
void Light_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    GetNativeSelfOrThrow<Light>(self)->SetColor(*value);
}
}

void RegisterLightBindings()
{
    RegisterInternalCall("VorelEngine.Light::get_color_Injected", reinterpret_cast<const void*>(&Light_get_color));
    RegisterInternalCall("VorelEngine.Light::set_color_Injected", reinterpret_cast<const void*>(&Light_set_color));
}
