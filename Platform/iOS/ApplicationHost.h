#pragma once

// The headless host of the application life cycle: it plays what the platform would do to the
// application delegate (launch, activation, resigning, memory warnings, termination), runs work
// queued on the main run loop between events, and ticks the display link on demand. Main thread
// only; one application per process.

struct UIApplicationDelegate
{
    void (*didFinishLaunching)();
    void (*didBecomeActive)();
    void (*willResignActive)();
    void (*didReceiveMemoryWarning)();
    void (*willTerminate)();
};

// Launches and activates the application, runs the main run loop's queued work, ticks the display
// link the number of times "-frames N" asks (none without it), then terminates the application.
// Answers the exit status.
int UIApplicationMain(int argc, const char* argv[], const UIApplicationDelegate& delegate);

// The main run loop: work queued here runs after the current event has been handled.
void PerformOnMainRunLoop(void (*work)());
void RunMainRunLoopOnce();

// The display link calls tick once per frame while it exists.
void CreateDisplayLink(void (*tick)());
void DestroyDisplayLink();
bool HasDisplayLink();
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

// The frame count of "-frames N" in the arguments; 0 when absent or not a number.
int ParseFrameCount(int argc, const char* argv[]);
