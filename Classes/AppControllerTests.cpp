/*
 * Drives the app controller with simulated host events and checks what reaches the engine, which
 * is replaced by a table of recording functions. Those functions append text entries to one global
 * journal and answer from fields of the same global object, so a test sets fields, sends launch,
 * activation, ticks or touches, and compares the journal with an expected list. The fixture resets
 * host, controller and UI state around each test and installs the fake calls before launch, since
 * launch already loads data and reports the API. The later tests add render plug-in delegates that
 * write to the same journal.
 */
#include "Classes/AppController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Classes/AppControllerRendering.h"
#include "Classes/Keyboard.h"
#include "Classes/ProcessEntry.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/AppControllerViewHandling.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VorelView.h"
#include "Classes/Vorel/DisplayManager.h"
#include "Classes/Vorel/GlesHelper.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Graphics/DisplayLink.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UILocalNotification.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/Input/ShellKeyboard.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/NotificationScripting.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"

namespace
{
typedef std::vector<std::string> Entries;

// What the controller asked of the engine, in order, and the engine's answers.
struct FakeEngine
{
    Entries journal;
    bool paused = false;
    // Answered to the controller when the app resigns: 0 and 1 make it pause the engine, while 2
    // and -1 leave the engine unpaused.
    int32_t resignPauseMode = 0;
    int32_t targetFrameRate = 0;
    std::vector<int32_t> apis { kShellRenderingAPIOpenGLES3 };
    int32_t requestedOrientation = 0;  // 0: no request
    int32_t screenOrientation = 1;     // what the engine answers without a request
    bool autorotation = false;
    uint32_t enabledMask = 0x1e;       // bits 1-4
    int32_t antiAliasing = 0;
    int32_t srgb = 0;
    int32_t renderingWidth = -1;       // the engine's rendering size, from the last surface update
    int32_t renderingHeight = -1;
    // Sampled inside the frame call, because the pause lasts only while the frame runs and can't
    // be seen after the tick.
    bool linkPausedInFrame = false;
    int quitAtFrame = 0;  // the engine quits inside this frame; 0: never
    int touchAtFrame = 0; // a touch arrives while this frame runs; 0: never
    int frames = 0;
};

// A global, because the lambdas in the call table capture nothing and can reach their state no
// other way.
FakeEngine s_Engine;

void Note(const std::string& entry)
{
    s_Engine.journal.push_back(entry);
}

// The entries are matched to the members of ShellEngineCalls by position, so a member added or
// moved there needs the same change here. Many neighbours share a signature, and swapping two of
// those would still compile.
const ShellEngineCalls kFakeCalls = {
    [](const char*) { Note("data"); },
    [](int32_t api) { Note("api " + std::to_string(api)); },
    [] { Note("graphics"); },
    [](const void* const*, int32_t count) { Note("displays " + std::to_string(count)); },
    [] { Note("finish"); },
    [] { Note("shutdown"); },
    [] { Note("poll"); },
    [] {
        Note("frame");
        CADisplayLink* link = GetAppControllerDisplayLink();
        s_Engine.linkPausedInFrame = link != nullptr && link->IsPaused();
        // The count goes up before the comparison, so frames are numbered from 1 and the default
        // of 0 in quitAtFrame or touchAtFrame matches no frame.
        if (++s_Engine.frames == s_Engine.quitAtFrame)
        {
            Note("quit");
            QuitApplication();
        }
        // The touch is sent while the engine is still inside its frame, which is the case the pump
        // test needs: input that arrives too late for the current frame.
        if (s_Engine.frames == s_Engine.touchAtFrame)
        {
            const UITouch touch = { 42, 10.0f, 10.0f, UITouchPhaseBegan, 1, 0.0 };
            SendTouches(&touch, 1);
        }
    },
    [] { Note("ui"); },
    [](int focused) { Note("focus " + std::to_string(focused)); },
    [] { Note("low memory"); },
    [](int pause) {
        Note("pause " + std::to_string(pause));
        s_Engine.paused = pause != 0;
    },
    [] { return s_Engine.paused; },
    [] { Note("prepare pause"); },
    [] { Note("prepare resume"); },
    [] { return s_Engine.resignPauseMode; },
    [] { return s_Engine.targetFrameRate >= 1 ? s_Engine.targetFrameRate : 30; },
    [](int32_t count, int32_t* apis) {
        // Keeps the order of the list, which is the order in which the controller tries the APIs,
        // and stops writing once count entries are stored.
        int32_t written = 0;
        for (int32_t api : s_Engine.apis)
        {
            if (written < count)
                apis[written++] = api;
        }
        return written;
    },
    [] { return s_Engine.requestedOrientation != 0; },
    [] { return s_Engine.requestedOrientation != 0 ? s_Engine.requestedOrientation : s_Engine.screenOrientation; },
    [] {
        Note("clear request");
        s_Engine.requestedOrientation = 0;
    },
    // The screen manager's answer: the orientation made to agree with the size's shape.
    [](int32_t width, int32_t height, int32_t orientation) {
        // Orientations 3 and 4 are landscape, 1 and 2 portrait. A size of 667x375 with orientation
        // 1 doesn't agree, so 1 becomes 3 and 2 becomes 4; a size of 375x667 turns 3 into 2 and 4
        // into 1. A square counts as portrait. Orientation 0 is returned as it is and leaves the
        // stored screen orientation alone.
        if (orientation != 0)
            orientation = (width > height) == (orientation == 3 || orientation == 4) ? orientation : (orientation == 1 ? 3 : orientation == 2 ? 4 : orientation == 3 ? 2 : 1);
        s_Engine.screenOrientation = orientation != 0 ? orientation : s_Engine.screenOrientation;
        return orientation;
    },
    [](RenderSurfaceBase* color, RenderSurfaceBase*) {
        Note(color != nullptr ? "surface " + std::to_string(color->width) + "x" + std::to_string(color->height) : "surface none");
        // A null colour surface leaves the last size in place, so later questions about the
        // rendering size still get the size of the last real surface.
        if (color != nullptr)
        {
            s_Engine.renderingWidth = color->width;
            s_Engine.renderingHeight = color->height;
        }
    },
    [] { Note("stop sensors"); },
    [](float, float, float, float) {},
    [] { return s_Engine.autorotation; },
    [](int32_t orientation) { return (s_Engine.enabledMask & (1u << orientation)) != 0; },
    [](int32_t* width, int32_t* height) {
        *width = s_Engine.renderingWidth;
        *height = s_Engine.renderingHeight;
    },
    [] { Note("finish gpu"); },
    [](int32_t) { return s_Engine.antiAliasing; },
    [] { return s_Engine.srgb; },
    [] { return 0; },
    [] { return 0; },
    [] { return 0; },
    [](const void*) {},
    [](const UIScreen&) { return -1.0f; },
};

// A launched host with the fake engine; OpenGL ES contexts can always be made.
class AppControllerTest : public ::testing::Test
{
protected:
    // Some tests also call this and TearDown by hand to give each table row a fresh host, so the
    // pair has to work repeatedly within one test.
    void SetUp() override
    {
        ResetHostConfiguration();
        ResetApplicationHost();
        ResetAppController();
        ResetUIKit();
        ClearAssertionReports();
        // Replacing the whole object clears the journal and puts every answer back to its default,
        // so settings for a test must be made after this point.
        s_Engine = FakeEngine();
        SetShellEngineCalls(kFakeCalls);
        // The probes are, in order, load Metal, unload Metal, look for a Metal device, and make a
        // context. With no device and every context possible, the default list holding only OpenGL
        // ES 3 ends in API 3.
        SetRenderingAPIProbes(RenderingAPIProbes { [] { return true; }, [] {}, [] { return false; }, [](int32_t) { return true; } });
    }

