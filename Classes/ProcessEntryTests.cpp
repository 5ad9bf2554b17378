#include "Classes/ProcessEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Platform/iOS/Graphics/DisplayLink.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/System/DeviceLogCapture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/Player/PlayerFramePng.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
class ProcessEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetHostConfiguration();
        ClearAssertionReports();
    }

    void TearDown() override
    {
        ResetHostConfiguration();
        ClearAssertionReports();
        SetConsoleOutputHook(nullptr);
    }
};

TEST_F(ProcessEntryTest, SystemVersionFlagsAreSetUpToTheRunningVersion)
{
    struct Case
    {
        const char* version;
        int flagsSet;  // the first flagsSet of the twelve, in order
    };
    const Case cases[] = { { "9.0", 4 }, { "11.2.5", 12 }, { "8.0", 0 }, { "10.0.1", 6 }, { "12", 12 }, { "9.0.0", 4 } };
    for (const Case& c : cases)
    {
        GetHostConfiguration().systemVersion = c.version;
        InitAppShell();
        for (int version = 0; version < kSystemVersionCount; ++version)
            EXPECT_EQ(IsSystemVersionAtLeast(static_cast<SystemVersion>(version)), version < c.flagsSet) << c.version << " flag " << version;
    }
}

TEST_F(ProcessEntryTest, DisplayLinkWithoutPreferredRateGetsTheIntervalFallback)
{
    GetHostConfiguration().hasSetPreferredFramesPerSecond = false;
    EXPECT_FALSE(CADisplayLink::InstancesRespondToSetPreferredFramesPerSecond());
    InitAppShell();
    EXPECT_TRUE(CADisplayLink::InstancesRespondToSetPreferredFramesPerSecond());
    struct Case
    {
        int64_t rate;
        int64_t interval;
    };
    for (const Case& c : { Case { 30, 2 }, Case { 45, 1 }, Case { 20, 3 }, Case { 60, 1 } })
    {
        CADisplayLink link([] {});
        link.SetPreferredFramesPerSecond(c.rate);
        EXPECT_EQ(link.FrameInterval(), c.interval) << c.rate;
        EXPECT_EQ(link.RefreshesPerFrame(), c.interval) << c.rate;
    }
    CADisplayLink::ReplaceSetPreferredFramesPerSecond(nullptr);
}

TEST_F(ProcessEntryTest, ConsoleGoesToTheSystemLogOnlyWithoutATracer)
{
    GetHostConfiguration().processTraced = 1;
    InitAppShell();
    EXPECT_FALSE(IsConsoleRoutedToSystemLog());
    GetHostConfiguration().processTraced = 0;
    InitAppShell();
    EXPECT_TRUE(IsConsoleRoutedToSystemLog());
    EXPECT_TRUE(GetAssertionReports().empty());
}

void EarlierExceptionHandler(const NSException& exception)
{
    NSLog("earlier handler: %s", exception.name.c_str());
}

TEST_F(ProcessEntryTest, UncaughtExceptionIsLoggedThenTheEarlierHandlerRuns)
{
    struct Case
    {
        NSUncaughtExceptionHandler* earlier;
        const char* logged;
    };
    const Case cases[] = {
        { EarlierExceptionHandler, "Uncaught exception: NSRangeException: index 3 beyond bounds\n0 main\n1 start\nearlier handler: NSRangeException\n" },
        { nullptr, "Uncaught exception: NSRangeException: index 3 beyond bounds\n0 main\n1 start\n" },
    };
    const NSException exception = { "NSRangeException", "index 3 beyond bounds", { "0 main", "1 start" } };
    for (const Case& c : cases)
    {
        NSSetUncaughtExceptionHandler(c.earlier);
        InitAppShell();
        // Initialising again keeps the earlier handler rather than the shell's own.
        InitAppShell();
        NSUncaughtExceptionHandler* installed = NSGetUncaughtExceptionHandler();
        ASSERT_EQ(installed, LogUncaughtException);
        DeviceLogCapture log;
        installed(exception);
        EXPECT_EQ(log.Text(), c.logged);
    }
    NSSetUncaughtExceptionHandler(nullptr);
}

