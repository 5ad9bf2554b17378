// The main thread's CPU time a frame of N draws costs on the Metal device over the stand-in (its
// encoders counting their calls), called directly (mode 0) or through the threaded client whose
// render thread replays the frame (mode 2). A draw: two state sets, 256 bytes of shader values
// for two stages, a 128-byte constant-buffer write and the draw; the frame is presented. The
// figures: 5,000 draws in mode 2 take at most half the main-thread time of mode 0, and in mode 2
// 5,000 draws stay within 11 times 500. The manual time is the main thread's CPU time; the
// counters give the whole frame's wall time and the main-thread cost of one command.
// Beside them the game's own hub frame (GameHubFrame.h): its main-thread CPU time with the render
// thread (mode 2) is at most 0.6 times that of the device called directly (mode 0), on encoders
// that only count their calls, so that the engine's work alone is timed; with the stand-in GPU
// drawing, what the direct frame takes more is the stand-in GPU's time for the frame at 750 x 1334,
// reported.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/GfxDevice/GameHubFrame.h"
#include "Benchmarks/GfxDevice/MetalBenchmarkWorld.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
constexpr int kBlendStates = 16;
constexpr int kConstantBytes = MetalBenchmarkDrawSet::kConstantBytes;
constexpr int kStageValueBytes = 128;
constexpr int kCommandsPerDraw = 5;

double WallSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The Metal device with programs, targets and a vertex buffer; draws go to `target`, the real
// device or a client in front of it.
struct FrameWorld : MetalBenchmarkWorld
{
    MetalBenchmarkDrawSet set;
    std::unique_ptr<GfxDeviceClient> client;
    GfxDevice* target = nullptr;
    const DeviceDepthState* depthState = nullptr;
    dynamic_array<uint8_t> values = dynamic_array<uint8_t>(kMemTempAlloc);
    size_t offsets[kShaderStageCount] = {};

    explicit FrameWorld(bool threaded) : MetalBenchmarkWorld(MetalCountingDevice())
    {
        target = gfx;
        if (threaded)
        {
            client = std::make_unique<GfxDeviceClient>(true);
            client->SetRealDevice(gfx);
            client->GetWorker()->StartThread();
            target = client.get();
        }
        set.Create(*target, kBlendStates);
        depthState = target->CreateDepthState(DepthStateDesc());
        // Each stage's values: what its parameters read of an empty sheet, padded to 128 bytes.
        ShaderPropertySheet sheet(kMemTempAlloc);
        offsets[1] = 0;
        set.vertexParameters.PrepareValues(sheet, values);
        values.resize_initialized(kStageValueBytes, 0);
        offsets[2] = values.size();
        set.fragmentParameters.PrepareValues(sheet, values);
        values.resize_initialized(2 * kStageValueBytes, 0);
    }

    ~FrameWorld()
    {
        set.DestroyResources(*target);
        target->FinishRendering();
        client.reset();
        set.ReleasePrograms(*gfx);
    }

    void SetShaders()
    {
        GpuProgram* programs[kShaderStageCount] = { nullptr, set.vertex.get(), set.fragment.get() };
        GpuProgramParameters* parameters[kShaderStageCount] = { nullptr, &set.vertexParameters, &set.fragmentParameters };
        if (client != nullptr)
            return client->SetShadersPrepared(programs, parameters, values.data(), offsets, values.size());
        for (int32_t stage = 1; stage <= 2; ++stage)
            gfx->SetShadersThreadable(programs[stage], parameters[stage], values.data() + offsets[stage]);
    }

    void Frame(int64_t draws, const std::vector<float>& constants)
    {
        target->BeginFrame();
        GfxRenderTargetSetup setup;
        setup.color[0] = set.color;
        setup.colorCount = 1;
        setup.depth = set.depth;
        target->SetRenderTargets(setup);
        const VertexStreamSource stream = {set.vertices, 12, 0};
        DrawBuffersRange range;
        range.vertexCount = 3;
        for (int64_t draw = 0; draw < draws; ++draw)
        {
            target->SetBlendState(set.blends[size_t(draw % kBlendStates)]);
            target->SetDepthState(depthState);
            SetShaders();
            target->SetConstantBufferData(set.constantsKey, &constants[size_t(draw % 16) * (kConstantBytes / 4)], kConstantBytes);
            target->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, set.declaration);
        }
        target->EndFrame();
        target->PresentFrame();
    }
};

