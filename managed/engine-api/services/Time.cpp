/*
 * Reads the engine's clocks through internal calls without parameters, one for each property.
 * Every getter pairs its own function pointer with its managed signature, and the registration
 * exposes the same getters under their accessor names.
 */
#include "managed/engine-api/services/Time.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// These hold function addresses and not times, so keeping them between calls does not make a
// reading stale.
float (*s_GetTime)() = nullptr;
float (*s_GetDeltaTime)() = nullptr;
float (*s_GetUnscaledTime)() = nullptr;
float (*s_GetUnscaledDeltaTime)() = nullptr;
float (*s_GetRealtimeSinceStartup)() = nullptr;
}

namespace VorelEngine
{
float Time::get_time() { return OrvaneInternalCall(s_GetTime, "VorelEngine.Time::get_time()")(); }
// The tests expect 0 when no time manager is installed, so code that divides by this value must
// allow for zero.
float Time::get_deltaTime() { return OrvaneInternalCall(s_GetDeltaTime, "VorelEngine.Time::get_deltaTime()")(); }
float Time::get_unscaledTime() { return OrvaneInternalCall(s_GetUnscaledTime, "VorelEngine.Time::get_unscaledTime()")(); }
float Time::get_unscaledDeltaTime() { return OrvaneInternalCall(s_GetUnscaledDeltaTime, "VorelEngine.Time::get_unscaledDeltaTime()")(); }

// Two reads in one frame can differ, so it can measure work done inside a frame, where get_time
// would give a difference of 0.
float Time::get_realtimeSinceStartup()
{
    return OrvaneInternalCall(s_GetRealtimeSinceStartup, "VorelEngine.Time::get_realtimeSinceStartup()")();
}
}

ORVANE_CLASS(VorelEngine::Time, "VorelEngine", "Time", kCoreModule, System::Object)
{
    using VorelEngine::Time;
    ORVANE_METHOD("get_time", &Time::get_time, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_deltaTime", &Time::get_deltaTime, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_unscaledTime", &Time::get_unscaledTime, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_unscaledDeltaTime", &Time::get_unscaledDeltaTime, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_realtimeSinceStartup", &Time::get_realtimeSinceStartup, kOrvaneStatic, kOrvaneNotVirtual);
}
