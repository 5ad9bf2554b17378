// The Metal device's per-frame memory on the stand-in device, its GPU completing each command
// buffer at commit: 60 frames, each begun and presented, of N scratch allocations (16 to 256
// bytes, 16-byte aligned) and N writes into dynamic buffers (a pool of 256 buffers of 256 bytes,
// each write of 16 to 256 bytes). The figure: 100,000 a frame within 11 times 10,000 a frame,
// that is, the cost of an allocation and of a write does not grow with their number.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/GfxDevice/MetalBenchmarkWorld.h"
#include "Runtime/GfxDevice/metal/Resources/MetalScratchBuffer.h"

namespace
{
constexpr int kFrames = 60;
constexpr int kDynamicBuffers = 256;
constexpr uint32_t kDynamicBufferSize = 256;

// The device with a pool of dynamic buffers.
struct MetalWorld : MetalBenchmarkWorld
{
    std::vector<GfxBuffer*> dynamicBuffers;

    MetalWorld()
    {
        GfxBufferDesc desc;
        desc.size = kDynamicBufferSize;
        desc.mode = 1;
        for (int index = 0; index < kDynamicBuffers; ++index)
        {
            GfxBuffer* buffer = gfx->CreateBuffer(desc);
            gfx->InitializeBuffer(buffer, nullptr, 0);
            dynamicBuffers.push_back(buffer);
        }
    }

    ~MetalWorld()
    {
        for (GfxBuffer* buffer : dynamicBuffers)
            gfx->DeleteBuffer(buffer);
    }
};

// 16 to 256 bytes, in steps of 16, cycling.
uint32_t SizeOf(int64_t index)
{
    return uint32_t(16 + (index * 16) % 256);
}

void MetalFrames(benchmark::State& state)
{
    const int64_t perFrame = state.range(0);
    MetalWorld world;
    MetalScratchBuffer& scratch = world.gfx->GetFrameScratchBuffer();
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (int64_t index = 0; index < perFrame; ++index)
            {
                const uint32_t size = SizeOf(index);
                uint8_t* allocated = scratch.Allocate(size, 16, nullptr);
                std::memset(allocated, int(index), size);
                GfxBuffer* buffer = world.dynamicBuffers[size_t(index % kDynamicBuffers)];
                void* written = world.gfx->BeginBufferWrite(buffer, 0, size);
                std::memset(written, int(index), size);
                world.gfx->EndBufferWrite(buffer, size);
            }
            world.gfx->PresentFrame();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames * perFrame);
}
BENCHMARK(MetalFrames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("60 frames, 10,000 vs 100,000 allocations and writes a frame", "MetalFrames/100000", "MetalFrames/10000");
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("100,000 a frame, 10,000 a frame", "MetalFrames/10000", "MetalFrames/100000", 11.0);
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