    void TearDown() override
    {
        ResetAppController();
        ResetUIKit();
        ResetApplicationHost();
        ResetHostConfiguration();
        ClearAssertionReports();
    }

    // Launch, activation and the start on the next turn; the journal starts empty after it.
    void StartEngine()
    {
        // Launch and activation only prepare the start; the engine itself starts on the run-loop
        // turn that follows, so all three steps are needed in this order.
        SendLaunch(GetAppControllerDelegate());
        SendBecomeActive();
        RunMainRunLoopTurn();
        // A failing ASSERT here returns from this helper only, and the calling test carries on
        // with an engine that hasn't started.
        ASSERT_TRUE(IsEngineStarted());
        InitNativeInput();
        s_Engine.journal.clear();
    }
};

TEST_F(AppControllerTest, StartRunsOnceOnALaterTurnAfterTheActivationsQueuedWork)
{
    testing::internal::CaptureStdout();
    SendLaunch(GetAppControllerDelegate());
    SendBecomeActive();
    // Queued after the activation that asked for the start, yet expected in the journal before
    // "graphics": work already waiting on the main queue goes ahead of the engine start.
    DispatchAsyncMain([] { Note("main queue block"); });
    // Resigning and becoming active again before the start does not start twice.
    SendResignActive();
    SendBecomeActive();
    EXPECT_EQ(GetAppControllerDisplayLink(), nullptr);
    // Launch has loaded the data and reported the API, but the graphics and the first frame are
    // still to come.
    EXPECT_EQ(s_Engine.journal, (Entries { "data", "api 3" }));

    RunMainRunLoopTurn();
    // The second turn would expose a start queued twice, since its entries would then appear again
    // in the journal.
    RunMainRunLoopTurn();
    const std::string printed = testing::internal::GetCapturedStdout();
    // The game UI's first frame renders unpresented; the repaint after it is the first presented.
    EXPECT_EQ(s_Engine.journal, (Entries { "data", "api 3", "main queue block", "graphics", "displays 1", "finish", "poll", "frame", "ui", "poll", "frame", "focus 1" }));
    EXPECT_EQ(printed,
        "-> applicationDidFinishLaunching()\n-> applicationDidBecomeActive()\n"
        "-> applicationWillResignActive()\n-> applicationDidBecomeActive()\n");
    ASSERT_NE(GetAppControllerDisplayLink(), nullptr);
    EXPECT_TRUE(GetAppControllerDisplayLink()->IsValid());
}

TEST_F(AppControllerTest, SecondStartIsReportedAndRunsNoStageAgain)
{
    StartEngine();
    // Kept to compare by address afterwards: a repeated start must leave the same link in place,
    // not put an equal one in its stead.
    CADisplayLink* link = GetAppControllerDisplayLink();
    StartVorel();
    EXPECT_TRUE(s_Engine.journal.empty());
    EXPECT_EQ(GetAppControllerDisplayLink(), link);
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "[VorelAppController startVorel:] called after Vorel has been initialized");
    EXPECT_EQ(GetAssertionReports()[0].source, "Classes/VorelAppController");
}

