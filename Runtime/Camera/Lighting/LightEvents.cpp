#include "Runtime/Camera/Lighting/LightEvents.h"

void ExecuteLightEvent(SharedLightData&, LightEvent, int32_t, ShaderPassContext&, RenderNodeQueue*)
{
    // Lights hold no attached command buffers yet: every event runs nothing.
}