TEST_F(ProcessEntryTest, FailingProcessQueryIsReportedAndCountsAsUntraced)
{
    GetHostConfiguration().processQueryFails = true;
    DeviceLogCapture log;
    InitAppShell();
    const std::string logged = log.Text();
    EXPECT_TRUE(IsConsoleRoutedToSystemLog());
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "junk == 0");
    EXPECT_EQ(GetAssertionReports()[0].source, "isDebuggerAttachedToConsole");
    EXPECT_NE(logged.find("junk == 0"), std::string::npos) << logged;
}
}

namespace
{
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The whole process entry on a bundle without data: it starts, launches, and the first engine
// stage ends the process.
TEST(ProcessEntry, DISABLED_ChildMainOnABundleWithoutData)
{
    if (!IsChildTestProcess())
        return;
    const char* argv[] = { "vorel-player", "-frames", "1" };
    VorelMain(3, argv);
    ADD_FAILURE() << "the process went on without its data";
}

TEST(ProcessEntry, MainPrintsTheBuildLineAndRegistrationBeforeLaunchingAndEndsWhenDataIsMissing)
{
    TemporaryFolder sandbox;
    setenv("VOREL_SANDBOX_ROOT", sandbox.Path().c_str(), 1);
    const ChildProcessResult child = RunTestInChildProcess("ProcessEntry.DISABLED_ChildMainOnABundleWithoutData", { "-runtime-only" });
    unsetenv("VOREL_SANDBOX_ROOT");
    EXPECT_EQ(child.exitCode, 1) << child.output;
    // The platform log keeps its lines in the device's system log, where the console's lines go
    // too; the console's lines reach the standard output once each.
    const std::string deviceLog = ReadWholeFile(sandbox.Child("Library/Logs/system.log"));
    struct Stream
    {
        const std::string& text;
        std::vector<const char*> inOrder;
    };
    const Stream streams[] = {
        { deviceLog, { "Built from '", "-> registered mono modules 0x", "intialization failed\n" } },
        { child.output, { "-> applicationDidFinishLaunching()\n", "intialization failed\n" } },
    };
    for (const Stream& stream : streams)
    {
        size_t at = 0;
        for (const char* line : stream.inOrder)
        {
            const size_t found = stream.text.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << "\n" << stream.text;
            at = found;
        }
        EXPECT_EQ(stream.text.find("-> applicationDidBecomeActive()"), std::string::npos) << stream.text;
    }
    EXPECT_EQ(child.output.find("Built from '"), std::string::npos) << child.output;
    const size_t failed = child.output.find("intialization failed\n");
    EXPECT_EQ(child.output.find("intialization failed\n", failed + 1), std::string::npos) << child.output;
}

// The sample game's data built into the bundle's Data folder.
bool BuildSampleData(const TemporaryFolder& bundle)
{
    std::filesystem::create_directories(bundle.Child("Data"));
    const std::string build = std::string("'") + VOREL_DATABUILDER_PATH + "' '" + VOREL_CONTENT_FOLDER + "' '" + bundle.Child("Data") + "' > /dev/null";
    return std::system(build.c_str()) == 0;
}

// Plays the bundle headless with the arguments; the player's output goes to output. The exit
// status.
int PlayHeadless(const TemporaryFolder& bundle, const std::string& arguments, std::string& output)
{
    const std::string log = bundle.Child("player.log");
    const std::string run = "VOREL_SANDBOX_ROOT='" + bundle.Path() + "' '" + VOREL_PLAYER_PATH + "' -headless " + arguments + " > '" + log +
        "' 2>&1 < /dev/null";
    const int status = std::system(run.c_str());
    output = ReadWholeFile(log);
    return status;
}

size_t CountClearedPixels(const std::vector<uint8_t>& rgba)
{
    const std::vector<uint8_t> clearColor = { 0, 0, 0, 0 };
    size_t cleared = 0;
    for (size_t pixel = 0; pixel < rgba.size(); pixel += 4)
        cleared += std::equal(clearColor.begin(), clearColor.end(), rgba.begin() + std::ptrdiff_t(pixel)) ? 1 : 0;
    return cleared;
}

// The title's level file cut in half: with no scene to play, the player draws nothing and ends
// with status 1, its log naming the damaged file and what is wrong with it beside the load error;
// the saved game in the preference file is left as it was.
TEST(ProcessEntry, ATitleCutInHalfEndsThePlayerWithStatusOneAndKeepsTheSavedGame)
{
    TemporaryFolder bundle;
    ASSERT_FALSE(bundle.Path().empty());
    ASSERT_TRUE(BuildSampleData(bundle));
    const std::string level = bundle.Child("Data/level0");
    const uintmax_t size = std::filesystem::file_size(level);
    std::filesystem::resize_file(level, size / 2);
    const std::string preferencesPath = "Library/Preferences/vorel-player.userdefaults";
    {
        UserDefaults preferences(bundle.Child(preferencesPath));
        preferences.SetInteger("progress0", 1);
        preferences.SetInteger("stage", 3);
        ASSERT_TRUE(preferences.Synchronize());
    }
    const std::string saved = bundle.ReadFile(preferencesPath);

    const std::string png = bundle.Child("frame.png");
    std::string output;
    const int status = PlayHeadless(bundle, "-frames 30 -screenshot '" + png + "'", output);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("Unknown error occurred while loading 'level0'. (Filename:  Line: "), std::string::npos) << output;
    const std::string damaged = "Scene 'Title' was not loaded: file 'level0' is damaged: truncated: header says " + std::to_string(size) +
        " bytes, file has " + std::to_string(size / 2) + "; the game cannot start without it.";
    EXPECT_NE(output.find(damaged), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_EQ(bundle.ReadFile(preferencesPath), saved);
}

// The player on the sample game's data, headless, renders its frames through the OpenGL ES device
// into the main display's buffer; the frame it presented last is the PNG that -screenshot writes.
// The sample scene's camera draws over the display's cleared buffer (transparent black) everywhere.
TEST(PlayerScreenshot, HeadlessOpenGLESRunWritesTheEnginesFrameAsPNG)
{
    TemporaryFolder bundle;
    ASSERT_FALSE(bundle.Path().empty());
    ASSERT_TRUE(BuildSampleData(bundle));

    const std::string png = bundle.Child("frame.png");
    std::string output;
    ASSERT_EQ(PlayHeadless(bundle, "-frames 3 -screenshot '" + png + "'", output), 0) << output;
    EXPECT_NE(output.find("OPENGL LOG: Creating OpenGL ES"), std::string::npos) << output;
    EXPECT_EQ(output.find("rendering through the null device"), std::string::npos) << output;

    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<uint8_t> rgba = DecodePlayerFramePng(png, width, height);
    ASSERT_FALSE(rgba.empty()) << output;
    EXPECT_EQ(width, 750u);
    EXPECT_EQ(height, 1334u);
    EXPECT_EQ(CountClearedPixels(rgba), 0u);
}

// A moving route from a new install: the lantern's tap, then in the hub a tap on character A and
// a walk away from it, A's line typing in its box and the camera following. Its written frames
// are the periodic screenshot's (100), the script's (105) and the last (110); neighbouring frames
// differ in several per cent of their pixels.
const char kMovingRoute[] = "20 touch 1 began 185 690\n21 touch 1 ended 185 690\n64 touch 2 began 155 560\n65 touch 2 ended 155 560\n"
                            "70 touch 3 began 560 850\n71 touch 3 moved 560 850\n";
const char* const kRouteFrames[] = { "every0100.png", "scripted.png", "last.png" };

std::string MovingRouteArguments(const TemporaryFolder& bundle)
{
    const std::string script = bundle.WriteFile("route.txt", std::string(kMovingRoute) + "105 screenshot " + bundle.Child("scripted.png") + "\n");
    return "-frames 110 -script '" + script + "' -screenshot-every 100 '" + bundle.Child("every") + "' -screenshot '" + bundle.Child("last.png") + "'";
}

// Metal's default threading mode, the render thread, writes for each frame the picture the device
// called directly writes, bit for bit: the render thread's present of a frame is waited for before
// the frame is written, and the frames before it are presented unseen as in the direct run. The
// two runs play at once, each in a bundle of its own. The direct run gives its switch bare, before
// the run's other flags, and makes no client.
TEST(PlayerScreenshot, TheRenderThreadWritesEachFramesOwnPictureOnAMovingRoute)
{
    const struct
    {
        const char* arguments;
        bool client;  // the player makes the threaded device client
    } modes[] = { { "-metal -force-gfx-direct", false }, { "-metal", true } };
    struct Run
    {
        TemporaryFolder bundle;
        std::string output;
        int status = -1;
    } runs[std::size(modes)];
    for (Run& run : runs)
        ASSERT_TRUE(BuildSampleData(run.bundle));
    std::vector<std::thread> players;
    for (size_t mode = 0; mode < std::size(modes); ++mode)
        players.emplace_back([&run = runs[mode], &mode = modes[mode]] {
            run.status = PlayHeadless(run.bundle, std::string(mode.arguments) + " " + MovingRouteArguments(run.bundle), run.output);
        });
    for (std::thread& player : players)
        player.join();
    std::vector<std::vector<uint8_t>> direct;
    for (size_t mode = 0; mode < std::size(modes); ++mode)
    {
        const char* arguments = modes[mode].arguments;
        const Run& run = runs[mode];
        ASSERT_EQ(run.status, 0) << arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find("GfxDevice: creating device client; threaded=1\n") != std::string::npos, modes[mode].client) << run.output;
        EXPECT_NE(run.output.find("Initializing Metal device caps"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Invalid memory pointer"), std::string::npos) << run.output;
        for (size_t index = 0; index < std::size(kRouteFrames); ++index)
        {
            uint32_t width = 0;
            uint32_t height = 0;
            const std::vector<uint8_t> frame = DecodePlayerFramePng(run.bundle.Child(kRouteFrames[index]), width, height);
            ASSERT_FALSE(frame.empty()) << arguments << " " << kRouteFrames[index] << "\n" << run.output;
            EXPECT_EQ(width, 750u);
            EXPECT_EQ(height, 1334u);
            if (mode == 0)
            {
                EXPECT_EQ(CountClearedPixels(frame), 0u) << kRouteFrames[index];
                direct.push_back(frame);
            }
            else
                EXPECT_TRUE(frame == direct[index]) << arguments << " differs from the direct run at " << kRouteFrames[index];
        }
    }
}

// The threads that appear in the process from construction until Stop, by name, as a poll of the
// process's threads every millisecond sees them (one that lives shorter may pass unseen).
class AppearingThreads
{
public:
    AppearingThreads() : m_Before(ProcessThreadIds()), m_Poll([this] { Poll(); }) {}

    std::set<std::string> Stop()
    {
        m_Stop = true;
        m_Poll.join();
        return m_Names;
    }

private:
    void Poll()
    {
        const std::string self = std::to_string(gettid());
        while (!m_Stop)
        {
            for (const std::string& id : ProcessThreadIds())
            {
                std::string name;
                if (id != self && m_Before.count(id) == 0 && std::getline(std::ifstream("/proc/self/task/" + id + "/comm"), name))
                    m_Names.insert(name);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const std::set<std::string> m_Before;
    std::set<std::string> m_Names;
    std::atomic<bool> m_Stop = false;
    std::thread m_Poll;
};

// The player on the sample game's data, headless, from its launch through a few frames of the
// title to the host's termination, in the child of the test below. It says which threads it saw
// appear from the termination on, and its exit status is the number of those left at its end.
TEST(ProcessEntry, DISABLED_ChildPlaysTheTitleAndTerminates)
{
    if (!IsChildTestProcess())
        return;
    const char* argv[] = { "vorel-player", "-headless" };
    StartPlayerProcess(2, argv);
    SendLaunch(GetAppControllerDelegate());
    SendBecomeActive();
    RunMainRunLoopTurn();
    RunDisplayLinkFrames(3);
    AppearingThreads appearing;
    ExitWithTheThreadsStartedFromNowLeft(std::chrono::seconds(10));
    SendTerminate();
    for (const std::string& name : appearing.Stop())
        std::printf("thread '%s' started after the termination\n", name.c_str());
    std::exit(0);
}

// Nothing starts once the application is told it terminates: the player prints nothing after
// "-> applicationWillTerminate()", no thread is seen to start, and none is left at the end.
TEST(ProcessEntry, NothingStartsAfterTheApplicationWillTerminate)
{
    TemporaryFolder bundle;
    ASSERT_TRUE(BuildSampleData(bundle));
    setenv("VOREL_SANDBOX_ROOT", bundle.Path().c_str(), 1);
    const ChildProcessResult child = RunTestInChildProcess("ProcessEntry.DISABLED_ChildPlaysTheTitleAndTerminates", { "-runtime-only" });
    unsetenv("VOREL_SANDBOX_ROOT");
    EXPECT_EQ(child.exitCode, 0) << "threads left at the end\n" << child.output;
    const std::string terminate = "-> applicationWillTerminate()\n";
    const size_t at = child.output.find(terminate);
    ASSERT_NE(at, std::string::npos) << child.output;
    EXPECT_EQ(child.output.substr(at + terminate.size()), "") << child.output;
}
}
