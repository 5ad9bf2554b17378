/*
 * Checks which player loop steps the native registration fills in and that the frame-start step
 * runs its hooks in a fixed order. Both tests work on the one process-wide step table.
 */
#include "Runtime/Misc/DefaultPlayerLoop.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Misc/PlayerLoop.h"

namespace
{
std::string s_Hooks;

void Hook231() { s_Hooks += "231 "; }
void Hook234() { s_Hooks += "234 "; }
void Hook235() { s_Hooks += "235 "; }
void Hook236() { s_Hooks += "236 "; }

// Hook slots are numbered from 224, so slot 231 is frameHooks[7]. A smaller slot would wrap around
// and index far outside the array.
PlayerLoopFrameHook& Hook(uint32_t slot)
{
    return GetPlayerLoopStepTable().frameHooks[slot - 224];
}
}

TEST(DefaultPlayerLoop, CoreStepsAndTheBeforeRenderHookAreInPlace)
{
    RegisterNativePlayerLoopSteps();
    const PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    const uint32_t coreSteps[] = { 0, 1, 7, 11, 12, 14, 15, 16, 20, 21, 22, 23, 26, 30, 32, 38, 42, 49, 52, 55, 59, 60, 61, 71, 73,
        75, 79, 83, 84, 87, 92, 94, 95, 96, 98, 99, 100, 101, 102, 103, 104, 105, 106, 109, 111 };
    for (uint32_t step : coreSteps)
    {
        if (step == 21 || step == 87 || step == 103)
            continue;  // installed by the units that own the work
        EXPECT_NE(table.nativeSteps[step], nullptr) << "step " << step;
    }
    // These steps must still be empty after registration.
    for (uint32_t step : { 2u, 3u, 5u, 6u, 13u, 17u, 19u, 24u, 27u, 29u, 31u, 33u, 39u, 44u, 47u, 51u, 54u, 58u, 65u })
        EXPECT_EQ(table.nativeSteps[step], nullptr) << "step " << step;
    EXPECT_NE(Hook(235), nullptr);
    // Steps 60 and 75 both run the delayed calls of the dynamic frame rate.
    EXPECT_EQ(table.nativeSteps[60], table.nativeSteps[75]);
}

TEST(DefaultPlayerLoop, FrameStartedCallsItsHooksInOrder)
{
    RegisterNativePlayerLoopSteps();
    // The table outlives the test, so the hooks it replaces are kept here and put back at the end.
    const PlayerLoopFrameHook saved[] = { Hook(231), Hook(234), Hook(235), Hook(236) };
    Hook(231) = Hook231;
    Hook(234) = Hook234;
    Hook(235) = Hook235;
    Hook(236) = Hook236;
    s_Hooks.clear();
    GetPlayerLoopStepTable().nativeSteps[73]();
    // The order is not numeric: 236 runs right after 231, ahead of 234 and 235.
    EXPECT_EQ(s_Hooks, "231 236 234 235 ");
    Hook(231) = saved[0];
    Hook(234) = saved[1];
    Hook(235) = saved[2];
    Hook(236) = saved[3];
}