TEST_F(AppControllerTest, FrameRateFollowsTheTargetTheScreenAndTheProcessors)
{
    struct Case
    {
        int32_t target;
        int32_t refreshRate;
        int32_t processors;
        int64_t preferred;
        bool pump;
    };
    // The preferred rate is the target, held to the screen's maximum: 120 on a 60 Hz screen gives
    // 60, and a target of 0 falls back to the engine's 30. The pump needs both a target that
    // reaches the refresh rate and more than one processor, so 30 on 120 Hz has none even with
    // two.
    const Case cases[] = {
        { 0, 60, 2, 30, false },    // no target: 30
        { 60, 60, 2, 60, true },
        { 60, 60, 1, 60, false },   // one core: no pump
        { 120, 60, 4, 60, true },   // above the screen's maximum
        { 30, 120, 2, 30, false },
    };
    for (const Case& c : cases)
    {
        ResetAppController();
        // Installed after the reset in each row, so the link is made with the fake's frame rate
        // whatever the reset did to the calls.
        SetShellEngineCalls(kFakeCalls);
        s_Engine.targetFrameRate = c.target;
        GetHostConfiguration().refreshRate = c.refreshRate;
        GetHostConfiguration().processorCount = c.processors;
        // The target, refresh rate and processor count are all set before this call, because the
        // link's rate and the pump flag are checked straight after it.
        CreateDisplayLink();
        EXPECT_EQ(GetAppControllerDisplayLink()->PreferredFramesPerSecond(), c.preferred) << c.target << " " << c.refreshRate;
        EXPECT_EQ(ProcessesTouchesEachFrame(), c.pump) << c.target << " " << c.refreshRate << " " << c.processors;
    }
}

TEST_F(AppControllerTest, TicksPauseTheLinkAndIdleWhileResigned)
{
    GetHostConfiguration().processorCount = 2;
    s_Engine.targetFrameRate = 60;
    StartEngine();
    EXPECT_EQ(RunDisplayLinkFrames(2), 2);
    EXPECT_EQ(s_Engine.journal, (Entries { "ui", "poll", "frame", "ui", "poll", "frame" }));
    // The link is held while the frame runs and released afterwards, so a slow frame doesn't have
    // further ticks piling up behind it.
    EXPECT_TRUE(s_Engine.linkPausedInFrame);
    EXPECT_FALSE(GetAppControllerDisplayLink()->IsPaused());

    // Mode 2 resigns without pausing the engine, so the idle ticks below come from the resigned
    // state alone and not from a paused engine.
    s_Engine.resignPauseMode = 2;
    SendResignActive();
    s_Engine.journal.clear();
    // Idle ticks still count as delivered: the link remains valid and fires three times, but none
    // of the ticks reaches the engine.
    EXPECT_EQ(RunDisplayLinkFrames(3), 3);
    EXPECT_TRUE(s_Engine.journal.empty());
}

TEST_F(AppControllerTest, PausedEngineFrameAppliesOrientationSurfaceAndUIButNoEngineFrame)
{
    StartEngine();
    // Set directly instead of through the pause call, so the journal holds only what the repaint
    // does.
    s_Engine.paused = true;
    s_Engine.requestedOrientation = 3;
    Repaint();
    // The landscape-right controller takes over after the device finished its work.
    EXPECT_EQ(s_Engine.journal, (Entries { "finish gpu", "clear request", "ui" }));
    // The controller, root view controller, screen, view and status bar each keep an orientation
    // of their own, and all of them must end at 3. The portrait view of 375x667 turns into
    // 667x375.
    EXPECT_EQ(AppOrientation(), 3);
    EXPECT_EQ(RootViewController(), ViewControllerForOrientation(3));
    EXPECT_EQ(UIScreen::Main().InterfaceOrientation(), 3);
    EXPECT_EQ(MainVorelView()->ContentOrientation(), 3);
    EXPECT_EQ(MainVorelView()->Bounds().size, (CGSize { 667.0, 375.0 }));
    EXPECT_EQ(StatusBarOrientation(), 3);
    // The request is applied once.
    s_Engine.journal.clear();
    Repaint();
    EXPECT_EQ(s_Engine.journal, (Entries { "ui" }));
}

TEST_F(AppControllerTest, ResignAndActivationFollowTheBackgroundBehaviourSetting)
{
    struct Case
    {
        int32_t setting;
        bool alreadyPaused;
        Entries resign;
        Entries activate;
    };
    // When the engine gets paused, one last frame is drawn between "prepare pause" and "pause 1",
    // and the activation undoes the pause before giving focus back. With setting 2 or -1, or an
    // engine that was already paused, only the focus changes. A user's own pause therefore
    // survives a trip away from the app.
    const Case cases[] = {
        { 0, false, { "focus 0", "prepare pause", "ui", "poll", "frame", "pause 1" }, { "prepare resume", "pause 0", "focus 1" } },
        { 1, false, { "focus 0", "prepare pause", "ui", "poll", "frame", "pause 1" }, { "prepare resume", "pause 0", "focus 1" } },
        { 2, false, { "focus 0" }, { "focus 1" } },
        { -1, false, { "focus 0" }, { "focus 1" } },  // taken as unsigned
        { 0, true, { "focus 0" }, { "focus 1" } },    // already paused: stays paused
    };
    for (const Case& c : cases)
    {
        // Each row needs its own launch, since a started engine can't be started again. The
        // fixture's automatic TearDown then cleans up after the last row.
        TearDown();
        SetUp();
        StartEngine();
        s_Engine.resignPauseMode = c.setting;
        s_Engine.paused = c.alreadyPaused;
        // Takes the life-cycle lines the controller prints out of the test output; their text is
        // checked in the start test.
        testing::internal::CaptureStdout();
        SendResignActive();
        EXPECT_EQ(s_Engine.journal, c.resign) << c.setting << c.alreadyPaused;
        s_Engine.journal.clear();
        SendBecomeActive();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(s_Engine.journal, c.activate) << c.setting << c.alreadyPaused;
        // Whatever the setting, leaving and coming back restores the pause state the engine had
        // before.
        EXPECT_EQ(s_Engine.paused, c.alreadyPaused);
    }
}

