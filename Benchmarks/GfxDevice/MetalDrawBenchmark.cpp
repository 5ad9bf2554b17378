// Metal draws on the stand-in device, its encoders counting their calls. A frame of N draws into a
// colour and depth target: each draw picks one of 64 blend states (so its pipeline comes from 64
// cached keys), keeps one depth state, writes 128 bytes of constants and draws a triangle; the
// frame is presented. The figure: 10,000 draws a frame within 11 times 1,000, that is, a draw costs
// the same however many a frame has. And a pipeline-cache hit among 1,000 cached states within 1.5
// times one among 10.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/GfxDevice/MetalBenchmarkWorld.h"

namespace
{
constexpr int kBlendStates = 64;
constexpr int kConstantBytes = MetalBenchmarkDrawSet::kConstantBytes;

// Programs, targets, a vertex buffer and the states the draws choose from.
struct DrawWorld : MetalBenchmarkWorld
{
    MetalBenchmarkDrawSet set;

    DrawWorld() : MetalBenchmarkWorld(MetalCountingDevice()) { set.Create(*gfx, kBlendStates); }

    ~DrawWorld()
    {
        set.ReleasePrograms(*gfx);
        set.DestroyResources(*gfx);
    }

    void Frame(int64_t draws, const std::vector<float>& constants)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = set.color;
        setup.colorCount = 1;
        setup.depth = set.depth;
        gfx->SetRenderTargetsImpl(setup);
        gfx->SetShadersThreadable(set.vertex.get(), &set.vertexParameters, nullptr);
        gfx->SetShadersThreadable(set.fragment.get(), &set.fragmentParameters, nullptr);
        gfx->SetDepthState(gfx->CreateDepthState(DepthStateDesc()));
        const VertexStreamSource stream = {set.vertices, 12, 0};
        DrawBuffersRange range;
        range.vertexCount = 3;
        for (int64_t draw = 0; draw < draws; ++draw)
        {
            gfx->SetBlendState(set.blends[size_t(draw % kBlendStates)]);
            gfx->SetConstantBufferData(set.constantsKey, &constants[size_t(draw % 16) * (kConstantBytes / 4)], kConstantBytes);
            gfx->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, set.declaration);
        }
        gfx->PresentFrame();
    }
};

void MetalDrawFrames(benchmark::State& state)
{
    const int64_t draws = state.range(0);
    DrawWorld world;
    const std::vector<float> constants = MetalBenchmarkDrawSet::Constants();
    world.Frame(draws, constants);  // every pipeline compiled before timing
    for (auto _ : state)
        world.Frame(draws, constants);
    if (world.gfx->GetFrameStats().drawCalls == 0 || world.set.vertex->GetPipelineStateCount() != kBlendStates)
        state.SkipWithError("the draws did not reach the encoder");
    state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(MetalDrawFrames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void MetalPipelineCacheHit(benchmark::State& state)
{
    const int64_t cached = state.range(0);
    DrawWorld world;
    MetalAttachmentFormatSet formats;
    formats.colorFormats[0] = MTLPixelFormatRGBA8Unorm;
    formats.colorCount = 1;
    // The device fills its key on the stack before each draw; so does the look-up here.
    metal::PipeKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.vertexProgram = world.set.vertex.get();
    key.fragmentProgram = world.set.fragment.get();
    key.remapKey = kMetalIdentityRemapKey;
    for (uint8_t& stride : key.streamStrides)
        stride = 255;
    for (int64_t index = 0; index < cached; ++index)
    {
        key.formatSetId = uint16_t(index);  // distinct keys; each compiles against the same formats
        world.set.vertex->GetPipelineState(key, formats);
    }
    std::mt19937 random(5);
    std::vector<uint16_t> order(1 << 16);
    for (uint16_t& index : order)
        index = uint16_t(random() % uint32_t(cached));
    size_t next = 0;
    for (auto _ : state)
    {
        key.formatSetId = order[next];
        benchmark::DoNotOptimize(world.set.vertex->GetPipelineState(key, formats).get());
        next = (next + 1) & (order.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MetalPipelineCacheHit)->Arg(10)->Arg(1000);

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("frames of 1,000 vs 10,000 draws", "MetalDrawFrames/10000", "MetalDrawFrames/1000");
    times.PrintSpeedUp("pipeline-cache hit among 10 vs 1,000 states", "MetalPipelineCacheHit/1000", "MetalPipelineCacheHit/10");
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("10,000 draws a frame, 1,000 draws a frame", "MetalDrawFrames/1000", "MetalDrawFrames/10000", 11.0);
    times.PrintRatioWithinLimit("hit among 1,000 states, among 10", "MetalPipelineCacheHit/10", "MetalPipelineCacheHit/1000", 1.5);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 3;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
