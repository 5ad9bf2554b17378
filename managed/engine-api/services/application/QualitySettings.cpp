/*
 * Lets scripts read the active colour space, which is fetched from the engine on each call and not
 * kept here.
 */
#include "managed/engine-api/services/application/QualitySettings.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
VorelEngine::ColorSpace (*s_GetActiveColorSpace)() = nullptr;
}

namespace VorelEngine
{
ColorSpace QualitySettings::get_activeColorSpace()
{
    return OrvaneInternalCall(s_GetActiveColorSpace, "VorelEngine.QualitySettings::get_activeColorSpace()")();
}
}

// Registered as an enum so managed code sees a named type; its int32_t values match the header,
// for example 1 for linear.
ORVANE_CLASS(VorelEngine::ColorSpace, "VorelEngine", "ColorSpace", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::QualitySettings, "VorelEngine", "QualitySettings", kCoreModule, System::Object)
{
    ORVANE_METHOD("get_activeColorSpace", &VorelEngine::QualitySettings::get_activeColorSpace, kOrvaneStatic, kOrvaneNotVirtual);
}