TEST_F(AppControllerTest, QuitRunsTheHandlerAndLeavesLaterTicksIdle)
{
    StartEngine();
    int handled = 0;
    SetQuitHandler([&handled] { ++handled; });
    QuitApplication();
    EXPECT_EQ(handled, 1);
    // With a handler set, quitting is left to the handler: the controller counts as resigned,
    // which idles the ticks, but the application isn't ended.
    EXPECT_FALSE(HasApplicationEnded());
    RunDisplayLinkFrames(2);
    EXPECT_TRUE(s_Engine.journal.empty());
}

// With a threaded device the render thread presents, reading the flags that hold a frame back
// while the main thread sets them. Resigned throughout, so nothing is shown.
TEST_F(AppControllerTest, APresentOnTheRenderThreadReadsTheFlagsTheMainThreadSets)
{
    StartEngine();
    // An empty handler lets QuitApplication be called over and over without ending the
    // application.
    SetQuitHandler([] {});
    QuitApplication();
    std::atomic<bool> stop = false;
    std::thread presenter([&] {
        // Relaxed order is enough, because the flag carries no other data and join() orders
        // everything the thread did before the checks at the end.
        while (!stop.load(std::memory_order_relaxed))
            VorelNotifyPresent(VorelFrameStats {});
    });
    for (int i = 0; i < 2000; ++i)
    {
        // The last round has i = 1999, which is odd, so suppression ends up off, as the final
        // check expects. Changing the number of rounds to an odd one would turn that around.
        SetSuppressPresent(i % 2 == 0);
        QuitApplication();
    }
    stop = true;
    presenter.join();
    EXPECT_TRUE(IsResignedActive());
    EXPECT_FALSE(IsPresentSuppressed());
}

TEST_F(AppControllerTest, QuitWithoutHandlerEndsTheApplicationWithStatusZero)
{
    // The first frame is the start's own; the engine quits inside the third.
    s_Engine.quitAtFrame = 3;
    // The arguments name 10 frames, so a count of 3 at the end shows that the engine's quit cut
    // the run short.
    const char* argv[] = { "vorel-player", "-frames", "10" };
    testing::internal::CaptureStdout();
    EXPECT_EQ(UIApplicationMain(3, argv, GetAppControllerDelegate()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(HasApplicationEnded());
    EXPECT_EQ(s_Engine.frames, 3);
    // An application that ended itself is not terminated again.
    EXPECT_EQ(s_Engine.journal.back(), "quit");
    // After the end no tick is delivered at all, unlike the resigned state, where ticks are
    // delivered and do nothing.
    EXPECT_EQ(RunDisplayLinkFrames(2), 0);
}

TEST_F(AppControllerTest, TerminateAndMemoryWarningPrintBeforeTheirEngineCalls)
{
    StartEngine();
    testing::internal::CaptureStdout();
    SendMemoryWarning();
    const std::string warning = testing::internal::GetCapturedStdout();
    // A second capture keeps the two events' output apart, so each line is tied to the event that
    // printed it.
    testing::internal::CaptureStdout();
    SendTerminate();
    const std::string terminate = testing::internal::GetCapturedStdout();
    EXPECT_EQ(warning, "WARNING -> applicationDidReceiveMemoryWarning()\n");
    EXPECT_EQ(terminate, "-> applicationWillTerminate()\n");
    EXPECT_EQ(s_Engine.journal, (Entries { "low memory", "shutdown", "stop sensors" }));
}

TEST_F(AppControllerTest, RenderingAPISelectionTriesTheAllowedAPIsInOrder)
{
    struct Case
    {
        std::vector<int32_t> allowed;
        bool metalDevice;
        std::vector<int32_t> creatableContexts;
        int32_t chosen;
        Entries tries;
    };
    // A missing Metal device unloads the library again before the next API is tried, while a
    // device that is found keeps it loaded and ends the search. A list without 4 doesn't touch
    // Metal. When no context can be made, both are tried in the listed order and the choice is 0.
    const Case cases[] = {
        { { 4, 3 }, false, { 2, 3 }, 3, { "load metal", "metal device", "unload metal", "context 3" } },
        { { 4, 3 }, true, { 2, 3 }, 4, { "load metal", "metal device" } },
        { { 2 }, false, { 2, 3 }, 2, { "context 2" } },
        { { 3, 2 }, false, {}, 0, { "context 3", "context 2" } },
    };
    // Static, because the probe lambdas capture nothing; s_Case must point at the current row
    // before the selection runs.
    static Entries s_Tries;
    static const Case* s_Case = nullptr;
    for (const Case& c : cases)
    {
        ResetAppController();
        SetShellEngineCalls(kFakeCalls);
        s_Engine.apis = c.allowed;
        s_Tries.clear();
        s_Case = &c;
        SetRenderingAPIProbes(RenderingAPIProbes {
            [] { s_Tries.push_back("load metal"); return true; },
            [] { s_Tries.push_back("unload metal"); },
            [] { s_Tries.push_back("metal device"); return s_Case->metalDevice; },
            [](int32_t api) {
                s_Tries.push_back("context " + std::to_string(api));
                for (int32_t creatable : s_Case->creatableContexts)
                {
                    if (creatable == api)
                        return true;
                }
                return false;
            } });
        SelectRenderingAPI();
        EXPECT_EQ(VorelSelectedRenderingAPI(), c.chosen) << c.chosen;
        EXPECT_EQ(s_Tries, c.tries) << c.chosen;
    }
    // Finding no usable API, as in the last row, gives 0 without an assertion report.
    EXPECT_TRUE(GetAssertionReports().empty());
    ResetAppController();
    SetShellEngineCalls(kFakeCalls);
    // The reset above makes this a first selection again, so it passes quietly, and only the next
    // call is reported.
    SelectRenderingAPI();
    EXPECT_TRUE(GetAssertionReports().empty());
    SelectRenderingAPI();
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "[VorelAppController selectRenderingApi] called twice");
}

TEST_F(AppControllerTest, RenderingAPIBeforeTheChoiceIsReported)
{
    // Asking before a selection has been made gives 0 and files one report, without ending the
    // test.
    EXPECT_EQ(RenderingAPI(), 0);
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].source, "Classes/VorelAppController+Rendering");
}

