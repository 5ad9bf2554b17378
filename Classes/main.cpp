#include "Classes/ProcessEntry.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Misc/EngineRuntime.h"

// Process entry. The player starts the engine runtime and shuts it down again; the application
// life cycle and the frame loop come with the app shell.
int main(int argc, const char* argv[])
{
    MarkProcessStartTime();
    StartEngineRuntime(argc, argv);
    StopEngineRuntime();
    return 0;
}
