/*
 * Measures the main thread's CPU cost of one frame in the game's hub scene. MeasureGameHubFrame
 * runs the current executable again as a child and picks the result out of its standard output by
 * a prefix; RunGameHubFrameChild is the other end, which starts the player, plays into the hub and
 * prints the median. The program's main therefore has to offer its arguments to
 * RunGameHubFrameChild before doing anything else. In the child, time is held and moves only as
 * frames are driven, so the sandbox, the clock and the Metal device are set up before the player
 * starts.
 */
#include "Benchmarks/GfxDevice/GameHubFrame.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Classes/AppController.h"
#include "Classes/ProcessEntry.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/System/Uptime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Tools/Playthrough/PlaythroughTarget.h"

namespace
{
const char kChildFlag[] = "--game-hub-frame";
const char kResultPrefix[] = "game-hub-frame-us ";
const double kFrameSeconds = 1.0 / 60.0;
const int kMeasuredFrames = 60;

void Frame()
{
    // The clock moves before the refresh, so each frame sees a time 1/60 s later than the one
    // before, however long it really took.
    AdvanceHeldUptime(kFrameSeconds);
    RefreshMainScreen();
}

void Frames(int count)
{
    for (int frame = 0; frame < count && !HasApplicationEnded(); ++frame)
        Frame();
}

bool InHub()
{
    VorelScene* scene = GetSceneManager().GetActiveScene();
    return scene != nullptr && std::strcmp(scene->name.c_str(), "Stage03") == 0;
}

// From the title into the hub by the lantern, as a player does.
bool PlayIntoTheHub()
{
    // 390 frames at 60 a second are the title's 6.5 s.
    Frames(390);
    PlaythroughTapPoint point;
    std::string error;
    if (!FindPlaythroughTapPoint("Lantern", 0.5f, 0.5f, point, error))
    {
        std::fprintf(stderr, "cannot tap the lantern: %s\n", error.c_str());
        return false;
    }
    RaisePlaythroughTouch(UITouchPhaseBegan, point);
    // A frame runs between the two touch phases, so the game sees the finger down before it sees
    // it lifted.
    Frame();
    RaisePlaythroughTouch(UITouchPhaseEnded, point);
    // Waits at most 600 frames, 10 s of held time, and stops at the first frame with the hub
    // active.
    for (int frame = 0; frame < 600 && !InHub(); ++frame)
        Frame();
    Frames(30);
    return InHub();
}

double MedianFrameSeconds(bool gpuDraws)
{
    SetHostShowsPresentedFrames(gpuDraws);
    // Work left from earlier frames is finished first, so that it does not weigh on the first
    // samples.
    GetGfxDevice().FinishRendering();
    std::vector<double> seconds;
    for (int frame = 0; frame < kMeasuredFrames; ++frame)
    {
        const double start = CallingThreadCPUSeconds();
        Frame();
        seconds.push_back(CallingThreadCPUSeconds() - start);
    }
    GetGfxDevice().FinishRendering();
    std::sort(seconds.begin(), seconds.end());
    // With 60 samples this is index 30, the upper of the two middle values. A median keeps a few
    // slow frames from shifting the result.
    return seconds[seconds.size() / 2];
}
}

int RunGameHubFrameChild(int argc, char** argv)
{
    // The five arguments are the program, the flag, the sandbox, the mode and the draws switch.
    // Anything else answers -1, which tells the caller to carry on as the ordinary program.
    if (argc != 5 || std::strcmp(argv[1], kChildFlag) != 0)
        return -1;
    const int mode = std::atoi(argv[3]);
    SetSandboxRoot(argv[2]);
    HoldUptime();
    const bool gpuDraws = std::atoi(argv[4]) != 0;
    EnableHostMetalDevice();
    if (!gpuDraws)
    {
        // Encoders that only count their calls: the engine's side of the frame alone, no GPU work.
        MTLDeviceConfiguration counting;
        counting.countEncodedCallsOnly = true;
        MTLCreateSystemDefaultDevice()->Configure(counting);
    }
    const char* threading = mode == 0 ? "-force-gfx-direct" : mode == 1 ? "-force-gfx-st" : "-force-gfx-mt";
    const char* arguments[] = { "vorel-player", "-headless", threading, "1" };
    // Only the measured frames are seen, so the stand-in GPU draws those alone; without its draws
    // nothing is seen, so the host shows nothing either.
    SetHostShowsPresentedFrames(false);
    StartPlayerProcess(4, arguments);
    SendLaunch(GetAppControllerDelegate());
    SendBecomeActive();
    RunMainRunLoopTurn();
    if (!PlayIntoTheHub())
        return 1;
    std::printf("%s%.3f\n", kResultPrefix, MedianFrameSeconds(gpuDraws) * 1e6);
    // Standard output is a pipe here and so is buffered; the flush sends the result before the
    // shutdown begins.
    std::fflush(stdout);
    SendTerminate();
    return 0;
}

double MeasureGameHubFrame(const std::string& sandbox, int mode, bool gpuDraws)
{
    // The parent's process id is written into the path because /proc/self would name whichever
    // process opens it, here the shell. For process 1234, mode 2 and draws the command is
    // '/proc/1234/exe' --game-hub-frame 'SANDBOX' 2 1.
    const std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' " + kChildFlag + " '" + sandbox + "' " + std::to_string(mode) + " " +
        (gpuDraws ? "1" : "0") + " 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return -1.0;
    double microseconds = -1.0;
    char line[512];
    // Reads until the child closes its output, so the child cannot stall on a full pipe. Lines
    // without the prefix are the player's own output and are passed over.
    while (std::fgets(line, sizeof(line), child) != nullptr)
    {
        if (std::strncmp(line, kResultPrefix, sizeof(kResultPrefix) - 1) == 0)
            microseconds = std::atof(line + sizeof(kResultPrefix) - 1);
    }
    const int status = pclose(child);
    // A figure counts only if the child also exited normally with 0, so a crash during shutdown
    // discards it. A printed 2500.000 becomes 0.0025 s.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && microseconds >= 0.0 ? microseconds * 1e-6 : -1.0;
}
