#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Modules/IMGUI/BehaviourGUIState.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IIMGUI.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// "PreUpdate/IMGUISendQueuedEvents"
const uint32_t kStepIMGUISendQueuedEvents = 53;

class IMGUIModule : public IIMGUI
{
public:
    bool DoGUI(int32_t displayIndex, BehaviourGUIState& guiState, int32_t layoutMode, int32_t skinMode, ScriptingMethodPtr onGUI,
        int32_t instanceID) override;
    void AddGUIUser(ListNode& node) override
    {
        if (GUIManager* manager = GetGUIManager())
            manager->AddUser(node);
    }
    ScriptingClassPtr GetGUIStyleClass() override { return FindScriptingClass("VorelEngine.IMGUIModule.dll", "VorelEngine", "GUIStyle"); }
    uint32_t GetDisplayMask(ScriptingClassPtr scriptClass) override
    {
        if (scriptClass == nullptr || GetScriptingDomain() == nullptr)
            return 1;
        const int32_t mask = InvokeGUITargetAttributeGetGUITargetAttrValue(GetScriptingSystemTypeOfClass(scriptClass), "OnGUI");
        return mask == -1 ? 1u : static_cast<uint32_t>(mask);
    }
};

bool IMGUIModule::DoGUI(int32_t displayIndex, BehaviourGUIState& guiState, int32_t layoutMode, int32_t skinMode, ScriptingMethodPtr onGUI,
    int32_t instanceID)
{
    if (GetGUIGlobalState().suspended != 0)
        return false;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr || !IsObjectMonoBehaviour(object))
        return false;
    ScriptingObjectPtr instance = static_cast<MonoBehaviour*>(object)->GetInstance();
    GUIState* state = GetGUIStateForDisplay(displayIndex);
    if (instance == nullptr || state == nullptr || onGUI == nullptr)
        return false;

    GUIClipStack& clips = state->GetClipStack();
    clips.Begin(state->GetEvent());
    state->BeginOnGUI(guiState);

    ScriptingExceptionPtr exception = nullptr;
    InvokeGUIUtilityBeginGUI(skinMode, instanceID, layoutMode, &exception);
    if (exception == nullptr)
    {
        ScriptingInvocation invocation(instance, onGUI);
        invocation.contextInstanceID = instanceID;
        invocation.logExceptions = false;
        invocation.Invoke(&exception);
    }
    if (exception != nullptr)
    {
        // The GUI's own exit exception is handled there and stays silent.
        const bool handled = InvokeGUIUtilityEndGUIFromException(exception);
        clips.Clear();
        state->EndOnGUI();
        if (!handled)
            LogScriptingException(exception, instanceID);
        return false;
    }

    InvokeGUIUtilityEndGUI(layoutMode, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, instanceID);
    state->EndOnGUI();
    clips.End(state->GetEvent());
    return state->GetEvent().type == kInputEventUsed;
}

IMGUIModule s_IMGUIModule;

void SendQueuedEventsStep()
{
    if (GUIManager* manager = GetGUIManager())
        manager->SendQueuedEvents();
}

void RepaintDisplay(int32_t displayIndex)
{
    if (GUIManager* manager = GetGUIManager())
        manager->Repaint(displayIndex);
}

PlayerLoopFrameHook& RepaintHookSlot()
{
    return GetPlayerLoopStepTable().frameHooks[kFrameHookDisplayOverlay - kFrameHookFirstSlot];
}

void InitializeIMGUIModule()
{
    SetIIMGUI(&s_IMGUIModule);
    CreateGUIManager();
    GetPlayerLoopStepTable().nativeSteps[kStepIMGUISendQueuedEvents] = SendQueuedEventsStep;
    RepaintHookSlot() = reinterpret_cast<PlayerLoopFrameHook>(&RepaintDisplay);
    RegisterGUIDomainCallbacks();
    CreateGUIStates();
}

void CleanupIMGUIModule()
{
    if (GetIIMGUI() != &s_IMGUIModule)
        return;
    DestroyGUIStates();
    DestroyGUIManager();
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kStepIMGUISendQueuedEvents];
    if (step == SendQueuedEventsStep)
        step = nullptr;
    if (RepaintHookSlot() == reinterpret_cast<PlayerLoopFrameHook>(&RepaintDisplay))
        RepaintHookSlot() = nullptr;
    UnregisterGUIDomainCallbacks();
    SetIIMGUI(nullptr);
}

const ModuleSpec kIMGUIModuleSpec = { "IMGUI", nullptr, 0 };
}

void RegisterModule_IMGUI()
{
    GetModuleRegistry().AddModule(kIMGUIModuleSpec, &InitializeIMGUIModule, &CleanupIMGUIModule);
}
