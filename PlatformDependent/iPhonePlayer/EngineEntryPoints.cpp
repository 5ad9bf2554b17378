#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

#include "Platform/iOS/Foundation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Misc/EngineRuntime.h"
#include "Runtime/Utilities/Argv.h"

void StartEngineRuntime(int argc, const char* argv[])
{
    NSLog("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'",
        EngineBranchString(), EngineVersionString(), "Release", "orvane");
    SetupCommandLine(argc, argv);
    EngineRuntimeInitialize();
}
