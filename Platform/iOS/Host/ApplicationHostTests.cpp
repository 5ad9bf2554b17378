/*
 * Exercises the iOS host end to end: the main run loop, display links, host scripts, touches,
 * alerts, notifications and whole headless runs through UIApplicationMain. The delegates capture
 * nothing, so they share file-level state with the tests: a journal of what happened in which
 * order, the display link each creates on activation, and frame counters or lists. A run test
 * typically writes a temporary script, plays it to its end, deletes the delegate's link and then
 * compares the journal, the log or the PNG files with the expected sequence. The host's state is
 * global to the process, so it is reset around the tests and also between runs inside one test.
 */
#include "Platform/iOS/Host/ApplicationHost.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLSoftwareStages.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Graphics/DisplayLink.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Host/HostScript.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/Sensors/CoreMotion.h"
#include "Platform/iOS/System/DeviceLogCapture.h"
#include "Platform/iOS/System/Uptime.h"
#include "Platform/iOS/UIKit/UIAlertController.h"

namespace
{
typedef std::vector<std::string> Entries;

// Holds what the delegates, blocks and buttons did, in the order they did it. It outlives each
// test, so SetUp empties it, and tests that check in stages clear it between stages.
Entries s_Journal;

void Note(const std::string& entry)
{
    s_Journal.push_back(entry);
}

class ApplicationHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Journal.clear();
        ResetHostConfiguration();
        ResetApplicationHost();
    }

    // The configuration and the application are process-wide, so they are put back here too. Tests
    // outside this fixture would otherwise inherit a scripted screen size or an ended application.
    void TearDown() override
    {
        ResetApplicationHost();
        ResetHostConfiguration();
    }
};

// A turn takes the blocks queued before it, then the delayed calls already due. Whatever these add
// waits for the next turn, even with a delay of 0, so work that requeues itself cannot keep one
// turn going for ever.
TEST_F(ApplicationHostTest, RunLoopTurnRunsQueuedBlocksThenDueDelayedCallsAndDefersWorkQueuedMeanwhile)
{
    // Queued ahead of the block below yet expected after it: the order within a turn goes by kind,
    // not by which call was made first.
    PerformAfterDelay([] {
        Note("delayed 0");
        DispatchAsyncMain([] { Note("queued by delayed"); });
    }, 0.0);
    DispatchAsyncMain([] {
        Note("block");
        DispatchAsyncMain([] { Note("queued by block"); });
        PerformAfterDelay([] { Note("delayed by block"); }, 0.0);
    });
    // Due in run loop time, which this test moves by hand, so the call stays pending over the
    // turns below however long they really take.
    PerformAfterDelay([] { Note("delayed 0.5"); }, 0.5);
    EXPECT_TRUE(RunMainRunLoopTurn());
    // The parentheses around the braced list keep the macro from taking its commas as argument
    // separators.
    EXPECT_EQ(s_Journal, (Entries { "block", "delayed 0" }));
    s_Journal.clear();
    RunMainRunLoopTurn();
    // Both blocks come first, in the order they were queued, although one was queued by a delayed
    // call. The delayed call with delay 0 follows them.
    EXPECT_EQ(s_Journal, (Entries { "queued by block", "queued by delayed", "delayed by block" }));
    s_Journal.clear();
    // The result tells whether the turn ran something, not whether something waits: the 0.5 second
    // call is still pending here and the answer is false.
    EXPECT_FALSE(RunMainRunLoopTurn());
    AdvanceMainRunLoopTime(0.5);
    RunMainRunLoopTurn();
    EXPECT_EQ(s_Journal, (Entries { "delayed 0.5" }));
    EXPECT_FALSE(HasPendingMainRunLoopWork());
}

// Other threads dispatch to the main queue (a movie's load finishing on its loader thread) while
// the main thread runs its turns: no block is lost and each runs on the main thread.
TEST_F(ApplicationHostTest, BlocksDispatchedFromOtherThreadsDuringTurnsAllRunOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int32_t> ranOnMain { 0 };
    std::atomic<int32_t> ranElsewhere { 0 };
    const int32_t perThread = 200;
    std::vector<std::thread> dispatchers;
    for (int32_t index = 0; index < 3; ++index)
    {
        // The blocks hold references to this test's counters and thread id, which is why the test
        // drains the queue before it returns.
        dispatchers.emplace_back([&] {
            for (int32_t block = 0; block < perThread; ++block)
                DispatchAsyncMain([&] { (std::this_thread::get_id() == mainThread ? ranOnMain : ranElsewhere).fetch_add(1); });
        });
    }
    // Bounds the wait for the 600 blocks (3 threads of 200 each), so a lost block shows up as a
    // wrong count instead of a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ranOnMain.load() < 3 * perThread && std::chrono::steady_clock::now() < deadline)
        RunMainRunLoopTurn();
    for (std::thread& dispatcher : dispatchers)
        dispatcher.join();
    // No block can arrive once the threads are joined, so this turn takes what was still queued if
    // the deadline ended the loop.
    RunMainRunLoopTurn();
    EXPECT_EQ(ranOnMain.load(), 3 * perThread);
    EXPECT_EQ(ranElsewhere.load(), 0);
    EXPECT_FALSE(HasPendingMainRunLoopWork());
}

