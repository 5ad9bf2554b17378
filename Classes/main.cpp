#include "Classes/AppController.h"
#include "Classes/ProcessEntry.h"
#include "Platform/iOS/ApplicationHost.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

#include <csignal>

// Process entry: the time base's zero, the engine runtime, then the application's life cycle
// under the host until it ends.
int main(int argc, const char* argv[])
{
    MarkProcessStartTime();
    StartEngineRuntime(argc, argv);
    ResetShellFeatureFlags();
    std::signal(SIGPIPE, SIG_IGN);
    return UIApplicationMain(argc, argv, GetAppControllerDelegate());
}