TEST_F(AppControllerTest, HostTouchesBecomeTouchRecordsWithStableFingers)
{
    // Gives the engine a screen height of 1334 pixels, which the expected y values depend on.
    ScopedScreenManager screen(750, 1334);
    StartEngine();
    // Touch 500 begins and ends within one batch. Its end position is already used when it begins:
    // x is 24, not 20, and y is 1334 - 44 = 1290. Touch 900 gives 1334 - 80 = 1254.
    const UITouch touches[] = {
        { 500, 20.0f, 40.0f, UITouchPhaseBegan, 2, 0.0 },
        { 900, 60.0f, 80.0f, UITouchPhaseBegan, 1, 0.0 },
        { 500, 24.0f, 44.0f, UITouchPhaseEnded, 2, 0.0 },
    };
    SendTouches(touches, 3);
    struct Expected
    {
        int32_t fingerId;
        int32_t phase;
        float x;
        float y;
        int32_t tapCount;
    };
    // Positions in pixels from the bottom of the 1334-pixel screen; the tap that ended within the
    // frame it began in reports its end in the next one.
    const Expected frames[2][2] = {
        { { 0, kTouchPhaseBegan, 24.0f, 1290.0f, 2 }, { 1, kTouchPhaseBegan, 60.0f, 1254.0f, 1 } },
        { { 0, kTouchPhaseEnded, 24.0f, 1290.0f, 2 }, { 1, kTouchPhaseStationary, 60.0f, 1254.0f, 1 } },
    };
    for (const auto& expected : frames)
    {
        // Each commit moves on by one frame: the first shows both touches beginning, and the
        // second shows the held-back end of 500 while 900 stays put.
        CommitTouchFrame();
        ASSERT_EQ(TouchRecordCount(), 2u);
        for (uint32_t index = 0; index < 2; ++index)
        {
            TouchRecord record = {};
            ASSERT_TRUE(CopyTouchRecord(index, &record));
            // The host's ids 500 and 900 become fingers 0 and 1, in order of arrival, and keep
            // those numbers from frame to frame.
            EXPECT_EQ(record.fingerId, expected[index].fingerId) << index;
            EXPECT_EQ(record.phase, expected[index].phase) << index;
            EXPECT_FLOAT_EQ(record.positionX, expected[index].x) << index;
            EXPECT_FLOAT_EQ(record.positionY, expected[index].y) << index;
            // The raw position is in points at two pixels each, so x = 24 pixels is 12 points.
            EXPECT_FLOAT_EQ(record.rawPositionX, expected[index].x / 2.0f) << "points of the view";
            EXPECT_EQ(record.tapCount, expected[index].tapCount) << index;
        }
    }
    // The ended touch's finger is free for the next one.
    const UITouch next = { 77, 1.0f, 1.0f, UITouchPhaseBegan, 1, 0.0 };
    SendTouches(&next, 1);
    CommitTouchFrame();
    // Touch 900 is still down as finger 1, so the count stays 2 and the new touch takes the freed
    // finger 0.
    ASSERT_EQ(TouchRecordCount(), 2u);
    TouchRecord record = {};
    ASSERT_TRUE(CopyTouchRecord(0, &record));
    EXPECT_EQ(record.fingerId, 0);
    EXPECT_EQ(record.phase, kTouchPhaseBegan);
}

// Touches that arrive during a frame wait as run-loop input; at the screen's full rate on more
// than one processor the pump after the frame hands them over before the next tick.
TEST_F(AppControllerTest, TouchesArrivingDuringAFrameArePumpedAfterItOnlyAtTheFullRate)
{
    struct Case
    {
        int32_t target;
        int32_t processors;
        bool ignoringInteraction;
        bool pumped;
    };
    const Case cases[] = {
        { 60, 2, false, true },
        { 0, 2, false, false },   // 30 on 60 Hz
        { 60, 1, false, false },
        { 60, 2, true, false },
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        s_Engine.targetFrameRate = c.target;
        // The target and the processor count must be set before the engine starts, because the
        // start makes the display link.
        GetHostConfiguration().processorCount = c.processors;
        StartEngine();
        SetIgnoringInteractionEvents(c.ignoringInteraction);
        CommitTouchFrame();
        // The start has already used up some frames, so the touch is aimed at the next one
        // relative to the current count.
        s_Engine.touchAtFrame = s_Engine.frames + 1;
        ASSERT_EQ(RunDisplayLinkFrames(1), 1);
        CommitTouchFrame();
        EXPECT_EQ(TouchRecordCount(), c.pumped ? 1u : 0u) << c.target << " " << c.processors << " " << c.ignoringInteraction;
        // Otherwise the touch waits for the run loop's next turn.
        EXPECT_EQ(HasPendingMainRunLoopWork(), !c.pumped);
        // For a touch that wasn't pumped this turn delivers it, even in the row where interaction
        // events are still being ignored.
        RunMainRunLoopTurn();
        CommitTouchFrame();
        TouchRecord record = {};
        ASSERT_TRUE(CopyTouchRecord(0, &record));
        // A pumped touch was already committed once as begun, so this second commit finds it
        // stationary. Otherwise this is the first commit that sees it, and it has just begun.
        EXPECT_EQ(record.phase, c.pumped ? kTouchPhaseStationary : kTouchPhaseBegan);
        // Put back by hand in each row, so the setting can't carry over into the next row or a
        // later test.
        SetIgnoringInteractionEvents(false);
    }
}

