#include "Platform/iOS/Host/ApplicationHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/Stages/MTLGameStages.h"
#include "Platform/iOS/Sensors/CoreMotion.h"
#include "Platform/iOS/Graphics/DisplayLink.h"
#include "Platform/iOS/Host/HostArguments.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Host/HostScript.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/UIKit/UIAlertController.h"
#include "Platform/iOS/UIKit/UIGestureRecognizer.h"
#include "Platform/iOS/UIKit/UILocalNotification.h"
#include "Platform/iOS/UIKit/UITextInput.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "Platform/iOS/Host/WindowedHost.h"
#include "Platform/iOS/System/Uptime.h"

namespace
{
// A run without frames still stops: refreshes allowed per frame asked for.
const int kRefreshesPerFrameLimit = 120;

// A finger the host knows to be down, with where it was last.
struct DownTouch
{
    uint64_t identity;
    float locationX;
    float locationY;
};

enum { kHostTouchLimit = 256 };

struct HostState
{
    UIApplicationDelegate delegate = {};
    DownTouch downTouches[kHostTouchLimit] = {};
    int downTouchCount = 0;
    HostSensorValues sensors = {};
    bool ended = false;
    bool ignoringInteraction = false;
    bool idleTimerDisabled = false;
    int exitStatus = 0;
    UILocalNotification* launchNotification = nullptr;   // one reference of the host's
};

HostState s_Host;

void Call(void (*event)())
{
    if (event != nullptr && !s_Host.ended)
        event();
}

// The delegate hears of a life-cycle event first, then the application posts its notification.
void CallAndPost(void (*event)(), const char* notification)
{
    if (s_Host.ended)
        return;
    Call(event);
    NSNotificationCenter::DefaultCenter().PostNotification({ notification, nullptr, {} });
}

DownTouch* FindDownTouch(uint64_t identity)
{
    for (int index = 0; index < s_Host.downTouchCount; ++index)
    {
        if (s_Host.downTouches[index].identity == identity)
            return &s_Host.downTouches[index];
    }
    if (s_Host.downTouchCount == kHostTouchLimit)
        return nullptr;
    DownTouch& added = s_Host.downTouches[s_Host.downTouchCount++];
    added.identity = identity;
    return &added;
}

void ForgetFinishedTouches(const UITouch* touches, int count)
{
    for (int index = 0; index < count; ++index)
    {
        if (touches[index].phase != UITouchPhaseEnded && touches[index].phase != UITouchPhaseCancelled)
            continue;
        for (int down = 0; down < s_Host.downTouchCount; ++down)
        {
            if (s_Host.downTouches[down].identity == touches[index].identity)
            {
                s_Host.downTouches[down] = s_Host.downTouches[--s_Host.downTouchCount];
                break;
            }
        }
    }
}

// Like UIKit, the delegate learns each touch's previous location and the event's whole set of
// touches; a touch leaves the set after the event that ended it. Gesture recognisers see the
// touches first.
void DeliverTouches(const UITouch* touches, int count)
{
    if (s_Host.delegate.touchesChanged == nullptr || s_Host.ended)
        return;
    std::vector<UITouch> changed(touches, touches + count);
    for (UITouch& touch : changed)
    {
        const bool began = touch.phase == UITouchPhaseBegan;
        DownTouch* down = FindDownTouch(touch.identity);
        touch.previousLocationX = down != nullptr && !began ? down->locationX : touch.locationX;
        touch.previousLocationY = down != nullptr && !began ? down->locationY : touch.locationY;
        if (down == nullptr)
            continue;
        down->locationX = touch.locationX;
        down->locationY = touch.locationY;
    }
    uint64_t all[kHostTouchLimit];
    for (int index = 0; index < s_Host.downTouchCount; ++index)
        all[index] = s_Host.downTouches[index].identity;
    const UIEvent event { all, s_Host.downTouchCount };
    DeliverTouchesToGestureRecognizers(changed.data(), count, event);
    if (s_Host.delegate.touchesChanged != nullptr && !s_Host.ended)
        s_Host.delegate.touchesChanged(changed.data(), count, event);
    ForgetFinishedTouches(touches, count);
}

// Every how many frames the presented frame is written, and the path prefix of the files
// ("<prefix>0030.png" after frame 30); interval 0 writes none.
struct PeriodicScreenshots
{
    int interval = 0;
    const char* prefix = nullptr;
};

// "-screenshot-every N PREFIX"; none when N is not a positive count or the prefix is missing.
PeriodicScreenshots ParsePeriodicScreenshots(int argc, const char* argv[])
{
    PeriodicScreenshots screenshots;
    for (int index = 1; index + 2 < argc; ++index)
    {
        if (std::strcmp(argv[index], GetHostFlagName(kHostFlagScreenshotEvery)) != 0)
            continue;
        char* end = nullptr;
        const long interval = std::strtol(argv[index + 1], &end, 10);
        if (end == argv[index + 1] || *end != '\0' || interval <= 0 || interval > 1000000)
            return screenshots;
        screenshots.interval = static_cast<int>(interval);
        screenshots.prefix = argv[index + 2];
    }
    return screenshots;
}

// The file's folder is made first; a failure shows when the file is written.
void WriteScreenshot(const std::filesystem::path& path)
{
    std::error_code ignored;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ignored);
    WritePresentedFramePNG(path.c_str());
}

