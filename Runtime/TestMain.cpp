#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Misc/EngineRuntime.h"

// Every test binary runs inside a started engine runtime, as the player does.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    StartEngineRuntime(argc, const_cast<const char**>(argv));
    int result = RUN_ALL_TESTS();
    StopEngineRuntime();
    return result;
}
