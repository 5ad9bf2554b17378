/*
 * Runs an OnGUI callback between the engine's begin and end calls and reports what was raised.
 * RunGUIPass builds the event and hands it to RunGUICall, which installs the bindings, makes the
 * skin, picks the state kept for the instance ID, fills the master event and then runs begin,
 * callback and end. The bindings, skin handle, exit count and behaviour states are static, so they
 * carry over from one pass to the next.
 */
#include "managed/engine-api/imgui/GUIPassTestSupport.h"

#include <map>

#include "Modules/IMGUI/BehaviourGUIState.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "managed/engine-api/imgui/Event.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/GUIUtility.h"

namespace
{
// Zero means the skin has not been made yet; GUIPassTestSkin fills this once.
uint32_t s_SkinHandle = 0;

int32_t s_ExitCount = 0;

// The argument is ignored, so whichever skin is asked for, the test skin is the answer.
OrvaneObject* TestDefaultSkin(int32_t) { return orvane_gchandle_get_target(s_SkinHandle); }
// The engine's exit hook does nothing; this one counts.
void CountingExitGUI() { ++s_ExitCount; }

// The sizes go straight into the native record, so the cast depends on m_Ptr holding a ::GUIStyle.
VorelEngine::GUIStyle* FixedStyle(float width, float height)
{
    VorelEngine::GUIStyle* style = VorelEngine::GUIStyle::New();
    ::GUIStyle* record = static_cast<::GUIStyle*>(style->m_Ptr);
    record->m_FixedWidth = width;
    record->m_FixedHeight = height;
    return style;
}

std::string ClassName(OrvaneObject* object)
{
    return std::string(object->klass->nameSpace) + "." + object->klass->name;
}
}

void InstallGUIPassBindings()
{
    static bool s_Installed = false;
    if (s_Installed)
        return;
    s_Installed = true;
    RegisterAllInternalCalls();
    // These two come after RegisterAllInternalCalls so that they replace the engine's bindings of
    // the same names.
    orvane_add_internal_call("VorelEngine.GUIUtility::Internal_GetDefaultSkin", reinterpret_cast<const void*>(&TestDefaultSkin));
    orvane_add_internal_call("VorelEngine.GUIUtility::Internal_ExitGUI", reinterpret_cast<const void*>(&CountingExitGUI));
    // Resolve both now, so a later registration of the engine's own cannot take their place.
    VorelEngine::GUIUtility::Internal_GetDefaultSkin(0);
    VorelEngine::GUIUtility::Internal_ExitGUI();
    // The resolving call above went through the counting hook, so the count starts again from
    // zero.
    s_ExitCount = 0;
}

int32_t GUIPassExitCount() { return s_ExitCount; }

VorelEngine::GUISkin* GUIPassTestSkin()
{
    if (s_SkinHandle == 0)
    {
        VorelEngine::GUISkin* skin = VorelEngine::ScriptableObject::CreateInstance<VorelEngine::GUISkin>();
        skin->m_Label = FixedStyle(kGUIPassLabelSize.x, kGUIPassLabelSize.y);
        skin->m_Button = FixedStyle(kGUIPassButtonSize.x, kGUIPassButtonSize.y);
        s_SkinHandle = orvane_gchandle_new(skin, false);
    }
    return static_cast<VorelEngine::GUISkin*>(orvane_gchandle_get_target(s_SkinHandle));
}

GUIPassResult RunGUICall(int32_t instanceID, const InputEvent& event, const std::function<void()>& onGUI, int32_t layoutFlag)
{
    InstallGUIPassBindings();
    GUIPassTestSkin();
    GUIState& state = GetGUIState();
    // The engine keeps one per behaviour, so a control keeps its id from event to event.
    static std::map<int32_t, BehaviourGUIState> s_Behaviours;
    // An unknown ID gets a fresh state here, and a known one gets its earlier state back.
    BehaviourGUIState& behaviour = s_Behaviours[instanceID];
    // This has to come first, because the next line writes through the master event's record.
    InvokeEventMakeMasterEventCurrent(event.displayIndex);
    *static_cast<InputEvent*>(VorelEngine::Event::s_MasterEvent->m_Ptr) = event;
    state.m_MouseInClip = true;
    state.BeginOnGUI(behaviour);

    GUIPassResult result;
    OrvaneObject* raised = nullptr;
    try
    {
        InvokeGUIUtilityBeginGUI(0, instanceID, layoutFlag);
        onGUI();
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        raised = wrapper.Exception();
    }
    ScriptingExceptionPtr exception = nullptr;
    // Just one of the two end calls runs. The normal end can itself report an exception, so raised
    // covers both sources.
    if (raised != nullptr)
        result.quiet = InvokeGUIUtilityEndGUIFromException(reinterpret_cast<ScriptingObjectPtr>(raised));
    else
    {
        InvokeGUIUtilityEndGUI(layoutFlag, &exception);
        raised = reinterpret_cast<OrvaneObject*>(exception);
    }
    state.EndOnGUI();
    result.raised = raised != nullptr;
    if (raised != nullptr)
    {
        result.exceptionClass = ClassName(raised);
        result.message = OrvaneStringToUTF8(static_cast<System::Exception*>(raised)->_message);
    }
    return result;
}

// With useLayout the callback runs twice, both times with layout flag 1; without it, once with
// flag 0. If the layout call raises, its result is returned and the requested event is not sent.
GUIPassResult RunGUIPass(int32_t instanceID, int32_t type, const std::function<void()>& onGUI, bool useLayout, Vector2f mouse)
{
    InputEvent event(0);
    event.mousePosition = mouse;
    if (useLayout)
    {
        event.type = kInputEventLayout;
        const GUIPassResult layout = RunGUICall(instanceID, event, onGUI, 1);
        if (layout.raised)
            return layout;
    }
    event.type = type;
    return RunGUICall(instanceID, event, onGUI, useLayout ? 1 : 0);
}