void WritePeriodicScreenshot(const PeriodicScreenshots& screenshots, int frame)
{
    if (screenshots.interval <= 0 || frame <= 0 || frame % screenshots.interval != 0)
        return;
    char number[16];
    std::snprintf(number, sizeof(number), "%04d", frame);
    WriteScreenshot(std::string(screenshots.prefix) + number + ".png");
}

// A frame the run writes out: its last, a periodic screenshot's or one a script event asks for
// after it.
bool WillShowFrame(int frame, int frames, const PeriodicScreenshots& screenshots, const std::vector<HostScriptEvent>& script)
{
    if (frame >= frames || (screenshots.interval > 0 && frame % screenshots.interval == 0))
        return true;
    for (const HostScriptEvent& event : script)
    {
        if (event.frame == frame && event.verb == HostScriptEvent::kScreenshot)
            return true;
    }
    return false;
}

// The length of one refresh of the main screen.
double RefreshPeriod()
{
    const int64_t refreshRate = UIScreen::Main().MaximumFramesPerSecond();
    return 1.0 / static_cast<double>(refreshRate > 0 ? refreshRate : 60);
}

// Whether the next frame is seen. A renderer that presents after the main thread has moved on
// decides a frame's showing as it draws it, so the frames handed over before are presented first:
// each is seen or not as its own frame was to be.
void ShowNextFrame(bool shown, int frame)
{
    if (shown != HostShowsPresentedFrames() && !WaitForLastPresentedFrame())
        NSLog("frame %d: the frames before it were not presented within %u ms; going on", frame, kPresentedFrameWaitMilliseconds);
    SetHostShowsPresentedFrames(shown);
}

// Refreshes until frames display-link frames ran, raising each script event before the frame it
// names; events past the last frame are raised at the end. Frames whose count is a multiple of
// the screenshot interval are written as they are presented. With movesClock the held clock
// moves by one refresh period per refresh, so a display-link frame lasts its frame interval
// however long it takes.
void RunHeadless(int frames, const std::vector<HostScriptEvent>& script, const PeriodicScreenshots& screenshots, bool movesClock)
{
    size_t next = 0;
    int framesRun = 0;
    int idleRefreshes = 0;
    while (!s_Host.ended)
    {
        while (next < script.size() && script[next].frame <= framesRun && !s_Host.ended)
            RaiseHostScriptEvent(script[next++]);
        if (framesRun >= frames || s_Host.ended)
            break;
        ShowNextFrame(WillShowFrame(framesRun + 1, frames, screenshots, script), framesRun + 1);
        if (movesClock)
            AdvanceHeldUptime(RefreshPeriod());
        const int ran = RefreshMainScreen();
        for (int frame = framesRun + 1; frame <= framesRun + ran; ++frame)
            WritePeriodicScreenshot(screenshots, frame);
        framesRun += ran;
        idleRefreshes = ran > 0 ? 0 : idleRefreshes + 1;
        if (idleRefreshes >= kRefreshesPerFrameLimit)
            break;
    }
    ShowNextFrame(true, framesRun + 1);
    while (next < script.size() && !s_Host.ended)
        RaiseHostScriptEvent(script[next++]);
}
}

