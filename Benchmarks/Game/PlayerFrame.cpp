// The player's frame on the sample data, headless at the phone's 750 x 1334, beside the raw
// OpenGL ES program that draws the same frame (RawFrameBaseline). The player runs as its own
// process over a Data folder the data builder writes once; its frame is the difference between a
// long and a short run over the frames between, so start-up and loading fall out. The raw program
// draws the title's frame as the player drew it at seven seconds: one run of the player with
// FrameCapture preloaded records that frame's GL calls and writes its screenshot, and the raw
// frame must agree with that picture within 3/255 on 99 % of its pixels. Limit: the player within
// 1.10x of the raw frame. The repetitions of both are interleaved at random and the raw frames
// measured over seconds, as the player is, so that a busy machine weighs on both alike. Beside
// them, the hub's frame as the lantern's tap reaches it, against the same hub without the horizon
// strips and the signs' wall that give its world no edge (limit: within 1.05x).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/Game/FrameRecord.h"
#include "Benchmarks/Game/RawFrameBaseline.h"
#include "Runtime/Testing/Player/PlayerFramePng.h"
#include "Runtime/Testing/TemporaryFolder.h"

extern char** environ;

namespace
{
const int kShortRun = 60;
const int kLongRun = 460;
const double kLimit = 1.10;
// The frame the raw program draws: seven seconds in, as the README's picture shows the title.
const int kCapturedFrames = 210;
const int kPictureTolerance = 3;
const double kPictureAgreement = 0.99;
// The hub: the lantern is tapped 1.5 s in (the display link runs at 30 frames a second) and the
// hub is in play from about frame 80; the short run ends after 70 frames of it.
const int kHubShortRun = 150;
const int kHubLongRun = 450;
const double kHubLimit = 1.05;
const char kLanternTap[] = "45 touch 1 began 184 690\n46 touch 1 ended 184 690\n";

// Runs program with arguments, its output dropped and the variables of extra ("NAME=value") set
// in its environment over the ones it would inherit; the wall-clock seconds it took, or a
// negative figure when it did not exit with 0.
double RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {})
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto setByExtra = [&extra](const char* inherited) {
        for (const std::string& setting : extra)
        {
            const size_t nameAndEquals = setting.find('=') + 1;
            if (std::strncmp(inherited, setting.c_str(), nameAndEquals) == 0)
                return true;
        }
        return false;
    };
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        if (!setByExtra(*variable))
            environment.push_back(*variable);
    }
    for (const std::string& setting : extra)
        environment.push_back(const_cast<char*>(setting.c_str()));
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1.0;
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

// The sample game's Data folder, written once for the whole run.
struct SampleBundle
{
    TemporaryFolder folder;
    bool written = false;

    SampleBundle()
    {
        written = RunProgram({ VOREL_DATABUILDER_PATH, VOREL_CONTENT_FOLDER, folder.Path() + "/Data" }) >= 0.0;
    }
};

SampleBundle& Bundle()
{
    static SampleBundle s_Bundle;
    return s_Bundle;
}

// The player over the sandbox at root for frames display-link frames, with the script file when
// one is named. A fresh install each time, so every run plays the same frames from the title.
double RunPlayerIn(const std::string& root, int frames, const std::string& script = std::string(),
    const std::vector<std::string>& extraArguments = {}, const std::vector<std::string>& extraEnvironment = {})
{
    std::error_code ignored;
    std::filesystem::remove_all(root + "/Library", ignored);
    std::vector<std::string> arguments = { VOREL_PLAYER_PATH, "-headless", "-frames", std::to_string(frames) };
    if (!script.empty())
        arguments.insert(arguments.end(), { "-script", script });
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<std::string> environment = { "VOREL_SANDBOX_ROOT=" + root };
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return RunProgram(arguments, environment);
}

double RunPlayer(int frames)
{
    return RunPlayerIn(Bundle().folder.Path(), frames);
}

// The game's content built into a Data folder with the script that taps the lantern; the bare
// hub leaves out the lines of the objects that fill its view to the far plane.
struct HubBundle
{
    TemporaryFolder folder;
    bool written = false;

    explicit HubBundle(bool bare)
    {
        std::error_code error;
        std::filesystem::copy(VOREL_CONTENT_FOLDER, folder.Child("Content"), std::filesystem::copy_options::recursive, error);
        if (error)
            return;
        if (bare)
            LeaveOutWorldEdgeObjects(folder.Child("Content/Scenes/Stage03.txt"));
        folder.WriteFile("tap.txt", kLanternTap);
        written = RunProgram({ VOREL_DATABUILDER_PATH, folder.Child("Content"), folder.Path() + "/Data" }) >= 0.0;
    }

    static void LeaveOutWorldEdgeObjects(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream kept;
        for (std::string line; std::getline(in, line);)
        {
            if (line.rfind("object Horizon", 0) != 0 && line.rfind("object SignWall ", 0) != 0)
                kept << line << "\n";
        }
        in.close();
        std::ofstream(path) << kept.str();
    }
};

