#pragma once

#include <cstdint>
#include <string>
#include <vector>

class UILocalNotification;

// The host of the application life cycle: it plays what the platform does to the application
// delegate (launch, activation, resigning, background, memory warnings, termination, touches,
// rotations, screen changes), keeps the sensor values, turns the main run loop and refreshes the
// main screen, which ticks the display links. The headless
// host runs frames on demand, from "-frames N" and a script file; a windowed host raises the
// same events from its window. Main thread only; one application per process.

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
    float previousLocationX = 0.0f;  // where the touch was at its previous event; the host fills these
    float previousLocationY = 0.0f;
};

// The event that carries changed touches: every touch still down, the changed ones included.
struct UIEvent
{
    const uint64_t* allTouches;
    int allTouchCount;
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
    void (*touchesChanged)(const UITouch* touches, int count, const UIEvent& event);
    // UIKit's device orientations: 1 portrait, 2 upside down, 3 landscape left, 4 landscape right.
    void (*deviceOrientationChanged)(int orientation);
    // The main screen's size or scale changed.
    void (*screenChanged)();
    // Another application asks this one to open url; source and annotation may be null.
    bool (*openURL)(const char* url, const char* sourceApplication, const char* annotation);
    // A local notification fired while the application runs.
    void (*didReceiveLocalNotification)(const UILocalNotification& notification);
};

// The host screen's size in pixels, portrait, from the host configuration.
struct HostScreenSize
{
    int pixelWidth;
    int pixelHeight;
};
HostScreenSize GetHostScreenSize();

// The latest sensor values the host reported, in g and radians per second.
struct HostSensorValues
{
    float acceleration[3];
    float rotationRate[3];
};

// Launches and activates the application, then refreshes the screen until the display link has
// run the number of frames "-frames N" asks (none without it), raising the events of the script
// file "-script PATH" at their frames, writes the last presented frame to "-screenshot PATH" as
// PNG when asked; then terminates the application. With "-windowed" (and no
// "-headless") the application plays in a window until it is closed instead, or headless when no
// window opens. Answers the exit status.
int UIApplicationMain(int argc, const char* argv[], const UIApplicationDelegate& delegate);
// The host's Metal switch on, as "-metal" sets it: the system has a Metal device, which draws with
// the game's software stages.
void EnableHostMetalDevice();

// Life-cycle events, as a host raises them; nothing happens once the application ended, until
// the next launch.
void SendLaunch(const UIApplicationDelegate& delegate);
void SendBecomeActive();
void SendResignActive();
void SendEnterBackground();
void SendEnterForeground();
void SendMemoryWarning();
void SendTerminate();

// Touches reach the delegate at once, unless the main thread is busy with a display-link frame:
// then they wait as run-loop input for the next turn or for a pump of the run loop's input.
void SendTouches(const UITouch* touches, int count);
// A local notification fires while the application runs.
void SendLocalNotification(const UILocalNotification& notification);
// The local notification the launch options carry (the user opened the application from it),
// kept with a reference of its own until replaced; null: none.
void SetLaunchLocalNotification(UILocalNotification* notification);
const UILocalNotification* GetLaunchLocalNotification();
// Answers the delegate's answer; false when it has none or the application ended.
bool SendOpenURL(const char* url, const char* sourceApplication, const char* annotation);
// The application asks the system to open url. The headless host opens nothing and keeps the
// addresses it was asked to open, oldest first, until ClearOpenedURLs.
void UIApplicationOpenURL(const char* url);
const std::vector<std::string>& GetOpenedURLs();
void ClearOpenedURLs();
// While the application ignores interaction events, the shell does not pump touches.
void SetIgnoringInteractionEvents(bool ignoring);
bool IsIgnoringInteractionEvents();
// While the idle timer is disabled the device does not dim or lock its screen.
void SetIdleTimerDisabled(bool disabled);
bool IsIdleTimerDisabled();
// The device turns: the key window follows where its root view controller allows, then the
// delegate hears of it.
void SendDeviceOrientation(int orientation);
// Sets the main screen's pixel size and scale in the host configuration and tells the shell.
void SendScreenSize(int32_t pixelWidth, int32_t pixelHeight, double scale);
// Also the motion sensors' latest accelerometer and gyroscope readings, stamped with the run
// loop's time.
void SendSensorValues(const HostSensorValues& values);
const HostSensorValues& GetHostSensorValues();

// One refresh of the main screen: the run loop's clock moves on by one refresh period, the run
// loop turns, then the display links tick. Answers how many display-link frames ran.
int RefreshMainScreen();
// Refreshes until count display-link frames ran, the application ended, or no frame came in
// 120 refreshes. Answers the frames that ran.
int RunDisplayLinkFrames(int count);

// Ends the application from inside: no further refreshes, and UIApplicationMain answers status.
void EndApplication(int status);
bool HasApplicationEnded();

// Back to a host that has launched nothing, for tests.
void ResetApplicationHost();

// The frame count of "-frames N" in the arguments; 0 when absent or not a number.
int ParseFrameCount(int argc, const char* argv[]);