int ParseFrameCount(int argc, const char* argv[])
{
    const char* text = FindHostFlagValue(argc, argv, kHostFlagFrames);
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const long frames = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || frames < 0)
        return 0;
    return frames > 1000000 ? 1000000 : static_cast<int>(frames);
}

void EnableHostMetalDevice()
{
    GetHostConfiguration().metalAvailable = true;
    MTLEnableGameSoftwareDraws(*MTLCreateSystemDefaultDevice());
}

int UIApplicationMain(int argc, const char* argv[], const UIApplicationDelegate& delegate)
{
    if (HasHostFlag(argc, argv, kHostFlagMetal))
        EnableHostMetalDevice();
    const char* scriptPath = FindHostFlagValue(argc, argv, kHostFlagScript);
    std::vector<HostScriptEvent> script = scriptPath != nullptr ? LoadHostScript(scriptPath) : std::vector<HostScriptEvent>();
    // Answers to alerts of the launch itself (a debug alert that waits for its button) must be
    // known before it.
    std::vector<HostScriptEvent> later;
    for (const HostScriptEvent& event : script)
    {
        if (event.frame == 0 && event.verb == HostScriptEvent::kAlert)
            RaiseHostScriptEvent(event);
        else
            later.push_back(event);
    }
    script.swap(later);
    const bool windowed = WantsWindowedHost(argc, argv) && OpenHostWindow(ParseHostWindowScale(argc, argv));
    // A windowed host plays its sound through SDL2's audio device.
    AudioKit::SetAutomaticOutputUsesDevice(windowed);
    // A headless run keeps game time, not wall time: the same script plays the same game on any
    // machine. A window keeps real time. A clock held already (by a test) stays the holder's.
    const bool holdsClock = !windowed && !IsUptimeHeld();
    if (holdsClock)
        HoldUptime();
    SendLaunch(delegate);
    SendBecomeActive();
    RunMainRunLoopTurn();
    if (windowed)
    {
        PlayHostWindow();
    }
    else
    {
        RunHeadless(ParseFrameCount(argc, argv), script, ParsePeriodicScreenshots(argc, argv), holdsClock);
        if (const char* screenshotPath = FindHostFlagValue(argc, argv, kHostFlagScreenshot))
            WriteScreenshot(screenshotPath);
    }
    SendTerminate();
    if (windowed)
        CloseHostWindow();
    if (holdsClock)
        ReleaseUptime();
    return s_Host.exitStatus;
}

void SendLaunch(const UIApplicationDelegate& delegate)
{
    // A launch begins the application's life afresh.
    s_Host.delegate = delegate;
    s_Host.downTouchCount = 0;
    s_Host.ended = false;
    s_Host.exitStatus = 0;
    CallAndPost(s_Host.delegate.didFinishLaunching, "UIApplicationDidFinishLaunchingNotification");
}

void SendBecomeActive()
{
    CallAndPost(s_Host.delegate.didBecomeActive, "UIApplicationDidBecomeActiveNotification");
}

void SendResignActive()
{
    CallAndPost(s_Host.delegate.willResignActive, "UIApplicationWillResignActiveNotification");
}

void SendEnterBackground()
{
    CallAndPost(s_Host.delegate.didEnterBackground, "UIApplicationDidEnterBackgroundNotification");
}

void SendEnterForeground()
{
    CallAndPost(s_Host.delegate.willEnterForeground, "UIApplicationWillEnterForegroundNotification");
}

void SendMemoryWarning()
{
    Call(s_Host.delegate.didReceiveMemoryWarning);
}

void SendTerminate()
{
    CallAndPost(s_Host.delegate.willTerminate, "UIApplicationWillTerminateNotification");
    s_Host.ended = true;
}

void SendTouches(const UITouch* touches, int count)
{
    if (touches == nullptr || count <= 0)
        return;
    if (IsInsideDisplayLinkTarget())
    {
        std::vector<UITouch> waiting(touches, touches + count);
        PostMainRunLoopInput([waiting] { DeliverTouches(waiting.data(), static_cast<int>(waiting.size())); });
        return;
    }
    DeliverTouches(touches, count);
}

bool SendOpenURL(const char* url, const char* sourceApplication, const char* annotation)
{
    if (s_Host.delegate.openURL == nullptr || s_Host.ended || url == nullptr)
        return false;
    return s_Host.delegate.openURL(url, sourceApplication, annotation);
}

