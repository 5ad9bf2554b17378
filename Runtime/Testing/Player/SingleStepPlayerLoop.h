#pragma once

#include <cstring>

#include "Platform/iOS/System/Uptime.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

// One frame of a player loop whose only step is `step`, without a time manager, for code that
// behaves differently inside the game loop. The loops, the step table and the time manager are
// put back afterwards.
inline void RunSingleStepPlayerLoopFrame(PlayerLoopNativeFunction step)
{
    HoldUptime();
    ClearAllPlayerLoops();
    const PlayerLoopStepTable saved = GetPlayerLoopStepTable();
    std::memset(&GetPlayerLoopStepTable(), 0, sizeof(PlayerLoopStepTable));
    Object* savedTime = GetManagerFromContext(kTimeManagerSlot);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    GetPlayerLoopStepTable().nativeSteps[0] = step;
    PlayerLoop();
    ClearAllPlayerLoops();
    GetPlayerLoopStepTable() = saved;
    SetManagerInContext(kTimeManagerSlot, savedTime);
    ReleaseUptime();
}