TEST_F(ApplicationHostTest, DisplayLinkFiresAtItsRateAndNeverWhilePausedOrInvalid)
{
    struct Case
    {
        int32_t refreshRate;
        int64_t preferred;
        int refreshesPerFrame;
    };
    // The last number is how many refreshes pass per frame. 60 over 20 gives 3; 144 over 60 is 2.4
    // and gives 2; 60 over 45 gives 1. A preferred rate above the refresh rate, of 0 or below 0
    // fires at each refresh. With an unknown rate, 0 and 30 count as 60 over 30, so 2.
    const Case cases[] = {
        { 60, 30, 2 }, { 60, 60, 1 }, { 60, 120, 1 }, { 60, 0, 1 }, { 60, 20, 3 }, { 60, 45, 1 },
        { 0, 30, 2 }, { -5, 15, 4 }, { 120, 30, 4 }, { 144, 60, 2 }, { 60, -1, 1 },  // 60 when the rate is unknown
    };
    for (const Case& c : cases)
    {
        GetHostConfiguration().refreshRate = c.refreshRate;
        int frames = 0;
        // Declared after the counter its target refers to, so the link is destroyed first.
        CADisplayLink link([&frames] { ++frames; });
        link.SetPreferredFramesPerSecond(c.preferred);
        link.AddToRunLoop();
        // A whole number of periods gives exactly 12 frames whichever refresh of a period the link
        // fires on: at 60 and 20, 36 refreshes make 12 frames.
        const int refreshes = 12 * c.refreshesPerFrame;
        for (int refresh = 0; refresh < refreshes; ++refresh)
            RefreshDisplayLinks();
        EXPECT_EQ(frames, 12) << c.refreshRate << " " << c.preferred;
    }

    int frames = 0;
    CADisplayLink link([&frames] { ++frames; });
    link.AddToRunLoop();
    link.SetPaused(true);
    RefreshDisplayLinks();
    RefreshDisplayLinks();
    EXPECT_EQ(frames, 0);
    // Refreshes missed while paused do not queue up.
    link.SetPaused(false);
    RefreshDisplayLinks();
    EXPECT_EQ(frames, 1);
    link.Invalidate();
    RefreshDisplayLinks();
    EXPECT_EQ(frames, 1);
}

// The target itself asks for a refresh. If that call fired the link again, the target would call
// itself without end; a greatest depth of 1 shows that the inner refresh passed the running link
// by.
TEST_F(ApplicationHostTest, RefreshInsideTheLinksTargetDoesNotReenterIt)
{
    int depth = 0;
    int deepest = 0;
    CADisplayLink link([&] {
        ++depth;
        deepest = std::max(deepest, depth);
        RefreshDisplayLinks();
        --depth;
    });
    link.AddToRunLoop();
    RefreshDisplayLinks();
    EXPECT_EQ(deepest, 1);
}

TEST_F(ApplicationHostTest, ScriptLinesParseIntoEventsAndBadLinesAreLoggedWithTheirNumbers)
{
    const char* script =
        "# comment\n"
        "0 resign\n"
        "\n"
        "2 touch 5 began 10 20.5\n"
        "2 touch 5 ended 11 21 3\n"
        "3 jump\n"
        "3 rotate 7\n"
        "1 activate\n"
        "x memory\n"
        "4 screen 1334 750 2\n"
        "4 sensors 0 -1 0\n"
        "5 touch 1 began 1\n"
        "6 touch 1 lifted 1 1\n"
        "6 terminate\n"
        "6 rotate 2.5\n"
        "6 touch one began 1 1\n";
    // Made before the parser runs, because the bad lines are reported while parsing and not
    // through the returned events.
    DeviceLogCapture log;
    const std::vector<HostScriptEvent> events = ParseHostScript(script);
    const std::string logged = log.Text();

    // Stops the test on a wrong count, as the checks below index into the events.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].verb, HostScriptEvent::kResign);
    EXPECT_EQ(events[1].verb, HostScriptEvent::kTouch);
    EXPECT_EQ(events[1].frame, 2);
    // A touch's values are its id, phase, x, y and tap count, in that order. The phase word is
    // stored as a number: began is 0 and ended is 3.
    EXPECT_EQ(events[1].values[1], 0.0);
    EXPECT_EQ(events[1].values[3], 20.5);
    EXPECT_EQ(events[1].values[4], 1.0);  // tap count 1 unless given
    EXPECT_EQ(events[2].values[1], 3.0);
    EXPECT_EQ(events[2].values[4], 3.0);
    EXPECT_EQ(events[3].verb, HostScriptEvent::kScreen);
    EXPECT_EQ(events[4].verb, HostScriptEvent::kSensors);
    EXPECT_EQ(events[4].values[1], -1.0);
    EXPECT_EQ(events[5].verb, HostScriptEvent::kTerminate);

    const char* const bad[] = {
        "line 6: unknown verb",
        "line 7: orientation 7 not in 1-4",
        "line 8: frame before the previous line's",
        "line 9: bad frame",
        "line 12: wrong number of arguments",
        "line 13: bad phase 'lifted'",
        "line 15: orientation 2.5 not in 1-4",
        "line 16: bad number 'one'",
    };
    for (const char* report : bad)
        EXPECT_NE(logged.find(report), std::string::npos) << report << "\n" << logged;
}

namespace
{
// Counts matches that do not overlap, since the search resumes behind each match: "aa" occurs once
// in "aaa". The part must not be empty, or the search would stay where it is.
size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
}