namespace
{
std::vector<std::string>& OpenedURLs()
{
    static std::vector<std::string> s_OpenedURLs;
    return s_OpenedURLs;
}
}

void UIApplicationOpenURL(const char* url)
{
    if (url != nullptr)
        OpenedURLs().push_back(url);
}

const std::vector<std::string>& GetOpenedURLs()
{
    return OpenedURLs();
}

void ClearOpenedURLs()
{
    OpenedURLs().clear();
}

void SetIgnoringInteractionEvents(bool ignoring)
{
    s_Host.ignoringInteraction = ignoring;
}

bool IsIgnoringInteractionEvents()
{
    return s_Host.ignoringInteraction;
}

void SetIdleTimerDisabled(bool disabled)
{
    s_Host.idleTimerDisabled = disabled;
}

bool IsIdleTimerDisabled()
{
    return s_Host.idleTimerDisabled;
}

void SendDeviceOrientation(int orientation)
{
    if (s_Host.ended)
        return;
    // UIKit turns the key window's interface where its root view controller allows.
    SetDeviceOrientation(orientation);
    if (UIWindow* window = UIWindow::KeyWindow())
        window->RotateToDeviceOrientation();
    if (s_Host.delegate.deviceOrientationChanged != nullptr && !s_Host.ended)
        s_Host.delegate.deviceOrientationChanged(orientation);
}

HostScreenSize GetHostScreenSize()
{
    const HostConfiguration& host = GetHostConfiguration();
    return HostScreenSize { host.screenWidth, host.screenHeight };
}

void SendScreenSize(int32_t pixelWidth, int32_t pixelHeight, double scale)
{
    HostConfiguration& host = GetHostConfiguration();
    host.screenWidth = pixelWidth;
    host.screenHeight = pixelHeight;
    host.screenScale = scale;
    if (s_Host.delegate.screenChanged != nullptr && !s_Host.ended)
        s_Host.delegate.screenChanged();
}

void SendSensorValues(const HostSensorValues& values)
{
    s_Host.sensors = values;
    const double now = GetMainRunLoopTime();
    ScriptAccelerometerData(CMAccelerometerData { { values.acceleration[0], values.acceleration[1], values.acceleration[2] }, now });
    ScriptGyroData(CMGyroData { { values.rotationRate[0], values.rotationRate[1], values.rotationRate[2] }, now });
}

const HostSensorValues& GetHostSensorValues()
{
    return s_Host.sensors;
}

int RefreshMainScreen()
{
    if (s_Host.ended)
        return 0;
    AdvanceMainRunLoopTime(RefreshPeriod());
    RunMainRunLoopTurn();
    return s_Host.ended ? 0 : RefreshDisplayLinks();
}

int RunDisplayLinkFrames(int count)
{
    int framesRun = 0;
    int idleRefreshes = 0;
    while (framesRun < count && !s_Host.ended && idleRefreshes < kRefreshesPerFrameLimit)
    {
        const int ran = RefreshMainScreen();
        framesRun += ran;
        idleRefreshes = ran > 0 ? 0 : idleRefreshes + 1;
    }
    return framesRun;
}

void EndApplication(int status)
{
    s_Host.ended = true;
    s_Host.exitStatus = status;
}

bool HasApplicationEnded()
{
    return s_Host.ended;
}

void SendLocalNotification(const UILocalNotification& notification)
{
    if (s_Host.delegate.didReceiveLocalNotification != nullptr && !s_Host.ended)
        s_Host.delegate.didReceiveLocalNotification(notification);
}

void SetLaunchLocalNotification(UILocalNotification* notification)
{
    if (notification != nullptr)
        notification->Retain();
    if (s_Host.launchNotification != nullptr)
        s_Host.launchNotification->Release();
    s_Host.launchNotification = notification;
}

const UILocalNotification* GetLaunchLocalNotification()
{
    return s_Host.launchNotification;
}

void ResetApplicationHost()
{
    SetLaunchLocalNotification(nullptr);
    s_Host = HostState();
    SetHostShowsPresentedFrames(true);
    ResetMainRunLoop();
    ResetGestureRecognizerTouches();
    ResetHostKeyboard();
    ClearAlertAnswers();
}
