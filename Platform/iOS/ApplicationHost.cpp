/*
 * Plays an application's life from launch to termination by calling the functions of its delegate.
 * UIApplicationMain sets the order: launch, activation, queued work, then a window or a counted
 * run of display link ticks, then termination. Queued work waits in a deque that is drained before
 * each tick. EndApplication stops nothing by force: it sets a flag in the shared state, which the
 * loops and event senders test, so control returns to UIApplicationMain and it answers the stored
 * status.
 */
#include "Platform/iOS/ApplicationHost.h"

#include "Platform/iOS/WindowedHost.h"

#include <cstdlib>
#include <cstring>
#include <deque>

namespace
{
struct HostState
{
    UIApplicationDelegate delegate = {};
    std::deque<void (*)()> mainRunLoop;
    void (*displayLinkTick)() = nullptr;
    int displayLinkFramesPerSecond = 0;
    bool ended = false;
    int exitStatus = 0;
};

HostState s_Host;

void Call(void (*event)())
{
    // Once the application has ended no event gets through, not even the willTerminate that
    // UIApplicationMain sends last.
    if (event != nullptr && !s_Host.ended)
        event();
}
}

int ParseFrameCount(int argc, const char* argv[])
{
    for (int index = 1; index + 1 < argc; ++index)
    {
        if (std::strcmp(argv[index], "-frames") != 0)
            continue;
        char* end = nullptr;
        const long frames = std::strtol(argv[index + 1], &end, 10);
        // The whole argument must be a non-negative number: both "12x" and "-5" give 0.
        if (end == argv[index + 1] || *end != '\0' || frames < 0)
            return 0;
        // The cap keeps the cast to int in range; 5000000 becomes 1000000.
        return frames > 1000000 ? 1000000 : static_cast<int>(frames);
    }
    return 0;
}

void PerformOnMainRunLoop(void (*work)())
{
    if (work != nullptr)
        s_Host.mainRunLoop.push_back(work);
}

void RunMainRunLoopOnce()
{
    while (!s_Host.mainRunLoop.empty() && !s_Host.ended)
    {
        void (*work)() = s_Host.mainRunLoop.front();
        // The entry is popped before it runs, so work may queue more work, which this same loop
        // then runs.
        s_Host.mainRunLoop.pop_front();
        work();
    }
}

void CreateDisplayLink(void (*tick)())
{
    s_Host.displayLinkTick = tick;
}

void DestroyDisplayLink()
{
    s_Host.displayLinkTick = nullptr;
    s_Host.displayLinkFramesPerSecond = 0;
}

void SetDisplayLinkPreferredFramesPerSecond(int framesPerSecond)
{
    s_Host.displayLinkFramesPerSecond = framesPerSecond > 0 ? framesPerSecond : 0;
}

int DisplayLinkPreferredFramesPerSecond()
{
    return s_Host.displayLinkFramesPerSecond;
}

HostScreenSize GetHostScreenSize()
{
    return HostScreenSize { 750, 1334 };
}

bool HasDisplayLink()
{
    return s_Host.displayLinkTick != nullptr;
}

void TickDisplayLink(int count)
{
    for (int frame = 0; frame < count; ++frame)
    {
        RunMainRunLoopOnce();
        // The work just drained may have ended the application or destroyed the link, so both are
        // tested again before the tick is called.
        if (s_Host.ended || s_Host.displayLinkTick == nullptr)
            return;
        s_Host.displayLinkTick();
    }
}

void EndApplication(int status)
{
    s_Host.ended = true;
    s_Host.exitStatus = status;
    s_Host.displayLinkTick = nullptr;
}

bool HasApplicationEnded()
{
    return s_Host.ended;
}

void SendLaunch(const UIApplicationDelegate& delegate)
{
    s_Host.delegate = delegate;
    Call(s_Host.delegate.didFinishLaunching);
}

void SendBecomeActive()
{
    Call(s_Host.delegate.didBecomeActive);
}

void SendResignActive()
{
    Call(s_Host.delegate.willResignActive);
}

void SendMemoryWarning()
{
    Call(s_Host.delegate.didReceiveMemoryWarning);
}

void SendTerminate()
{
    Call(s_Host.delegate.willTerminate);
}

void SendEnterBackground()
{
    Call(s_Host.delegate.didEnterBackground);
}

void SendEnterForeground()
{
    Call(s_Host.delegate.willEnterForeground);
}

void SendTouches(const UITouch* touches, int count)
{
    if (s_Host.delegate.touchesChanged != nullptr && !s_Host.ended && touches != nullptr && count > 0)
        s_Host.delegate.touchesChanged(touches, count);
}

void SendDeviceOrientation(int orientation)
{
    if (s_Host.delegate.deviceOrientationChanged != nullptr && !s_Host.ended)
        s_Host.delegate.deviceOrientationChanged(orientation);
}

int UIApplicationMain(int argc, const char* argv[], const UIApplicationDelegate& delegate)
{
    // The window is opened before launch; if that fails, the run falls back to counted ticks.
    const bool windowed = WantsWindowedHost(argc, argv) && OpenHostWindow();
    SendLaunch(delegate);
    SendBecomeActive();
    RunMainRunLoopOnce();
    if (windowed)
        PlayHostWindow();
    else
        TickDisplayLink(ParseFrameCount(argc, argv));
    SendTerminate();
    if (windowed)
        CloseHostWindow();
    return s_Host.exitStatus;
}