// A touch's id is a whole number from 1 that 64 bits hold, its tap count one from 1 within int
// range; a line with another is logged once, saying what is wrong with which, and skipped.
TEST_F(ApplicationHostTest, TouchIdentitiesAndTapCountsOutsideTheirRangesAreLoggedWithWhy)
{
    struct Case
    {
        const char* line;
        const char* why;  // null for a good line
    };
    // Numbers are read as doubles, which lie 2048 apart just below 2 to the 64th. So
    // 18446744073709549568 is the last id that fits, and 18446744073709551616, the power itself,
    // is the first that does not. Tap counts end at 2147483647, the largest 32-bit int.
    const Case cases[] = {
        { "1 touch 18446744073709549568 began 1 1", nullptr },  // the largest 64 bits hold as a double
        { "1 touch 18446744073709551616 began 1 1", "touch id 18446744073709551616: beyond what a 64-bit number holds" },
        { "1 touch 1e30 began 1 1", "touch id 1e30: beyond what a 64-bit number holds" },
        { "1 touch 0 began 1 1", "touch id 0: touch ids start at 1" },
        { "1 touch -3 began 1 1", "touch id -3: touch ids start at 1" },
        { "1 touch 1.5 began 1 1", "touch id 1.5: not a whole number" },
        { "1 touch x began 1 1", "bad number 'x'" },
        { "1 touch 1 began 1 1 2147483647", nullptr },
        { "1 touch 1 began 1 1 2147483648", "tap count 2147483648: beyond what an int holds" },
        { "1 touch 1 began 1 1 1e300", "tap count 1e300: beyond what an int holds" },
        { "1 touch 1 began 1 1 0", "tap count 0: tap counts start at 1" },
        { "1 touch 1 began 1 1 -2", "tap count -2: tap counts start at 1" },
        { "1 touch 1 began 1 1 1.5", "tap count 1.5: not a whole number" },
    };
    for (const Case& test : cases)
    {
        DeviceLogCapture log;
        const std::vector<HostScriptEvent> events = ParseHostScript(test.line);
        EXPECT_EQ(events.size(), test.why == nullptr ? 1u : 0u) << test.line;
        const std::string logged = log.Text();
        // Counting the common start of the reports catches a line that is reported twice or a good
        // line that is reported at all, which a search for the expected text alone would miss.
        EXPECT_EQ(CountOccurrences(logged, "host script line "), test.why == nullptr ? 0u : 1u) << test.line << "\n" << logged;
        if (test.why == nullptr)
            continue;
        // Each case is a script of its own, so its line number is 1. The report repeats the number
        // as it was written, 1e30 for instance, and ends with the whole line.
        EXPECT_NE(logged.find(std::string("host script line 1: ") + test.why + ", skipped: " + test.line), std::string::npos) << test.line << "\n" << logged;
    }
}

// A sensors line has three numbers for acceleration and, if wanted, three more for the rotation
// rate. Four or five numbers drop the whole line, its acceleration included.
TEST_F(ApplicationHostTest, SensorLinesReachTheMotionSensorsAndHalfARotationRateIsSkipped)
{
    DeviceLogCapture log;
    const std::vector<HostScriptEvent> events = ParseHostScript(
        "1 sensors 0.5 -1 0.25\n"
        "2 sensors 0 0 1 2\n"
        "2 sensors 0 0 1 2 3\n"
        "3 sensors 0 0 -1 0.1 0.2 0.3\n");
    const std::string logged = log.Text();
    ASSERT_EQ(events.size(), 2u);
    for (const char* report : { "line 2: rotation rate needs three numbers", "line 3: rotation rate needs three numbers" })
        EXPECT_NE(logged.find(report), std::string::npos) << report << "\n" << logged;

    // The scripted motion lives outside the manager, so it is cleared before the test and again
    // after it; a sample left over would break the null check below.
    ResetScriptedMotion();
    CMMotionManager manager;
    manager.StartAccelerometerUpdates();
    manager.StartGyroUpdates();
    // A started sensor has no data until a script line supplies some.
    EXPECT_EQ(manager.GetAccelerometerData(), nullptr);
    // Raised directly, without a run, so the frame numbers play no part and the last line wins: z
    // goes from 0.25 to -1.
    for (const HostScriptEvent& event : events)
        RaiseHostScriptEvent(event);
    const CMAccelerometerData* acceleration = manager.GetAccelerometerData();
    ASSERT_NE(acceleration, nullptr);
    EXPECT_EQ(acceleration->acceleration.z, -1.0);
    EXPECT_EQ(acceleration->timestamp, GetMainRunLoopTime());
    const CMGyroData* gyro = manager.GetGyroData();
    ASSERT_NE(gyro, nullptr);
    // Only the last line carries a rotation rate, 0.1 0.2 0.3, so y is 0.2.
    EXPECT_FLOAT_EQ(static_cast<float>(gyro->rotationRate.y), 0.2f);
    // A stopped sensor answers nothing.
    manager.StopGyroUpdates();
    EXPECT_EQ(manager.GetGyroData(), nullptr);
    ResetScriptedMotion();
}

// A delegate that starts a display link on activation, as the shell does, and notes events.
CADisplayLink* s_Link = nullptr;

// The entries are matched to the delegate's members by position, so a member added or moved in
// that struct shifts the handlers here. A null entry leaves its event unhandled.
const UIApplicationDelegate kRecordingDelegate = {
    [] { Note("launch"); },
    [] {
        Note("active");
        // Activation can come more than once in a run: the script below resigns and activates
        // again. Without this check a second link would be made, each frame would be noted twice,
        // and the first link could no longer be deleted.
        if (s_Link == nullptr)
        {
            s_Link = new CADisplayLink([] { Note("frame"); });
            s_Link->AddToRunLoop();
        }
    },
    [] { Note("resign"); },
    [] { Note("memory"); },
    [] { Note("terminate"); },
    [] { Note("background"); },
    [] { Note("foreground"); },
    [](const UITouch* touches, int count, const UIEvent&) {
        for (int index = 0; index < count; ++index)
            Note("touch " + std::to_string(touches[index].identity) + " phase " + std::to_string(touches[index].phase));
    },
    [](int orientation) { Note("orientation " + std::to_string(orientation)); },
    [] { Note("screen"); },
    nullptr,
    nullptr,
};

