/*
 * Gives script the engine's clocks. One template function reads a TimeManager getter chosen at
 * compile time, and each clock is an instantiation of it registered under its own name.
 */
#include "Runtime/Export/TimeBindings.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"

namespace
{
// Each reads the time manager as it is now; 0 before the time manager is loaded.
template<class Value, Value (TimeManager::*Read)() const>
float ReadTimeManager()
{
    const TimeManager* time = GetTimeManager();
    // Double clocks are narrowed to float, so they get coarser as they grow: near 100000 seconds,
    // neighbouring float values are about 0.008 seconds apart.
    return time != nullptr ? static_cast<float>((time->*Read)()) : 0.0f;
}
}

void RegisterTimeBindings()
{
    // The first template argument must be the getter's exact return type, or the member pointer
    // will not compile.
    RegisterInternalCall("VorelEngine.Time::get_time", reinterpret_cast<const void*>(&ReadTimeManager<double, &TimeManager::GetTime>));
    RegisterInternalCall("VorelEngine.Time::get_deltaTime", reinterpret_cast<const void*>(&ReadTimeManager<float, &TimeManager::GetDeltaTime>));
    RegisterInternalCall("VorelEngine.Time::get_unscaledTime",
        reinterpret_cast<const void*>(&ReadTimeManager<double, &TimeManager::GetUnscaledTime>));
    RegisterInternalCall("VorelEngine.Time::get_unscaledDeltaTime",
        reinterpret_cast<const void*>(&ReadTimeManager<float, &TimeManager::GetUnscaledDeltaTime>));
    RegisterInternalCall("VorelEngine.Time::get_realtimeSinceStartup",
        reinterpret_cast<const void*>(&ReadTimeManager<double, &TimeManager::GetRealtimeSinceStartup>));
}
