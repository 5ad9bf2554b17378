#include "Classes/ProcessEntry.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Classes/AppController.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Graphics/DisplayLink.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"

// The end of the program's code, where its read-only constant data begins.
extern "C" char etext;

namespace
{
const char* const kVersionNames[kSystemVersionCount] = {
    "8.1", "8.2", "8.3", "9.0", "9.1", "10.0", "10.1", "10.2", "10.3", "11.0", "11.1", "11.2",
};

bool s_SystemVersionFlags[kSystemVersionCount] = {};
NSUncaughtExceptionHandler* s_KeptExceptionHandler = nullptr;
bool s_ConsoleRouted = false;
bool s_GyroscopeUpdates = false;
bool s_PreciseStylusLocations = false;

void PreferredFpsShim(CADisplayLink& link, int64_t framesPerSecond)
{
    if (framesPerSecond <= 0)
        return;
    link.SetFrameInterval(static_cast<int64_t>(60.0f / static_cast<float>(framesPerSecond)));
}

double NativeScaleShim(const UIScreen& screen)
{
    return screen.Scale();
}

int64_t MaxFpsShim(const UIScreen&)
{
    return 60;
}

void InstallPlatformMethodFallbacks()
{
    if (!CADisplayLink::InstancesRespondToSetPreferredFramesPerSecond())
        CADisplayLink::ReplaceSetPreferredFramesPerSecond(PreferredFpsShim);
    if (!UIScreen::InstancesRespondToNativeScale())
        UIScreen::ReplaceNativeScale(NativeScaleShim);
    if (!UIScreen::InstancesRespondToMaximumFramesPerSecond())
        UIScreen::ReplaceMaximumFramesPerSecond(MaxFpsShim);
}

void ModuleRegistrationHook()
{
}
}

int VorelMain(int argc, const char* argv[])
{
    StartPlayerProcess(argc, argv);
    return UIApplicationMain(argc, argv, GetAppControllerDelegate());
}

void StartPlayerProcess(int argc, const char* argv[])
{
    MarkProcessStartTime();
    InitAppShell();
    StartEngineRuntime(argc, argv);
    ModuleRegistrationHook();
    NSLog("-> registered mono modules %p\n", static_cast<void*>(&etext));
    ResetShellFeatureFlags();
    std::signal(SIGPIPE, SIG_IGN);
}

void InitAppShell()
{
    InstallUncaughtExceptionHandler();
    const std::string& running = GetHostConfiguration().systemVersion;
    for (int version = 0; version < kSystemVersionCount; ++version)
        s_SystemVersionFlags[version] = CompareVersionsNumerically(running.c_str(), kVersionNames[version]) >= 0;
    InstallPlatformMethodFallbacks();
    s_ConsoleRouted = !IsDebuggerAttachedToConsole();
    if (s_ConsoleRouted)
        InstallNSLogHandler(ConsoleToSystemLog);
}

void InstallUncaughtExceptionHandler()
{
    NSUncaughtExceptionHandler* current = NSGetUncaughtExceptionHandler();
    if (current != LogUncaughtException)
        s_KeptExceptionHandler = current;
    NSSetUncaughtExceptionHandler(LogUncaughtException);
}

void LogUncaughtException(const NSException& exception)
{
    std::string symbols;
    for (const std::string& symbol : exception.callStackSymbols)
        symbols += (symbols.empty() ? "" : "\n") + symbol;
    NSLog("Uncaught exception: %s: %s\n%s", exception.name.c_str(), exception.reason.c_str(), symbols.c_str());
    if (s_KeptExceptionHandler != nullptr)
        s_KeptExceptionHandler(exception);
}

bool IsSystemVersionAtLeast(SystemVersion version)
{
    return version >= 0 && version < kSystemVersionCount && s_SystemVersionFlags[version];
}

bool ConsoleToSystemLog(int32_t, const char* format, va_list arguments)
{
    NSLogv(format, arguments);
    return true;
}

bool IsConsoleRoutedToSystemLog()
{
    return s_ConsoleRouted;
}

bool IsDebuggerAttachedToConsole()
{
    bool traced = false;
    if (QueryProcessTraced(static_cast<int>(getpid()), &traced) != 0)
    {
        HandleAssertionFailure("isDebuggerAttachedToConsole", "junk == 0");
        return false;
    }
    return traced;
}

void MarkProcessStartTime()
{
    GetSecondsSinceStart();
}

void ResetShellFeatureFlags()
{
    s_GyroscopeUpdates = false;
    s_PreciseStylusLocations = false;
}

bool IsGyroscopeUpdateEnabled()
{
    return s_GyroscopeUpdates;
}

bool IsPreciseStylusLocationEnabled()
{
    return s_PreciseStylusLocations;
}