HubBundle& Hub(bool bare)
{
    static HubBundle s_Bare(true);
    static HubBundle s_WithHorizon(false);
    return bare ? s_Bare : s_WithHorizon;
}

void HubFrame(benchmark::State& state)
{
    HubBundle& hub = Hub(state.range(0) == 0);
    if (!hub.written)
    {
        state.SkipWithError("the data builder could not write the hub's Data folder");
        return;
    }
    for (auto _ : state)
    {
        const double shortRun = RunPlayerIn(hub.folder.Path(), kHubShortRun, hub.folder.Child("tap.txt"));
        const double longRun = RunPlayerIn(hub.folder.Path(), kHubLongRun, hub.folder.Child("tap.txt"));
        if (shortRun < 0.0 || longRun < 0.0)
        {
            state.SkipWithError("the player did not run to its end");
            return;
        }
        state.SetIterationTime((longRun - shortRun) / double(kHubLongRun - kHubShortRun));
    }
}
BENCHMARK(HubFrame)->ArgName("horizon")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void PlayerFrame(benchmark::State& state)
{
    if (!Bundle().written)
    {
        state.SkipWithError("the data builder could not write the sample Data folder");
        return;
    }
    for (auto _ : state)
    {
        const double shortRun = RunPlayer(kShortRun);
        const double longRun = RunPlayer(kLongRun);
        if (shortRun < 0.0 || longRun < 0.0)
        {
            state.SkipWithError("the player did not run to its end");
            return;
        }
        state.SetIterationTime((longRun - shortRun) / double(kLongRun - kShortRun));
    }
}
BENCHMARK(PlayerFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The title's frame as the player drew and presented it, recorded once for the whole run: its
// GL calls by FrameCapture, its picture by the player's own screenshot of the same frame.
struct CapturedTitle
{
    FrameRecord record;
    std::vector<uint8_t> picture;
    std::string error;

    CapturedTitle()
    {
        if (!Bundle().written)
        {
            error = "the data builder could not write the sample Data folder";
            return;
        }
        const std::string recordPath = Bundle().folder.Child("title.frame");
        const std::string picturePath = Bundle().folder.Child("title.png");
        const double seconds = RunPlayerIn(Bundle().folder.Path(), kCapturedFrames, std::string(), { "-screenshot", picturePath },
            { std::string("LD_PRELOAD=") + VOREL_FRAME_CAPTURE_PATH, "VOREL_FRAME_CAPTURE=" + recordPath,
                "VOREL_FRAME_CAPTURE_FROM=" + std::to_string(kCapturedFrames - 1) });
        uint32_t width = 0;
        uint32_t height = 0;
        picture = DecodePlayerFramePng(picturePath, width, height);
        if (seconds < 0.0 || picture.empty())
            error = "the player did not draw the title's frame to capture";
        else if (ReadFrameRecord(recordPath, record, error) && (uint32_t(record.width) != width || uint32_t(record.height) != height))
            error = "the recorded frame is not the size of the player's picture";
    }
};

CapturedTitle& Title()
{
    static CapturedTitle s_Title;
    return s_Title;
}

// The raw frame's agreement with the player's picture, and its passes, for the summary.
double s_RawAgreement = -1.0;
std::string s_RawPasses;

void RawFrame(benchmark::State& state)
{
    const CapturedTitle& title = Title();
    RawFrameBaseline raw;
    std::string error = title.error;
    if (!error.empty() || !raw.Start(title.record, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    raw.DrawFrame();
    s_RawAgreement = FrameAgreement(raw.Frame(), title.picture, kPictureTolerance);
    s_RawPasses = raw.Describe();
    for (auto _ : state)
        raw.DrawFrame();
    benchmark::DoNotOptimize(raw.Frame().data());
}
// Real time decides the iterations: the frame's work is on llvmpipe's threads, not this one's.
BENCHMARK(RawFrame)->MinTime(4.0)->UseRealTime()->Unit(benchmark::kMillisecond);

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("a frame of the title, player vs raw", "RawFrame/min_time:4.000/real_time", "PlayerFrame/iterations:1/manual_time", kLimit);
    if (s_RawAgreement >= 0.0)
    {
        std::printf("  the raw frame's pixels within %d/255 of the player's: %.2f %%  limit %g %%: %s\n", kPictureTolerance, 100.0 * s_RawAgreement,
            100.0 * kPictureAgreement, s_RawAgreement >= kPictureAgreement ? "met" : "MISSED");
        std::printf("  the raw frame's passes:\n%s", s_RawPasses.c_str());
    }
    times.PrintRatioWithinLimit("a frame of the hub, with its horizon vs without", "HubFrame/horizon:0/iterations:1/manual_time",
        "HubFrame/horizon:1/iterations:1/manual_time", kHubLimit);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.limits = PrintLimits;
    // Flags given on the command line come later and win.
    std::vector<char*> arguments(argv, argv + argc);
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaving);
    return RunBenchmarks(int(arguments.size()), arguments.data(), program);
}
