#include "managed/engine-api/imgui/GUILayout.h"

#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace
{
void (*s_Label)(OrvaneString*) = nullptr;
bool (*s_Button)(OrvaneString*) = nullptr;
void (*s_BeginHorizontal)() = nullptr;
void (*s_EndHorizontal)() = nullptr;
}

namespace VorelEngine
{
void GUILayout::Label(OrvaneString* text, OrvaneArrayOf<GUILayoutOption*>*)
{
    OrvaneInternalCall(s_Label, "VorelEngine.GUILayout::DoLabel(System.String)")(text);
}
bool GUILayout::Button(OrvaneString* text, OrvaneArrayOf<GUILayoutOption*>*)
{
    return OrvaneInternalCall(s_Button, "VorelEngine.GUILayout::DoButton(System.String)")(text);
}
void GUILayout::BeginHorizontal(OrvaneArrayOf<GUILayoutOption*>*)
{
    OrvaneInternalCall(s_BeginHorizontal, "VorelEngine.GUILayout::BeginHorizontal()")();
}
void GUILayout::EndHorizontal() { OrvaneInternalCall(s_EndHorizontal, "VorelEngine.GUILayout::EndHorizontal()")(); }
}

ORVANE_CLASS(VorelEngine::GUILayoutOption, "VorelEngine", "GUILayoutOption", kIMGUIModule, System::Object) {}
ORVANE_CLASS(VorelEngine::GUILayout, "VorelEngine", "GUILayout", kIMGUIModule, System::Object)
{
    ORVANE_METHOD("Label", &VorelEngine::GUILayout::Label, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Button", &VorelEngine::GUILayout::Button, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginHorizontal", &VorelEngine::GUILayout::BeginHorizontal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EndHorizontal", &VorelEngine::GUILayout::EndHorizontal, kOrvaneStatic, kOrvaneNotVirtual);
}
