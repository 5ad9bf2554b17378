#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Allocator/SanitizerDefaults.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"

// Tests ask for blocks no system could give, to see the refusal; under the address and thread
// sanitizers such a request is refused as the system would refuse it, rather than stopping the run.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:" VOREL_ASAN_DEFAULT_OPTIONS;
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

// Every test binary runs inside a started engine runtime, as the player does.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    StartEngineRuntime(argc, const_cast<const char**>(argv));
    // A child test that plays the player's own start-up gets the engine runtime alone.
    const bool runtimeOnly = HasCommandLineArgument("runtime-only");
    if (!runtimeOnly)
        PlayerInitEngineWithoutData();
    // The engine's threads attach their temporary stacks as they start; tests that read the
    // shared allocators' totals begin once every one of them has.
    Thread::WaitForStartingThreads();
    int result = RUN_ALL_TESTS();
    PlayerShutdownEngineWithoutData();
    return result;
}
