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
#include "Platform/Metal/MTLBundle.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

namespace
{
constexpr int kFrames = 60;
constexpr int kDynamicBuffers = 256;
constexpr uint32_t kDynamicBufferSize = 256;

MTLDevice* s_Device = nullptr;
RenderSurfaceMetal s_Color;
RenderSurfaceMetal s_Depth;

// The device as the shell makes it, with the main surface's queue and two 4 by 4 surfaces.
struct MetalWorld
{
    MTLDevice device;
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    GfxDeviceMetal* gfx = nullptr;
    std::vector<GfxBuffer*> dynamicBuffers;

    MetalWorld()
    {
        s_Device = &device;
        s_Color.colorSurface = true;
        s_Color.width = s_Color.height = s_Depth.width = s_Depth.height = 4;
        MetalShellCalls calls;
        calls.getMetalBundle = [] { return &MTLBundle::MetalFramework(); };
        calls.getMetalDevice = [] { return s_Device; };
        calls.getMainSurfaceColorBuffer = []() -> RenderSurfaceBase* { return &s_Color; };
        calls.getMainSurfaceDepthBuffer = []() -> RenderSurfaceBase* { return &s_Depth; };
        SetMetalShellCalls(calls);
        SetMetalFrameQueue(queue);
        gfx = CreateGfxDeviceMetal();
        InitializeGfxDevice(gfx);
        BeginMetalFrame(&s_Color, &s_Depth);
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
        DestroyGfxDevice();
        SetMetalFrameQueue(nullptr);
        SetMetalShellCalls(MetalShellCalls());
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