// A script line's number counts the frames already played: "1 resign" comes after the first frame
// and before the second. Lines of the same number keep their order. Four frames therefore give
// four "frame" entries with the events of 1, 2 and 3 between them.
TEST_F(ApplicationHostTest, HeadlessRunPlaysFramesAndScriptEventsInOrder)
{
    // A writable array, as mkstemp replaces the X characters in place with the name it chose.
    char path[] = "/tmp/vorel-host-script-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    const std::string script = "1 resign\n1 activate\n2 touch 4 began 10 20\n2 rotate 3\n3 memory\n3 screen 1334 750\n9 background\n";
    ASSERT_EQ(write(descriptor, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(descriptor);

    const char* argv[] = { "vorel-player", "-frames", "4", "-script", path };
    const int status = UIApplicationMain(5, argv, kRecordingDelegate);
    std::remove(path);
    // Deleted only after the run, which still fires it. Clearing the pointer matters as much: the
    // delegate makes a link only when it is null, so a stale one would leave the next run without
    // frames.
    delete s_Link;
    s_Link = nullptr;

    EXPECT_EQ(status, 0);
    // The run closes with background and then terminate. Background stands here once, although the
    // script also has a line for it at frame 9, past the run's four frames.
    EXPECT_EQ(s_Journal, (Entries { "launch", "active", "frame", "resign", "active", "frame", "touch 4 phase 0", "orientation 3", "frame",
                              "memory", "screen", "frame", "background", "terminate" }));
    EXPECT_EQ(GetHostScreenSize().pixelWidth, 1334);
    EXPECT_TRUE(HasApplicationEnded());
}

// The time since boot, in microseconds, at each frame of a display link at 30 frames a second.
std::vector<int64_t> s_FrameUptimes;
CADisplayLink* s_TimedLink = nullptr;

const UIApplicationDelegate kTimedDelegate = {
    nullptr,
    [] {
        s_TimedLink = new CADisplayLink([] {
            const TimeValue now = ReadTimeOfDay();
            const TimeValue boot = ReadBootTime();
            // The difference of the microseconds may be negative and the sum is still right: from
            // 9 s 999900 to 10 s 100 is 1000000 - 999800, which is 200 microseconds.
            s_FrameUptimes.push_back((now.seconds - boot.seconds) * 1000000 + (now.microseconds - boot.microseconds));
        });
        s_TimedLink->SetPreferredFramesPerSecond(30);
        s_TimedLink->AddToRunLoop();
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
};

// A headless run's clock moves by the display link's frames, not by the wall clock, and moves
// again once the run is over; a clock the caller holds stays as the caller holds it.
TEST_F(ApplicationHostTest, HeadlessRunAdvancesTimeByOneDisplayLinkFramePerFrame)
{
    const char* argv[] = { "vorel-player", "-frames", "4" };
    for (const bool callerHolds : { false, true })
    {
        SCOPED_TRACE(callerHolds ? "held by the caller" : "held by the run");
        // The second pass needs this, because the first run has left the application ended.
        ResetApplicationHost();
        s_FrameUptimes.clear();
        // Held before the run starts, so the run finds the clock already taken and must leave both
        // its value and its hold alone.
        if (callerHolds)
            HoldUptime();
        EXPECT_EQ(UIApplicationMain(3, argv, kTimedDelegate), 0);
        delete s_TimedLink;
        s_TimedLink = nullptr;
        ASSERT_EQ(s_FrameUptimes.size(), 4u);
        for (size_t frame = 1; frame < s_FrameUptimes.size(); ++frame)
        {
            const int64_t step = s_FrameUptimes[frame] - s_FrameUptimes[frame - 1];
            if (callerHolds)
                EXPECT_EQ(step, 0) << frame;
            else
                EXPECT_NEAR(double(step), 1e6 / 30.0, 2.0) << frame;
        }
        // The run gives up only a hold it took itself: the clock is free after the first pass and
        // still held after the second.
        EXPECT_EQ(IsUptimeHeld(), callerHolds);
        // Ends the caller's hold of the second pass, which would otherwise freeze the clock for
        // the tests that follow.
        ReleaseUptime();
    }
}

// Script touches beyond the 750 x 1334 screen's edge are logged and skipped, each line once with
// its number; those on it, to its last pixel, reach the application.
TEST_F(ApplicationHostTest, ScriptTouchesOutsideTheScreenAreLoggedAndSkipped)
{
    // Installs the delegate without playing a run, so events can be raised one by one. The launch
    // it notes is cleared from the journal next.
    SendLaunch(kRecordingDelegate);
    s_Journal.clear();
    DeviceLogCapture log;
    // Positions count from 0 and the size itself is outside: x of 749 and y of 1333.5 are on the
    // screen, x of 750 and y of 1334 are not. An ending touch is held to the same limits as a
    // beginning one.
    for (const HostScriptEvent& event : ParseHostScript("1 touch 1 began 10 20\n1 touch 2 began 750 20\n1 touch 3 began -1 5\n"
                                                        "1 touch 4 began 749 1333.5\n1 touch 5 began 20 1334\n2 touch 5 ended 20 1334\n"))
        RaiseHostScriptEvent(event);
    EXPECT_EQ(s_Journal, (Entries { "touch 1 phase 0", "touch 4 phase 0" }));
    const std::string logged = log.Text();
    for (const char* skipped : { "host script line 2: touch 2 at 750, 20 lies outside the screen, skipped\n",
             "host script line 3: touch 3 at -1, 5 lies outside the screen, skipped\n",
             "host script line 5: touch 5 at 20, 1334 lies outside the screen, skipped\n",
             "host script line 6: touch 5 at 20, 1334 lies outside the screen, skipped\n" })
        EXPECT_EQ(CountOccurrences(logged, skipped), 1u) << skipped << "\n" << logged;
    // The total shows that the two touches on the screen were not reported.
    EXPECT_EQ(CountOccurrences(logged, "lies outside the screen"), 4u) << logged;

    // A touch made in code, not read from a script, has no line to name.
    HostScriptEvent made {};
    made.verb = HostScriptEvent::kTouch;
    // The values left out stay zero, so this is a touch that begins at 800, 0.
    made.values[0] = 7;
    made.values[2] = 800;
    made.values[4] = 1;
    RaiseHostScriptEvent(made);
    EXPECT_TRUE(log.Contains("host script: touch 7 at 800, 0 lies outside the screen, skipped\n")) << log.Text();
}

TEST_F(ApplicationHostTest, TheMetalFlagTurnsOnTheHostsMetalSwitch)
{
    // The pass with the flag must come last, as the device checks after the loop rely on the state
    // it leaves.
    for (const bool metal : { false, true })
    {
        ResetHostConfiguration();
        ResetApplicationHost();
        std::vector<const char*> argv = { "vorel-player", "-frames", "1" };
        if (metal)
            argv.push_back("-metal");
        EXPECT_EQ(UIApplicationMain(static_cast<int>(argv.size()), argv.data(), kRecordingDelegate), 0);
        delete s_Link;
        s_Link = nullptr;
        EXPECT_EQ(GetHostConfiguration().metalAvailable, metal);
    }
    // The switch also makes the system device draw with the game's stages.
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->Configuration().softwareDraws);
    EXPECT_NE(MTLSoftwareStages::FindVertex("litBaseVertex"), nullptr);
    EXPECT_NE(MTLSoftwareStages::FindFragment("litBaseFragment"), nullptr);
    // Puts the device back to its default configuration, since the run with the flag switched it
    // to software drawing.
    device->Configure(MTLDeviceConfiguration());
    ResetHostConfiguration();
}


// Each frame presents a 2 by 1 image whose bytes all hold the frame's number.
int s_PresentedFrames = 0;
CADisplayLink* s_PresentingLink = nullptr;

const UIApplicationDelegate kPresentingDelegate = {
    nullptr,
    [] {
        s_PresentingLink = new CADisplayLink([] {
            ++s_PresentedFrames;
            // Two pixels of four bytes make 8. As all the bytes are equal, the comparison with the
            // decoded file does not depend on the order of the channels.
            PresentHostFrame(2, 1, std::vector<uint8_t>(8, static_cast<uint8_t>(s_PresentedFrames)));
        });
        s_PresentingLink->AddToRunLoop();
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
};

// The decoded RGBA bytes of a PNG file; empty when it cannot be read.
std::vector<uint8_t> DecodePNG(const std::string& path)
{
    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return {};
    // Chosen after the header is read and before the size is computed, because the size macro uses
    // it: 2 by 1 in RGBA is 8 bytes. The finishing call converts the file's pixels to this format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
        return {};
    return pixels;
}

TEST_F(ApplicationHostTest, ScreenshotsWriteThePresentedFrameAtTheirFrameAndAtTheEnd)
{
    ResetPresentedHostFrame();
    s_PresentedFrames = 0;
    // The process id keeps test processes that run at the same time from writing each other's
    // files.
    const std::string folder = "/tmp/vorel-screenshot-" + std::to_string(getpid());
    const std::string atFrame = folder + "-at2.png";
    // The end's folder does not exist yet: it is made.
    const std::string atEnd = folder + "/made/end.png";
    char path[] = "/tmp/vorel-host-script-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    const std::string script = "2 screenshot " + atFrame + "\n3 screenshot /nonexistent-vorel-folder/frame.png\n3 screenshot\n";
    ASSERT_EQ(write(descriptor, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(descriptor);

    const char* argv[] = { "vorel-player", "-frames", "4", "-script", path, "-screenshot", atEnd.c_str() };
    DeviceLogCapture log;
    const int status = UIApplicationMain(7, argv, kPresentingDelegate);
    const std::string logged = log.Text();
    std::remove(path);
    delete s_PresentingLink;
    s_PresentingLink = nullptr;

    // The unwritable path is logged and the run goes on to its last frame.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s_PresentedFrames, 4);
    EXPECT_NE(logged.find("line 3: wrong number of arguments"), std::string::npos) << logged;
    EXPECT_NE(logged.find("/nonexistent-vorel-folder/frame.png cannot be written"), std::string::npos) << logged;
    // Each frame is filled with its own number, so the bytes tell which frame was written: the
    // second for the script's line, the fourth for the end.
    EXPECT_EQ(DecodePNG(atFrame), std::vector<uint8_t>(8, 2));
    EXPECT_EQ(DecodePNG(atEnd), std::vector<uint8_t>(8, 4));
    std::remove(atFrame.c_str());
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up does not fail the test.
    std::filesystem::remove_all(folder, ignored);
}

std::vector<bool> s_FramesShown;
CADisplayLink* s_ShownLink = nullptr;

const UIApplicationDelegate kShownNotingDelegate = {
    nullptr,
    [] {
        // Asks during the tick itself, so the answer has to be settled before the frame is drawn
        // and not when its file is written.
        s_ShownLink = new CADisplayLink([] { s_FramesShown.push_back(HostShowsPresentedFrames()); });
        s_ShownLink->AddToRunLoop();
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
};

// Headless, only the frames the run writes out are seen: each periodic or scripted screenshot's
// and the last; every frame is seen again once the run is over.
TEST_F(ApplicationHostTest, HeadlessRunShowsOnlyTheFramesItWritesOut)
{
    s_FramesShown.clear();
    const std::string prefix = "/tmp/vorel-shown-" + std::to_string(getpid()) + "-";
    char path[] = "/tmp/vorel-host-script-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    const std::string script = "2 screenshot " + prefix + "at2.png\n";
    ASSERT_EQ(write(descriptor, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(descriptor);
    const char* argv[] = { "vorel-player", "-frames", "8", "-screenshot-every", "3", prefix.c_str(), "-script", path };
    EXPECT_EQ(UIApplicationMain(8, argv, kShownNotingDelegate), 0);
    std::remove(path);
    delete s_ShownLink;
    s_ShownLink = nullptr;
    // Of frames 1 to 8, the script writes 2, every third frame gives 3 and 6, and 8 is the last.
    // The last frame is shown even though this run has no -screenshot.
    EXPECT_EQ(s_FramesShown, (std::vector<bool> { false, true, true, false, false, true, false, true }));
    EXPECT_TRUE(HostShowsPresentedFrames());
    // Periodic files are named by the prefix and the frame's number in four digits.
    for (const char* written : { "at2.png", "0003.png", "0006.png" })
        std::remove((prefix + written).c_str());
}

// A renderer that presents each frame on its own time, as a render thread does: the frame handed
// over at a tick is presented at the next tick, or when the host waits for it, and shows on the
// host (a 2 by 1 image of its number) if the host shows frames then.
int s_HandedFrame = 0;  // 0: none waiting
int s_FramesHanded = 0;
std::vector<int> s_FramesSeen;
CADisplayLink* s_LateLink = nullptr;

// Presents the waiting frame, if there is one. While the host shows no frames, the frame is
// dropped but still counts as presented, so it cannot turn up later when the host is showing
// again.
void PresentHandedFrame()
{
    if (s_HandedFrame != 0 && HostShowsPresentedFrames())
    {
        PresentHostFrame(2, 1, std::vector<uint8_t>(8, static_cast<uint8_t>(s_HandedFrame)));
        s_FramesSeen.push_back(s_HandedFrame);
    }
    s_HandedFrame = 0;
}

// Stands for a renderer that catches up when the host waits: it presents the waiting frame at once
// and answers true. The argument is not needed, as nothing here takes time.
bool PresentHandedFrameNow(uint32_t)
{
    PresentHandedFrame();
    return true;
}

// Answers at once that the wait failed, so the tests see what follows a timeout without sitting
// through it.
bool NeverPresent(uint32_t)
{
    return false;
}

const UIApplicationDelegate kLatePresentingDelegate = {
    nullptr,
    [] {
        s_LateLink = new CADisplayLink([] {
            // Presents the frame of the tick before, then hands over the new one. Unless the host
            // waits, the image it holds is therefore one frame behind.
            PresentHandedFrame();
            s_HandedFrame = ++s_FramesHanded;
        });
        s_LateLink->AddToRunLoop();
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
};

// Installs a wait for the scope and removes it in the destructor, so it is also removed when a
// failed ASSERT leaves the test early.
struct ScopedPresentedFrameWait
{
    explicit ScopedPresentedFrameWait(PresentedFrameWait wait) { SetPresentedFrameWait(wait); }
    ~ScopedPresentedFrameWait() { SetPresentedFrameWait(nullptr); }
};

// Plays eight frames of the late presenter, writing a scripted screenshot after frame 2, every
// third frame and the last; answers the exit status and what was logged.
int PlayLatePresenter(const std::string& prefix, std::string& logged)
{
    ResetPresentedHostFrame();
    s_HandedFrame = s_FramesHanded = 0;
    s_FramesSeen.clear();
    char path[] = "/tmp/vorel-host-script-XXXXXX";
    const int descriptor = mkstemp(path);
    // Answers -1 instead of asserting, because gtest's fatal assertions can only be used in
    // functions that return void. The callers assert on the status.
    if (descriptor < 0)
        return -1;
    const std::string script = "2 screenshot " + prefix + "at2.png\n";
    const bool written = write(descriptor, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    close(descriptor);
    const std::string end = prefix + "end.png";
    const char* argv[] = { "vorel-player", "-frames", "8", "-screenshot-every", "3", prefix.c_str(), "-script", path, "-screenshot", end.c_str() };
    DeviceLogCapture log;
    const int status = written ? UIApplicationMain(10, argv, kLatePresentingDelegate) : -1;
    logged = log.Text();
    std::remove(path);
    delete s_LateLink;
    s_LateLink = nullptr;
    return status;
}

// With a renderer that presents after the frame, each screenshot waits for its own frame, and
// the frames before a written one are presented while they are still unseen: the host sees the
// frames it writes out and no others.
TEST_F(ApplicationHostTest, ScreenshotsOfALatePresenterWaitForTheirOwnFrame)
{
    const ScopedPresentedFrameWait wait(PresentHandedFrameNow);
    const std::string prefix = "/tmp/vorel-late-" + std::to_string(getpid()) + "-";
    std::string logged;
    ASSERT_EQ(PlayLatePresenter(prefix, logged), 0) << logged;
    // Frame 1 shows why the host also waits before a written frame: it is still unpresented when
    // frame 2 starts, and would be seen if it came out after showing was turned on. Presented
    // earlier, it is dropped, and likewise 5 before 6 and 7 before 8.
    EXPECT_EQ(s_FramesSeen, (std::vector<int> { 2, 3, 6, 8 }));
    const struct { const char* file; int frame; } written[] = { { "at2.png", 2 }, { "0003.png", 3 }, { "0006.png", 6 }, { "end.png", 8 } };
    for (const auto& file : written)
    {
        EXPECT_EQ(DecodePNG(prefix + file.file), std::vector<uint8_t>(8, static_cast<uint8_t>(file.frame))) << file.file;
        std::remove((prefix + file.file).c_str());
    }
}

// A renderer that never presents holds each screenshot for the wait's bound alone: the file is
// not written, the log says why, and the run plays on to its end.
TEST_F(ApplicationHostTest, AScreenshotWhoseFrameIsNeverPresentedIsNotWritten)
{
    const ScopedPresentedFrameWait wait(NeverPresent);
    const std::string prefix = "/tmp/vorel-unpresented-" + std::to_string(getpid()) + "-";
    std::string logged;
    ASSERT_EQ(PlayLatePresenter(prefix, logged), 0) << logged;
    // Eight frames were handed over, so the failed waits did not cut the run short.
    EXPECT_EQ(s_FramesHanded, 8);
    for (const char* file : { "at2.png", "0003.png", "0006.png", "end.png" })
    {
        EXPECT_FALSE(std::filesystem::exists(prefix + file)) << file;
        EXPECT_NE(logged.find("the last frame was not presented within 30000 ms; " + prefix + file + " not written"), std::string::npos) << logged;
    }
    // This is the other wait, the one made before a written frame starts. When it fails the frame
    // is played all the same.
    EXPECT_NE(logged.find("frame 2: the frames before it were not presented within 30000 ms; going on"), std::string::npos) << logged;
}

TEST_F(ApplicationHostTest, TouchesCarryTheirPreviousLocationAndTheEventsWholeSet)
{
    // Value-initialised, so every handler but the one set below is null.
    UIApplicationDelegate delegate = {};
    delegate.touchesChanged = [](const UITouch* touches, int count, const UIEvent& event) {
        for (int index = 0; index < count; ++index)
        {
            std::string entry = "touch " + std::to_string(touches[index].identity) + " from " +
                std::to_string(static_cast<int>(touches[index].previousLocationX)) + "," +
                std::to_string(static_cast<int>(touches[index].previousLocationY)) + " all";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
            for (int touch = 0; touch < event.allTouchCount; ++touch)
                entry += " " + std::to_string(event.allTouches[touch]);
#pragma GCC diagnostic pop
            Note(entry);
        }
    };
    SendLaunch(delegate);
    const UITouch steps[] = {
        { 1, 10.0f, 20.0f, UITouchPhaseBegan, 1, 0.0 },
        { 2, 50.0f, 60.0f, UITouchPhaseBegan, 1, 0.0 },
        { 1, 15.0f, 25.0f, UITouchPhaseMoved, 1, 0.1 },
        { 2, 55.0f, 65.0f, UITouchPhaseEnded, 1, 0.1 },
        { 1, 18.0f, 28.0f, UITouchPhaseMoved, 1, 0.2 },
    };
    // Each step is sent as an event of its own, so the whole set in the expectations comes from
    // what the host remembers of earlier events, not from the touches passed in.
    for (const UITouch& step : steps)
        SendTouches(&step, 1);
    // A beginning touch gives its own position as the previous one. A later one gives the position
    // of its last event: touch 1 moves from 10,20 to 15,25, and its next move starts from 15,25. A
    // touch that ends is still in the set of its own event and gone from the next.
    const std::vector<std::string> expected = {
        "touch 1 from 10,20 all 1",
        "touch 2 from 50,60 all 1 2",
        "touch 1 from 10,20 all 1 2",
        "touch 2 from 50,60 all 1 2",
        "touch 1 from 15,25 all 1",
    };
    EXPECT_EQ(s_Journal, expected);
}

TEST(HostConfiguration, VersionsCompareNumerically)
{
    struct Case
    {
        const char* left;
        const char* right;
        int order;
    };
    // Parts are compared as numbers, so 9.0 comes before 10.0 and 10.10 after 10.9, where
    // comparing text would say the opposite. A missing part counts as 0, so 11.2 equals 11.2.0.
    const Case cases[] = {
        { "9.0", "10.0", -1 }, { "10.0", "9.0", 1 }, { "11.2.5", "11.2", 1 }, { "11.2", "11.2.0", 0 },
        { "8", "8.1", -1 }, { "12.1", "12.1", 0 }, { "10.10", "10.9", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionsNumerically(c.left, c.right), c.order) << c.left << " " << c.right;
}

TEST(HostConfiguration, InfoPlistValuesAndProcessRecordComeFromTheConfiguration)
{
    // These tests do not use the fixture, so they reset the configuration themselves at both ends.
    ResetHostConfiguration();
    GetHostConfiguration().infoPlist["CFBundleShortVersionString"] = "1.2";
    EXPECT_STREQ(GetInfoPlistValue("CFBundleShortVersionString"), "1.2");
    EXPECT_EQ(GetInfoPlistValue("UILaunchStoryboardName"), nullptr);

    bool traced = true;
    EXPECT_EQ(QueryProcessTraced(static_cast<int>(getpid()), &traced), 0);
    GetHostConfiguration().processTraced = 1;
    EXPECT_EQ(QueryProcessTraced(static_cast<int>(getpid()), &traced), 0);
    EXPECT_TRUE(traced);
    // The failure takes precedence over the configured answer, which is still 1 here.
    GetHostConfiguration().processQueryFails = true;
    EXPECT_EQ(QueryProcessTraced(static_cast<int>(getpid()), &traced), -1);
    ResetHostConfiguration();
}

TEST(HostConfiguration, ProcessorCountIsTheProcessorsTheProcessMayRunOnUnlessConfigured)
{
    ResetHostConfiguration();
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
    // Confined to one of them, as under taskset.
    int first = 0;
    // The first processor allowed need not be number 0, for instance in a container. The loop ends
    // because a running thread has at least one processor in its mask.
    while (!CPU_ISSET(first, &original))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(GetHostProcessorCount(), 1);
    GetHostConfiguration().processorCount = 6;
    // The configured count wins over the mask, which still allows a single processor.
    EXPECT_EQ(GetHostProcessorCount(), 6);
    // Gives the thread its processors back; the narrowed mask would otherwise stay for the rest of
    // the test program.
    EXPECT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
    ResetHostConfiguration();
}
}

namespace
{
// A post goes on with the observers it started with, so one removed on the way still gets that
// notification and misses the next.
TEST(NSNotificationCenter, PostReachesTheNamesObserversInOrderIncludingOnesRemovedDuringIt)
{
    NSNotificationCenter center;
    Entries calls;
    // Captured by reference because the id is known only after the first observer is added; by the
    // time of the post it has been filled in.
    uint64_t second = 0;
    center.AddObserver("a", [&](const NSNotification& notification) {
        calls.push_back("first " + notification.userInfo.at("key"));
        center.RemoveObserver(second);
    });
    center.AddObserver("b", [&](const NSNotification&) { calls.push_back("other name"); });
    second = center.AddObserver("a", [&](const NSNotification&) { calls.push_back("second"); });
    // An observer without a name is not accepted and gets the id 0.
    EXPECT_EQ(center.AddObserver(nullptr, [](const NSNotification&) {}), 0u);

    center.PostNotification(NSNotification { "a", nullptr, { { "key", "value" } } });
    EXPECT_EQ(calls, (Entries { "first value", "second" }));
    calls.clear();
    center.PostNotification(NSNotification { "a", nullptr, { { "key", "again" } } });
    EXPECT_EQ(calls, (Entries { "first again" }));
}
}

namespace
{
TEST_F(ApplicationHostTest, KeyboardAndAlertLinesTakeTheirTextsAndFrames)
{
    // The text of a type line loses the spaces at its ends but keeps those inside, so the two
    // between the words stay. The bytes c3 b6 are one UTF-8 letter, and the escape ends before the
    // r, which is not a hexadecimal digit.
    const char* script =
        "0 type  hello  w\xc3\xb6rld \n"
        "0 type\n"
        "1 done\n"
        "1 done now\n"
        "1 cancel\n"
        "2 keyboard 0 400.5 375 267\n"
        "2 keyboard 0 400 -1 5\n"
        "2 keyboard 0 400 375\n"
        "3 alert Not now\n"
        "3 alert   \n";
    DeviceLogCapture log;
    const std::vector<HostScriptEvent> events = ParseHostScript(script);
    const std::string logged = log.Text();

    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].verb, HostScriptEvent::kType);
    EXPECT_EQ(events[0].text, "hello  w\xc3\xb6rld");
    EXPECT_EQ(events[1].verb, HostScriptEvent::kDone);
    EXPECT_EQ(events[2].verb, HostScriptEvent::kCancel);
    EXPECT_EQ(events[3].verb, HostScriptEvent::kKeyboard);
    EXPECT_EQ(events[3].values[1], 400.5);
    EXPECT_EQ(events[3].values[3], 267.0);
    EXPECT_EQ(events[4].verb, HostScriptEvent::kAlert);
    EXPECT_EQ(events[4].text, "Not now");
    // A type or alert line without text, blanks included, counts as short of an argument, while
    // done takes none at all. The keyboard's four numbers are x, y, width and height, and a width
    // of -1 is a bad number.
    const char* const bad[] = {
        "line 2: wrong number of arguments",
        "line 4: wrong number of arguments",
        "line 7: bad number",
        "line 8: wrong number of arguments",
        "line 10: wrong number of arguments",
    };
    for (const char* report : bad)
        EXPECT_NE(logged.find(report), std::string::npos) << report << "\n" << logged;
}

// A launch that waits on an alert, as the debug alert does, until one of its buttons is pressed.
const UIApplicationDelegate kAlertingDelegate = {
    [] {
        bool answered = false;
        auto alert = std::make_shared<UIAlertController>();
        alert->title = "Debug";
        alert->actions.push_back({ "Ok", 0, [&answered] { Note("Ok"); answered = true; } });
        alert->actions.push_back({ "Later", 0, [&answered] { Note("Later"); answered = true; } });
        PresentAlertController(alert, false);
        // Turns the run loop from inside the launch, since UIApplicationMain cannot go on until
        // the launch returns. The limit of 10 turns lets an unanswered alert end as an empty
        // journal rather than a hang.
        for (int turns = 0; !answered && turns < 10; ++turns)
            RunMainRunLoopTurn();
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

TEST_F(ApplicationHostTest, AlertLinesOfFrameZeroAnswerTheAlertsOfTheLaunch)
{
    struct Case { const char* script; const char* pressed; bool reportsMissingButton; };
    // Without a matching line the host presses Ok by itself. A line of frame 0 has to take effect
    // while the launch is still waiting, before the first frame.
    const Case cases[] = {
        { "", "Ok", false },
        { "0 alert Later\n", "Later", false },
        { "0 alert Never\n", "Ok", true },   // no such button: the host's own answer
    };
    for (const Case& c : cases)
    {
        char path[] = "/tmp/vorel-host-script-XXXXXX";
        const int descriptor = mkstemp(path);
        ASSERT_GE(descriptor, 0);
        const std::string script = c.script;
        ASSERT_EQ(write(descriptor, script.data(), script.size()), static_cast<ssize_t>(script.size()));
        close(descriptor);
        s_Journal.clear();
        const char* argv[] = { "vorel-player", "-script", path };
        DeviceLogCapture log;
        UIApplicationMain(3, argv, kAlertingDelegate);
        const std::string logged = log.Text();
        std::remove(path);
        EXPECT_EQ(s_Journal, (Entries { c.pressed })) << c.script;
        // Both directions are checked: the report must appear for the unknown button and must be
        // absent in the other two cases.
        EXPECT_EQ(logged.find("has no button \"Never\"") != std::string::npos, c.reportsMissingButton) << logged;
        ResetApplicationHost();
    }
}

TEST_F(ApplicationHostTest, AnAlertAnswerPressesTheShownAlertAtOnce)
{
    // Keeps the host from pressing a button itself during the turn below, so the alert is still up
    // when the test answers it.
    SetHostAnswersAlerts(false);
    auto alert = std::make_shared<UIAlertController>();
    alert->actions.push_back({ "Ok", 0, [] { Note("Ok"); } });
    alert->actions.push_back({ "Cancel", 1, [] { Note("Cancel"); } });
    PresentAlertController(alert, false);
    RunMainRunLoopTurn();
    ASSERT_EQ(GetPresentedAlert(), alert.get());
    {
        DeviceLogCapture log;
        AnswerAlert("Retry");
        EXPECT_TRUE(log.Contains("has no button \"Retry\""));
    }
    // An answer that matches no button is logged and leaves the alert as it was, so a later answer
    // can still press one.
    EXPECT_EQ(GetPresentedAlert(), alert.get());
    // No turn of the run loop follows, so the handler must have run and the alert must be gone by
    // the time this call returns.
    AnswerAlert("Cancel");
    EXPECT_EQ(s_Journal, (Entries { "Cancel" }));
    EXPECT_EQ(GetPresentedAlert(), nullptr);
    SetHostAnswersAlerts(true);
}
}
