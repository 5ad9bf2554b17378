/*
 * Registers the game-centre module, whose initialiser puts ExecuteGameCenterCallbacks into the
 * player loop's step table; without that entry the queued completions would not be delivered by
 * the loop.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace
{
void InitializeGameCenterModule()
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepExecuteGameCenterCallbacks] = ExecuteGameCenterCallbacks;
}

const ModuleSpec kGameCenterModuleSpec = { "GameCenter", nullptr, 0 };
}

void RegisterModule_GameCenter()
{
    GetModuleRegistry().AddModule(kGameCenterModuleSpec, &InitializeGameCenterModule, nullptr);
}
