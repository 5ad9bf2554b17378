// The player's frame on the sample data, headless at the phone's 750 x 1334, beside the raw
// OpenGL ES program that draws the title scene's meshes with the same passes and read-back
// (RawFrameBaseline). The player runs as its own process over a Data folder the data builder
// writes once; its frame is the difference between a long and a short run over the frames
// between, so start-up and loading fall out. Limit: within 1.10x of the raw two-pass frame. The
// repetitions of the three are interleaved at random and the raw frames measured over seconds, as
// the player is, so that a busy machine weighs on both alike. Beside them, the hub's frame as the
// lantern's tap reaches it, against the same hub without the horizon strips and the signs' wall
// that give its world no edge (limit: within 1.05x).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/Game/RawFrameBaseline.h"
#include "Runtime/Testing/TemporaryFolder.h"

extern char** environ;

namespace
{
const int32_t kWidth = 750;
const int32_t kHeight = 1334;
const int kShortRun = 60;
const int kLongRun = 460;
const double kLimit = 1.10;
// The hub: the lantern is tapped 1.5 s in (the display link runs at 30 frames a second) and the
// hub is in play from about frame 80; the short run ends after 70 frames of it.
const int kHubShortRun = 150;
const int kHubLongRun = 450;
const double kHubLimit = 1.05;
const char kLanternTap[] = "45 touch 1 began 184 690\n46 touch 1 ended 184 690\n";

// Runs program with arguments, its output dropped and extra added to the environment; the
// wall-clock seconds it took, or a negative figure when it did not exit with 0.
double RunProgram(const std::vector<std::string>& arguments, const std::string& extra = std::string())
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back(*variable);
    if (!extra.empty())
        environment.push_back(const_cast<char*>(extra.c_str()));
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
double RunPlayerIn(const std::string& root, int frames, const std::string& script = std::string())
{
    std::error_code ignored;
    std::filesystem::remove_all(root + "/Library", ignored);
    std::vector<std::string> arguments = { VOREL_PLAYER_PATH, "-headless", "-frames", std::to_string(frames) };
    if (!script.empty())
        arguments.insert(arguments.end(), { "-script", script });
    return RunProgram(arguments, "VOREL_SANDBOX_ROOT=" + root);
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

void RawFrame(benchmark::State& state)
{
    RawFrameBaseline raw;
    std::string error;
    if (!raw.Start(kWidth, kHeight, VOREL_CONTENT_FOLDER "/Shaders", error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool pointLightPass = state.range(0) == 2;
    raw.DrawFrame(pointLightPass);
    for (auto _ : state)
        raw.DrawFrame(pointLightPass);
    benchmark::DoNotOptimize(raw.Pixel(kWidth / 2, kHeight / 2));
}
BENCHMARK(RawFrame)->ArgName("passes")->Arg(1)->Arg(2)->MinTime(4.0)->Unit(benchmark::kMillisecond);

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("a frame of the title, player vs the raw two-pass frame", "RawFrame/passes:2/min_time:4.000", "PlayerFrame/iterations:1/manual_time", kLimit);
    const double onePass = times.Median("RawFrame/passes:1/min_time:4.000");
    if (onePass > 0.0)
        printf("a frame of the title, player vs the raw one-pass frame: %.2fx\n", times.Median("PlayerFrame/iterations:1/manual_time") / onePass);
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
