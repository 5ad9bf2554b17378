#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IIMGUI.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/ModuleRegistry.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
class IMGUIModule : public IIMGUI
{
public:
    ScriptingClassPtr GetGUIStyleClass() override { return FindScriptingClass("VorelEngine.IMGUIModule.dll", "VorelEngine", "GUIStyle"); }
};

IMGUIModule s_IMGUIModule;

void InitializeIMGUIModule()
{
    SetIIMGUI(&s_IMGUIModule);
    RegisterGUIDomainCallbacks();
    CreateGUIStates();
}

void CleanupIMGUIModule()
{
    if (GetIIMGUI() != &s_IMGUIModule)
        return;
    DestroyGUIStates();
    UnregisterGUIDomainCallbacks();
    SetIIMGUI(nullptr);
}

const ModuleSpec kIMGUIModuleSpec = { "IMGUI", nullptr, 0 };
}

void RegisterModule_IMGUI()
{
    GetModuleRegistry().AddModule(kIMGUIModuleSpec, &InitializeIMGUIModule, &CleanupIMGUIModule);
}
