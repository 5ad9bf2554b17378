#include "managed/engine-api/ui/UISystemProfilerApi.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/ui/Canvas.h"

namespace
{
using VorelEngine::UISystemProfilerApi;

void (*s_BeginSample)(int32_t) = nullptr;
void (*s_EndSample)(int32_t) = nullptr;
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

ORVANE_CLASS(VorelEngine::UISystemProfilerApi, "VorelEngine", "UISystemProfilerApi", kUIModuleImage, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}
