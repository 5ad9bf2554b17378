#pragma once
// The engine's clocks as managed code reads them.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Time : OrvaneObject
{
    // Seconds of real time since the application started, unaffected by the time scale.
    static float get_realtimeSinceStartup();
    // Seconds the last frame took, scaled by the time scale.
    static float get_deltaTime();
};
}
