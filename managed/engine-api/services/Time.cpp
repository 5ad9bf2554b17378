#include "managed/engine-api/services/Time.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
float (*s_GetRealtimeSinceStartup)() = nullptr;
float (*s_GetDeltaTime)() = nullptr;
}

namespace VorelEngine
{
float Time::get_realtimeSinceStartup()
{
    return OrvaneInternalCall(s_GetRealtimeSinceStartup, "VorelEngine.Time::get_realtimeSinceStartup()")();
}

float Time::get_deltaTime() { return OrvaneInternalCall(s_GetDeltaTime, "VorelEngine.Time::get_deltaTime()")(); }
}

ORVANE_CLASS(VorelEngine::Time, "VorelEngine", "Time", kCoreModule, System::Object)
{
    ORVANE_METHOD("get_realtimeSinceStartup", &VorelEngine::Time::get_realtimeSinceStartup, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_deltaTime", &VorelEngine::Time::get_deltaTime, kOrvaneStatic, kOrvaneNotVirtual);
}
