#include "Classes/AppController.h"

#include <cstdio>

#include "Platform/iOS/ApplicationHost.h"
#include "Platform/iOS/Sandbox.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
struct AppControllerState
{
    bool engineStarted;
    bool startScheduled;
    bool resignedActive;
    bool pausedWhenResigned;
};

AppControllerState s_App = {};

void Repaint()
{
    if (!s_App.resignedActive)
        RunPlayerLoopFrame();
}

void StartVorel()
{
    StartEngineGraphics();
    FinishEngineStartup();
    RunPlayerLoopFrame();
    s_App.engineStarted = true;
    CreateDisplayLink(Repaint);
    NotifyApplicationFocus(1);
}

void DidFinishLaunching()
{
    std::printf("-> applicationDidFinishLaunching()\n");
    SetShellQuitCallback(QuitApplication);
    PrepareEngineData(SandboxBundlePath().c_str());
}

void DidBecomeActive()
{
    std::printf("-> applicationDidBecomeActive()\n");
    if (s_App.engineStarted)
    {
        if (IsEnginePaused() && !s_App.pausedWhenResigned)
        {
            PrepareEngineResume();
            VorelPause(0);
        }
        NotifyApplicationFocus(1);
    }
    else if (!s_App.startScheduled)
    {
        s_App.startScheduled = true;
        PerformOnMainRunLoop(StartVorel);
    }
    s_App.resignedActive = false;
}

// The scripts see "OnApplicationPause" inside one more regular frame before the engine pauses.
void WillResignActive()
{
    std::printf("-> applicationWillResignActive()\n");
    if (s_App.engineStarted)
    {
        NotifyApplicationFocus(0);
        s_App.pausedWhenResigned = IsEnginePaused();
        if (!s_App.pausedWhenResigned)
        {
            PrepareEnginePause();
            Repaint();
            VorelPause(1);
        }
    }
    s_App.resignedActive = true;
}

void DidReceiveMemoryWarning()
{
    std::printf("WARNING -> applicationDidReceiveMemoryWarning()\n");
    HandleLowMemory();
}

void WillTerminate()
{
    std::printf("-> applicationWillTerminate()\n");
    ShutdownEngine();
}

const UIApplicationDelegate kDelegate = {
    DidFinishLaunching, DidBecomeActive, WillResignActive, DidReceiveMemoryWarning, WillTerminate,
    nullptr, nullptr, nullptr, nullptr,
};
}

const UIApplicationDelegate& GetAppControllerDelegate()
{
    return kDelegate;
}

void QuitApplication()
{
    s_App.resignedActive = true;
    EndApplication(0);
}