// The engine's shutdown inside a frame, on either quit flag, and its display-surface step.
TEST_F(AppControllerTest, EngineCallbacksQuitOrStopTheFrameClockAndReleaseTheMainSurface)
{
    StartEngine();
    const ShellCallbacks& shell = GetShellCallbacks();
    ASSERT_NE(shell.destroyDisplayLink, nullptr);
    ASSERT_NE(shell.destroyDisplaySurfaces, nullptr);
    ASSERT_NE(shell.quitApplication, nullptr);

    // The engine surfaces go; the surface records stay, so the next frame makes nothing again.
    shell.destroyDisplaySurfaces();
    Repaint();
    // No "surface" entry appears between "ui" and the frame, which shows that the repaint doesn't
    // set up the surface again.
    EXPECT_EQ(s_Engine.journal, (Entries { "ui", "poll", "frame" }));

    shell.destroyDisplayLink();
    EXPECT_EQ(GetAppControllerDisplayLink(), nullptr);
    s_Engine.journal.clear();
    // With the link gone, no ticks are delivered, hence 0 here and an empty journal. The
    // application itself goes on, as the check below shows.
    EXPECT_EQ(RunDisplayLinkFrames(2), 0);
    EXPECT_TRUE(s_Engine.journal.empty());
    EXPECT_FALSE(HasApplicationEnded());

    int handled = 0;
    SetQuitHandler([&handled] { ++handled; });
    shell.quitApplication();
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(IsResignedActive());
}
}


namespace
{
TEST_F(AppControllerTest, OpenURLPostsTheValuesItWasGivenToTheNotificationCentre)
{
    struct Case
    {
        const char* url;
        const char* source;
        const char* annotation;
        std::map<std::string, std::string> userInfo;
    };
    // A null source or annotation leaves its key out of the user info entirely; it isn't stored as
    // an empty string.
    const Case cases[] = {
        { "vorel://chapter/2", "com.example.mail", nullptr, { { "url", "vorel://chapter/2" }, { "sourceApplication", "com.example.mail" } } },
        { "vorel://", "a", "b", { { "url", "vorel://" }, { "sourceApplication", "a" }, { "annotation", "b" } } },
        { "vorel://", nullptr, nullptr, { { "url", "vorel://" } } },
    };
    std::vector<NSNotification> posted;
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    // The observer writes into the local vector by reference, so it has to be removed before that
    // vector goes out of scope.
    const uint64_t token = center.AddObserver("kVorelOnOpenURL", [&posted](const NSNotification& notification) { posted.push_back(notification); });
    StartEngine();
    for (const Case& c : cases)
    {
        posted.clear();
        EXPECT_TRUE(SendOpenURL(c.url, c.source, c.annotation));
        ASSERT_EQ(posted.size(), 1u) << c.url;
        EXPECT_EQ(posted[0].userInfo, c.userInfo);
        EXPECT_EQ(posted[0].object, &GetAppControllerDelegate());
    }
    center.RemoveObserver(token);
    posted.clear();
    // Sent after the removal, to show that the token took exactly this observer off the centre.
    SendOpenURL("vorel://", nullptr, nullptr);
    EXPECT_TRUE(posted.empty());
}
}

namespace
{
// A plug-in delegate that notes its calls in the fake engine's journal, under its name.
class RecordingRenderDelegate : public RenderPluginDelegate
{
public:
    // With answers false the delegate denies every selector, so the optional calls should pass it
    // by.
    RecordingRenderDelegate(std::string name, bool answers) : m_Name(std::move(name)), m_Answers(answers) {}

