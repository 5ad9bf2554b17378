#include "managed/engine-api/imgui/GUIUtility.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace
{
OrvaneString* (*s_GetSystemCopyBuffer)() = nullptr;
void (*s_SetSystemCopyBuffer)(OrvaneString*) = nullptr;
}

namespace VorelEngine
{
OrvaneString* GUIUtility::get_systemCopyBuffer()
{
    return OrvaneInternalCall(s_GetSystemCopyBuffer, "VorelEngine.GUIUtility::get_systemCopyBuffer()")();
}

void GUIUtility::set_systemCopyBuffer(OrvaneString* value)
{
    OrvaneInternalCall(s_SetSystemCopyBuffer, "VorelEngine.GUIUtility::set_systemCopyBuffer(System.String)")(value);
}
}

ORVANE_CLASS(VorelEngine::GUIUtility, "VorelEngine", "GUIUtility", kIMGUIModule, System::Object)
{
    ORVANE_METHOD("get_systemCopyBuffer", &VorelEngine::GUIUtility::get_systemCopyBuffer, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_systemCopyBuffer", &VorelEngine::GUIUtility::set_systemCopyBuffer, kOrvaneStatic, kOrvaneNotVirtual);
}
