#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/Argv.h"

// The engine's worker threads attach their temporary stacks as they start, a little after the
// engine has; tests that read the shared allocators' totals start once they all have.
static void WaitForEngineThreadsToAttach()
{
    BaseAllocator* temporary = GetMemoryManager().GetAllocator(kMemTempAlloc);
    if (temporary == nullptr)
        return;
    uint64_t reserved = temporary->GetReservedBytes();
    for (int steady = 0, polls = 0; steady < 20 && polls < 2000; ++polls)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const uint64_t now = temporary->GetReservedBytes();
        steady = now == reserved ? steady + 1 : 0;
        reserved = now;
    }
}

// Every test binary runs inside a started engine runtime, as the player does.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    StartEngineRuntime(argc, const_cast<const char**>(argv));
    // A child test that plays the player's own start-up gets the engine runtime alone.
    const bool runtimeOnly = HasCommandLineArgument("runtime-only");
    if (!runtimeOnly)
        PlayerInitEngineWithoutData();
    WaitForEngineThreadsToAttach();
    int result = RUN_ALL_TESTS();
    PlayerShutdownEngineWithoutData();
    return result;
}
