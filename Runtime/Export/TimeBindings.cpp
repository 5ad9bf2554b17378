#include "Runtime/Export/TimeBindings.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"

namespace
{
// The scaled frame delta; 0 before the time manager is loaded.
float Time_get_deltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
}

void RegisterTimeBindings()
{
    RegisterInternalCall("VorelEngine.Time::get_deltaTime", reinterpret_cast<const void*>(&Time_get_deltaTime));
}
