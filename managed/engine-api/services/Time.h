#pragma once
// The engine's clocks as managed code reads them: each read is one call into the engine, nothing
// is cached.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Time : OrvaneObject
{
    // Game time of the current frame in seconds, scaled by the time scale.
    static float get_time();
    // Seconds the last frame took, scaled by the time scale.
    static float get_deltaTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    // Seconds of real time since the application started; advances within a frame.
    static float get_realtimeSinceStartup();
};
}
