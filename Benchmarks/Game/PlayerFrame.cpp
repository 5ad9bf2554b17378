// The player's frame on the sample data, headless at the phone's 750 x 1334, beside the raw
// OpenGL ES program that draws the title scene's meshes with the same passes and read-back
// (RawFrameBaseline). The player runs as its own process over a Data folder the data builder
// writes once; its frame is the difference between a long and a short run over the frames
// between, so start-up and loading fall out. Limit: within 1.10x of the raw two-pass frame. The
// repetitions of the three are interleaved at random and the raw frames measured over seconds, as
// the player is, so that a busy machine weighs on both alike.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

double RunPlayer(int frames)
{
    SampleBundle& bundle = Bundle();
    // A fresh install each time, so every run plays the same frames from the title.
    std::error_code ignored;
    std::filesystem::remove_all(bundle.folder.Path() + "/Library", ignored);
    return RunProgram({ VOREL_PLAYER_PATH, "-headless", "-frames", std::to_string(frames) }, "VOREL_SANDBOX_ROOT=" + bundle.folder.Path());
}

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
