#pragma once

// The headless host of the application life cycle: it plays what the platform would do to the
// application delegate (launch, activation, resigning, memory warnings, termination), runs work
// queued on the main run loop between events, and ticks the display link on demand. Main thread
// only; one application per process.

#include <cstdint>

// Touch phases, numbered as UIKit numbers them.
enum UITouchPhase : int32_t
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

// One touch that changed, as the host reports it.
struct UITouch
{
    uint64_t identity;  // the same from the touch's beginning to its end; never 0
    float locationX;    // host screen pixels, origin top-left
    float locationY;
    UITouchPhase phase;
    int32_t tapCount;
    double timestamp;   // seconds
};

struct UIApplicationDelegate
{
    void (*didFinishLaunching)();
    void (*didBecomeActive)();
    void (*willResignActive)();
    void (*didReceiveMemoryWarning)();
    void (*willTerminate)();
    void (*didEnterBackground)();
    void (*willEnterForeground)();
    void (*touchesChanged)(const UITouch* touches, int count);
    // UIKit's device orientations: 1 portrait, 2 upside down, 3 landscape left, 4 landscape right.
    void (*deviceOrientationChanged)(int orientation);
};

// The host screen's size in pixels, portrait.
struct HostScreenSize
{
    int pixelWidth;
    int pixelHeight;
};
HostScreenSize GetHostScreenSize();

// Launches and activates the application, runs the main run loop's queued work, ticks the display
// link the number of times "-frames N" asks (none without it), then terminates the application.
// With "-windowed" (and no "-headless") the application plays in a window until it is closed
// instead, or headless when no window opens. Answers the exit status.
int UIApplicationMain(int argc, const char* argv[], const UIApplicationDelegate& delegate);

// The main run loop: work queued here runs after the current event has been handled.
void PerformOnMainRunLoop(void (*work)());
void RunMainRunLoopOnce();

// The display link calls tick once per frame while it exists.
void CreateDisplayLink(void (*tick)());
void DestroyDisplayLink();
bool HasDisplayLink();
// The rate the link's target asks for; 0, the display's own rate, until set and after the link
// is destroyed.
void SetDisplayLinkPreferredFramesPerSecond(int framesPerSecond);
int DisplayLinkPreferredFramesPerSecond();
// Ticks count frames, running queued work before each; stops early when the link goes away or
// the application ended.
void TickDisplayLink(int count);

// Ends the application from inside: no further frames, and UIApplicationMain answers status.
void EndApplication(int status);
bool HasApplicationEnded();

// Scripted life-cycle events for tests and script files.
void SendLaunch(const UIApplicationDelegate& delegate);
void SendBecomeActive();
void SendResignActive();
void SendMemoryWarning();
void SendTerminate();
void SendEnterBackground();
void SendEnterForeground();
void SendTouches(const UITouch* touches, int count);
void SendDeviceOrientation(int orientation);

// The frame count of "-frames N" in the arguments; 0 when absent or not a number.
int ParseFrameCount(int argc, const char* argv[]);