    // A member that keeps to itself: it hears the life cycle only through its array.
    void MainDisplayInited(VorelDisplaySurfaceBase* surface) override
    {
        // Noted whether or not the delegate answers to selectors, because this call isn't
        // optional: both members of the array are expected to get it.
        Note(m_Name + " inited");
        mainDisplaySurface = surface;
    }
    bool RespondsTo(RenderPluginSelector selector) const override
    {
        return m_Answers && (selector == kOnBeforeMainDisplaySurfaceRecreate || selector == kOnAfterMainDisplaySurfaceRecreate ||
            selector == kOnFrameResolved || selector == kDidEnterBackground);
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        Note(m_Name + " before");
        // Writes smaller values into the parameters in place. The surface made afterwards is
        // expected to be 200x100 with 2 samples in place of the engine's 4.
        params->renderW = 200;
        params->renderH = 100;
        params->msaaSampleCount = 2;
    }
    void OnAfterMainDisplaySurfaceRecreate() override { Note(m_Name + " after"); }
    void OnFrameResolved() override { Note(m_Name + " resolved"); }
    void DidEnterBackground(const NSNotification&) override { Note(m_Name + " background"); }

private:
    std::string m_Name;
    bool m_Answers;
};

class RenderDelegateTest : public AppControllerTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because it replaces the fake engine and installs the plain calls;
        // the changes below would otherwise be lost.
        AppControllerTest::SetUp();
        ShellEngineCalls calls = kFakeCalls;
        // The engine side learns the API as it does in the player, so the display surfaces made
        // for it are freed as that API's surfaces.
        calls.setShellRenderingAPI = [](int32_t api) {
            Note("api " + std::to_string(api));
            SetShellRenderingAPI(api);
        };
        calls.startEngineGraphics = [] {
            Note("graphics");
            // The plain fake only notes the graphics start. Here the controller is also told that
            // graphics is ready, as these tests need for the delegate to be attached.
            VorelNotifyGfxInited();
        };
        SetShellEngineCalls(calls);
        // Higher than the 2 samples the recording delegate asks for, so its change can be told
        // apart from the engine's own value.
        s_Engine.antiAliasing = 4;
    }
    void TearDown() override
    {
        // The base tears down while the API is still set, and only then is the API cleared, so the
        // display surfaces are released under the API they were made for.
        AppControllerTest::TearDown();
        SetShellRenderingAPI(0);
    }
};
}

TEST_F(RenderDelegateTest, ArrayMembersHearOnlyWhatTheyAnswerTo)
{
    auto array = std::make_shared<RenderPluginArrayDelegate>();
    array->delegateArray = { std::make_shared<RecordingRenderDelegate>("first", false), std::make_shared<RecordingRenderDelegate>("second", true) };
    // The lambda holds its own reference to the array, so the array lives at least as long as the
    // hook stays installed.
    SetShouldAttachRenderDelegate([array] {
        Note("attach");
        SetRenderDelegate(array);
    });
    SendLaunch(GetAppControllerDelegate());
    SendBecomeActive();
    RunMainRunLoopTurn();
    ASSERT_TRUE(IsEngineStarted());
    // Refers to the live journal, so after each clear() it shows the new entries. Iterators into
    // it have to be fetched again after a clear.
    const Entries& journal = s_Engine.journal;
    const auto graphics = std::find(journal.begin(), journal.end(), "graphics");
    ASSERT_NE(graphics, journal.end());
    // The hook runs after the engine's graphics start, and the array then passes the new surface
    // on to its members in list order.
    EXPECT_EQ(Entries(graphics, graphics + 4), (Entries { "graphics", "attach", "first inited", "second inited" }));
    EXPECT_EQ(array->mainDisplaySurface, DisplayManager::Instance().MainDisplay()->Surface());

    // A surface made again: only the answering member hears of it, and its lowered values hold.
    s_Engine.journal.clear();
    MainVorelView()->RecreateRenderingSurface();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(Entries(journal.begin(), journal.begin() + 3), (Entries { "second before", "surface 200x100", "second after" }));
    // The delegate's 2 samples hold only where multisampling is supported; elsewhere the surface
    // has 0.
    EXPECT_EQ(DisplayManager::Instance().MainDisplay()->Surface()->msaaSamples, GLESSupportsMSAA() ? 2 : 0);

    s_Engine.journal.clear();
    VorelNotifyPresent(VorelFrameStats {});
    VorelNotifyPresent(VorelFrameStats {});
    EXPECT_EQ(journal, (Entries { "second resolved", "second resolved" }));

    s_Engine.journal.clear();
    SendEnterBackground();
    // Counted instead of comparing the whole journal, because going to the background may note
    // other entries too. Exactly one also rules out a member being registered twice.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "second background"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "first background"), 0);
}

// A member that empties the array from inside a call: the pass ends over the members it began with.
class ArrayClearingDelegate : public RenderPluginDelegate
{
public:
    // Holds a plain reference, because the array owns its members: a shared pointer back to it
    // would form a cycle that keeps both alive.
    explicit ArrayClearingDelegate(RenderPluginArrayDelegate& array) : m_Array(array) {}
    bool RespondsTo(RenderPluginSelector selector) const override { return selector == kOnFrameResolved; }
    void OnFrameResolved() override
    {
        Note("clearing resolved");
        // Drops the array's own reference to this object in the middle of its call, so no member
        // may be used after this statement.
        m_Array.delegateArray.clear();
    }

private:
    RenderPluginArrayDelegate& m_Array;
};

TEST_F(RenderDelegateTest, MembersMayChangeTheArrayAndReleasedDelegatesHearNoMore)
{
    auto array = std::make_shared<RenderPluginArrayDelegate>();
    array->delegateArray = { std::make_shared<ArrayClearingDelegate>(*array), std::make_shared<RecordingRenderDelegate>("after", true) };
    SetShouldAttachRenderDelegate([array] { SetRenderDelegate(array); });
    StartEngine();
    // The first member empties the array, yet "after" must still hear this frame, since it was a
    // member when the pass began.
    VorelNotifyPresent(VorelFrameStats {});
    EXPECT_EQ(s_Engine.journal, (Entries { "clearing resolved", "after resolved" }));
    EXPECT_TRUE(array->delegateArray.empty());

    // Its life-cycle registration does not keep a released delegate alive, nor reach it.
    auto listener = std::make_shared<RecordingRenderDelegate>("gone", true);
    // The local listener pointer keeps this member alive to the end of the test, so silence later
    // comes from the array being gone and not from the member having been destroyed.
    array->delegateArray = { listener };
    const std::weak_ptr<RenderPluginDelegate> watched = array;
    // The array has three owners here: the attached delegate, the attach hook's capture and the
    // local pointer. All three must let go before the weak pointer can expire.
    SetRenderDelegate(nullptr);
    SetShouldAttachRenderDelegate(nullptr);
    array.reset();
    EXPECT_TRUE(watched.expired());
    s_Engine.journal.clear();
    SendEnterBackground();
    EXPECT_EQ(std::count(s_Engine.journal.begin(), s_Engine.journal.end(), "gone background"), 0);
}

