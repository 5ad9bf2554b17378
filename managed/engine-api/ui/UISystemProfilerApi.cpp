/*
 * Forwards the three static profiler calls of the managed class to native functions found by
 * signature, and registers that class and its nested enum with the runtime. Each method hands its
 * own function pointer and a signature string to OrvaneInternalCall and at once calls what comes
 * back, passing its arguments on unchanged.
 */
#include "managed/engine-api/ui/UISystemProfilerApi.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/ui/Canvas.h"

namespace
{
using VorelEngine::UISystemProfilerApi;

// The three pointers start null and are touched only through OrvaneInternalCall, so each type here
// must match the signature string given at its call.
void (*s_BeginSample)(UISystemProfilerApi::SampleType) = nullptr;
void (*s_EndSample)(UISystemProfilerApi::SampleType) = nullptr;
void (*s_AddMarker)(OrvaneString*, VorelEngine::Object*) = nullptr;
}

namespace VorelEngine
{
void UISystemProfilerApi::BeginSample(SampleType type)
{
    OrvaneInternalCall(s_BeginSample, "VorelEngine.UISystemProfilerApi::BeginSample(VorelEngine.UISystemProfilerApi/SampleType)")(type);
}

void UISystemProfilerApi::EndSample(SampleType type)
{
    OrvaneInternalCall(s_EndSample, "VorelEngine.UISystemProfilerApi::EndSample(VorelEngine.UISystemProfilerApi/SampleType)")(type);
}

void UISystemProfilerApi::AddMarker(OrvaneString* name, Object* context)
{
    OrvaneInternalCall(s_AddMarker, "VorelEngine.UISystemProfilerApi::AddMarker(System.String,VorelEngine.Object)")(name, context);
}
}

ORVANE_CLASS(UISystemProfilerApi::SampleType, "", "SampleType", kUIModuleImage, System::Enum)
{
    ORVANE_NESTED_IN(UISystemProfilerApi);
}

// Abstract and sealed together are how .NET metadata marks a static class, which suits a class
// registered with static methods alone.
ORVANE_CLASS(UISystemProfilerApi, "VorelEngine", "UISystemProfilerApi", kUIModuleImage, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_METHOD("BeginSample", &UISystemProfilerApi::BeginSample, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EndSample", &UISystemProfilerApi::EndSample, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("AddMarker", &UISystemProfilerApi::AddMarker, kOrvaneStatic, kOrvaneNotVirtual);
}
