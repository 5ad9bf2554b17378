// Metal texture bindings and look-ups on the stand-in device. Frames of N draws, each binding 8
// textures with their samplers into the fragment stage (4 of them changed a draw, from 2,000
// registered ids) and sending the changes to the frame's render encoder; the figure: 10,000 draws
// a frame within 11 times 1,000, that is, a binding costs the same however many a frame has.
// Texture look-up by id among 100,000 registered ids within 1.5 times one among 100.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalTextureBindings.h"

namespace
{
constexpr uint32_t kFirstId = 1;
constexpr int kBindingsPerDraw = 8;
constexpr int kChangedPerDraw = 4;

// Ids kFirstId.. with a 1 x 1 texture each and sampling settings of a few kinds; all forgotten
// at the end.
struct RegisteredTextures
{
    explicit RegisteredTextures(MTLDevice& device, uint32_t count)
        : count(count)
    {
        std::shared_ptr<MTLTexture> texture = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 1, 1));
        for (uint32_t index = 0; index < count; ++index)
        {
            const TextureID id{kFirstId + index};
            TexturesMetal::RegisterTexture(id, index % 2 == 0 ? texture : device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 1, 1)));
            MetalTextureEntry* entry = TexturesMetal::GetEntry(id);
            entry->filterMode = uint8_t(index % 3);
            entry->wrapU = entry->wrapV = uint8_t(index % 2);
        }
    }
    ~RegisteredTextures()
    {
        for (uint32_t index = 0; index < count; ++index)
            TexturesMetal::DeleteTexture(TextureID{kFirstId + index});
    }
    uint32_t count;
};

// A device whose encoders count their calls rather than record them.
MTLDeviceConfiguration CountingDevice()
{
    MTLDeviceConfiguration configuration;
    configuration.countEncodedCallsOnly = true;
    return configuration;
}

void MetalTextureBindingFrames(benchmark::State& state)
{
    const int64_t draws = state.range(0);
    MTLDevice device(CountingDevice());
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    RegisteredTextures textures(device, 2000);
    MetalTextureBindings bindings(&device);
    std::mt19937 random(7);
    std::vector<uint32_t> ids(size_t(draws) * kChangedPerDraw);
    for (uint32_t& id : ids)
        id = kFirstId + random() % textures.count;
    for (auto _ : state)
    {
        std::shared_ptr<MTLCommandBuffer> commandBuffer = queue->CommandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->RenderCommandEncoder();
        bindings.ApplyAllToRenderEncoder(encoder.get());
        for (int64_t draw = 0; draw < draws; ++draw)
        {
            // Units 0 to 3 change each draw; 4 to 7 keep the material's textures.
            for (int unit = 0; unit < kBindingsPerDraw; ++unit)
            {
                const uint32_t id = unit < kChangedPerDraw ? ids[size_t(draw * kChangedPerDraw + unit)] : kFirstId + uint32_t(unit);
                bindings.SetTexture(2, unit, unit, TextureID{id});
            }
            bindings.FlushStage(2, 2, encoder.get(), false);
        }
        benchmark::DoNotOptimize(encoder->CallCount());
        encoder->EndEncoding();
        commandBuffer->Commit();
        commandBuffer->WaitUntilCompleted();
    }
    state.SetItemsProcessed(state.iterations() * draws * kBindingsPerDraw);
}
BENCHMARK(MetalTextureBindingFrames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void MetalTextureLookup(benchmark::State& state)
{
    const uint32_t registered = uint32_t(state.range(0));
    MTLDevice device;
    RegisteredTextures textures(device, registered);
    std::mt19937 random(11);
    std::vector<TextureID> lookups(1 << 16);
    for (TextureID& id : lookups)
        id.m_ID = kFirstId + random() % registered;
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TexturesMetal::GetEntry(lookups[next]));
        next = (next + 1) & (lookups.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MetalTextureLookup)->Arg(100)->Arg(100000);

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("frames of 1,000 vs 10,000 draws of 8 bindings", "MetalTextureBindingFrames/10000", "MetalTextureBindingFrames/1000");
    times.PrintSpeedUp("texture look-up among 100 vs 100,000 ids", "MetalTextureLookup/100000", "MetalTextureLookup/100");
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("10,000 draws a frame, 1,000 draws a frame", "MetalTextureBindingFrames/1000", "MetalTextureBindingFrames/10000", 11.0);
    times.PrintRatioWithinLimit("look-up among 100,000 ids, among 100", "MetalTextureLookup/100", "MetalTextureLookup/100000", 1.5);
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