TEST_F(RenderDelegateTest, WithoutADelegateTheSurfaceKeepsTheEnginesValues)
{
    // Set before the start, so the engine already has a rendering size to answer with when the
    // first surface is made.
    s_Engine.renderingWidth = 320;
    s_Engine.renderingHeight = 240;
    StartEngine();
    EXPECT_EQ(GetRenderDelegate(), nullptr);
    MainVorelView()->RecreateRenderingSurface();
    // The journal was cleared after the start, so the one entry counted comes from the recreation
    // alone, at the engine's own 320x240.
    EXPECT_EQ(std::count(s_Engine.journal.begin(), s_Engine.journal.end(), "surface 320x240"), 1);
    VorelNotifyPresent(VorelFrameStats {});
}

TEST_F(AppControllerTest, LaunchMakesTheKeyboardAndKeepsReceivedLocalNotifications)
{
    // The received list outlives a single test, so it is emptied at both ends to keep the counts
    // below exact.
    ClearReceivedLocalNotifications();
    UILocalNotification* launching = UILocalNotification::New();
    launching->alertBody = "opened from";
    SetLaunchLocalNotification(launching);
    // The test gives up its own reference straight away, which leaves the host's hold as the one
    // that keeps the notification alive for the launch.
    launching->Release();
    SendLaunch(GetAppControllerDelegate());
    EXPECT_NE(KeyboardDelegate::Existing(), nullptr);
    EXPECT_TRUE(GetAssertionReports().empty());
    ASSERT_EQ(GetReceivedLocalNotifications().size(), 1u);
    // The list keeps a separate object with the same text, and the retain count of 1 means the
    // list is its only owner.
    EXPECT_NE(GetReceivedLocalNotifications()[0], GetLaunchLocalNotification());
    EXPECT_EQ(GetReceivedLocalNotifications()[0]->alertBody, "opened from");
    EXPECT_EQ(GetReceivedLocalNotifications()[0]->RetainCount(), 1);

    std::vector<NSNotification> posted;
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    const uint64_t token = center.AddObserver("kVorelDidReceiveLocalNotification", [&posted](const NSNotification& notification) {
        posted.push_back(notification);
    });
    UILocalNotification* fired = UILocalNotification::New();
    fired->alertBody = "while running";
    SendLocalNotification(*fired);
    // Removed before the ASSERTs, because an early return would leave an observer writing to a
    // vector that no longer exists.
    center.RemoveObserver(token);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].object, &GetAppControllerDelegate());
    // Observers get the very object that was sent, while its text is also kept in the received
    // list as the second entry.
    EXPECT_EQ(posted[0].userInfoObject, fired);
    ASSERT_EQ(GetReceivedLocalNotifications().size(), 2u);
    EXPECT_EQ(GetReceivedLocalNotifications()[1]->alertBody, "while running");
    fired->Release();
    ClearReceivedLocalNotifications();
}

// The system keyboard leaves and comes back around a rotation; the editor stays up across it.
TEST_F(AppControllerTest, AnOpenKeyboardStaysUpAcrossAnEngineRequestedRotation)
{
    StartEngine();
    KeyboardCreate(0, true, false, false, false, "", "", 0);
    KeyboardShow();
    // Showing the keyboard takes effect over a run-loop turn, so the toolbar is examined only
    // after one.
    RunMainRunLoopTurn();
    KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
    ASSERT_FALSE(keyboard.FieldToolbar().hidden);
    EXPECT_EQ(keyboard.FieldToolbar().Frame().size.width, 375.0);

    s_Engine.requestedOrientation = 3;
    Repaint();
    ASSERT_EQ(UIScreen::Main().InterfaceOrientation(), 3);
    // Straight after the rotation the toolbar is visible and the keyboard active, so the change of
    // orientation hasn't closed the editor.
    EXPECT_FALSE(keyboard.FieldToolbar().hidden);
    EXPECT_TRUE(KeyboardIsActive());
    // The new width is checked only after another turn: the toolbar goes from the portrait 375 to
    // the landscape 667 once the returning keyboard has been handled.
    RunMainRunLoopTurn();
    EXPECT_EQ(keyboard.FieldToolbar().Frame().size.width, 667.0);
    EXPECT_TRUE(KeyboardIsActive());
}

TEST_F(AppControllerTest, TheGameViewReplacesTheLaunchScreenAndItsIndicator)
{
    // The property list holds the style as text, and "0" must arrive as style 0. It has to be set
    // before launch, which is when the indicator is made.
    GetHostConfiguration().infoPlist["Vorel_LoadingActivityIndicatorStyle"] = "0";
    SendLaunch(GetAppControllerDelegate());
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    ASSERT_NE(GetActivityIndicator(), nullptr);
    EXPECT_EQ(GetActivityIndicator()->style, 0);
    SendBecomeActive();
    RunMainRunLoopTurn();
    ASSERT_TRUE(IsEngineStarted());
    // Both were present after launch, so these nulls show that the engine start removed them.
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
}