void ThreadedDeviceFrames(benchmark::State& state)
{
    const int64_t mode = state.range(0);
    const int64_t draws = state.range(1);
    FrameWorld world(mode == 2);
    const std::vector<float> constants = MetalBenchmarkDrawSet::Constants();
    world.Frame(draws, constants);   // every pipeline compiled before timing
    world.target->FinishRendering();
    double wall = 0.0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = CallingThreadCPUSeconds();
        const double wallStart = WallSeconds();
        world.Frame(draws, constants);
        const double frameCpu = CallingThreadCPUSeconds() - cpuStart;
        state.SetIterationTime(frameCpu);
        cpu += frameCpu;
        wall += WallSeconds() - wallStart;
    }
    world.target->FinishRendering();
    if (world.gfx->GetFrameStats().drawCalls == 0)
        state.SkipWithError("the draws did not reach the encoder");
    state.counters["frame_wall_us"] = benchmark::Counter(wall * 1e6 / double(state.iterations()));
    state.counters["command_cpu_ns"] = benchmark::Counter(cpu * 1e9 / (double(draws * kCommandsPerDraw) * double(state.iterations())));
    state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(ThreadedDeviceFrames)->ArgNames({"mode", "draws"})->Args({0, 500})->Args({0, 5000})->Args({2, 500})->Args({2, 5000})
    ->UseManualTime()->Unit(benchmark::kMicrosecond);

// The game's Data folder in a sandbox of its own, written once for the whole run.
struct GameSandbox
{
    TemporaryFolder folder;
    bool written = false;

    GameSandbox()
    {
        const std::string build = std::string("'") + VOREL_DATABUILDER_PATH + "' '" + VOREL_CONTENT_FOLDER + "' '" + folder.Path() + "/Data' > /dev/null 2>&1";
        written = std::system(build.c_str()) == 0;
    }
};

void GameHubFrame(benchmark::State& state)
{
    static GameSandbox s_Sandbox;
    if (!s_Sandbox.written)
        return state.SkipWithError("the data builder could not write the game's Data folder");
    for (auto _ : state)
    {
        // A new install each time, so every run plays the same frames.
        std::error_code ignored;
        std::filesystem::remove_all(s_Sandbox.folder.Path() + "/Library", ignored);
        std::filesystem::remove_all(s_Sandbox.folder.Path() + "/Documents", ignored);
        const double seconds = MeasureGameHubFrame(s_Sandbox.folder.Path(), int(state.range(0)), state.range(1) != 0);
        if (seconds < 0.0)
            return state.SkipWithError("the game did not reach the hub");
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(GameHubFrame)->ArgNames({"mode", "gpu"})->Args({0, 0})->Args({2, 0})->Args({0, 1})->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

const char kHubDirect[] = "GameHubFrame/mode:0/gpu:0/iterations:1/manual_time";
const char kHubThreaded[] = "GameHubFrame/mode:2/gpu:0/iterations:1/manual_time";
const char kHubDrawn[] = "GameHubFrame/mode:0/gpu:1/iterations:1/manual_time";

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("the game's hub frame, mode 2 vs mode 0 (main thread)", kHubDirect, kHubThreaded);
    const double drawn = times.Median(kHubDrawn), direct = times.Median(kHubDirect);
    if (drawn > 0.0 && direct > 0.0)
        std::printf("the stand-in GPU's time for the game's hub frame at 750 x 1334: %.1f ms\n", (drawn - direct) * 1e-6);
    times.PrintSpeedUp("5,000 draws, mode 2 vs mode 0 (main thread)", "ThreadedDeviceFrames/mode:0/draws:5000/manual_time",
        "ThreadedDeviceFrames/mode:2/draws:5000/manual_time");
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("5,000 draws: mode 2, mode 0", "ThreadedDeviceFrames/mode:0/draws:5000/manual_time",
        "ThreadedDeviceFrames/mode:2/draws:5000/manual_time", 0.5);
    times.PrintRatioWithinLimit("mode 2: 5,000 draws, 500 draws", "ThreadedDeviceFrames/mode:2/draws:500/manual_time",
        "ThreadedDeviceFrames/mode:2/draws:5000/manual_time", 11.0);
    times.PrintRatioWithinLimit("the game's hub frame: mode 2, mode 0", kHubDirect, kHubThreaded, 0.6);
}
}

int main(int argc, char** argv)
{
    const int childStatus = RunGameHubFrameChild(argc, argv);
    if (childStatus >= 0)
        return childStatus;
    BenchmarkProgram program;
    program.defaultRepetitions = 3;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
