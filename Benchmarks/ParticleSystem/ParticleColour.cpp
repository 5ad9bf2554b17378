// The render-time appearance passes of particles: the colour module's pass over an 8-key blending
// gradient and over two gradients (mode 3), and the texture sheet's frame positions on a 4 x 4
// grid with a frame-over-time curve, each over 10,000 particles beside 100,000 (the larger run
// must stay within 11 times the smaller).
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Appearance/ColorModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"

namespace
{
// Eight colour keys from red through green to blue and back, alpha fading in two steps.
void SetEightKeys(Gradient& gradient, float phase)
{
    for (int key = 0; key < kGradientMaxKeyCount; ++key)
    {
        const float t = float(key) / float(kGradientMaxKeyCount - 1);
        gradient.m_Keys[key] = ColorRGBAf(1.0f - t, t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t, t * phase, key < 4 ? 1.0f : 0.5f);
        gradient.m_ColorTimes[key] = gradient.m_AlphaTimes[key] = uint16_t(t * kGradientKeyTimeEnd);
    }
    gradient.m_NumColorKeys = gradient.m_NumAlphaKeys = kGradientMaxKeyCount;
    gradient.m_Mode = kGradientModeBlend;
}

// `count` particles spread over their lives, each with its own seed and colour.
void MakeParticles(ParticleArrays& particles, size_t count)
{
    particles.Reserve((count + 31) / 32 * 32);
    particles.Resize(count);
    for (size_t index = 0; index < (count + 3) / 4 * 4; ++index)
    {
        particles.agePercent.data()[index] = float(index % 1000) * 0.1f;
        particles.seed.data()[index] = uint32_t(index * 2654435761u);
        particles.color.data()[index] = 0xFF8040C0u;
    }
}

void BM_ColorOverLifetime(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    const bool twoGradients = state.range(1) != 0;
    ColorModule module(kMemParticles);
    module.gradient.Reset(twoGradients ? kMinMaxGradientTwoGradients : kMinMaxGradientSingleGradient);
    SetEightKeys(module.gradient.GetMaxGradient(), 1.0f);
    if (twoGradients)
        SetEightKeys(module.gradient.GetMinGradient(), 0.25f);
    ParticleArrays particles(kMemParticles);
    MakeParticles(particles, count);
    std::vector<uint32_t> colors((count + 3) / 4 * 4);
    for (auto _ : state)
    {
        for (size_t index = 0; index < colors.size(); ++index)
            colors[index] = particles.color.data()[index];
        module.Update(particles, colors.data());
        benchmark::DoNotOptimize(colors.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

void BM_SheetFrames(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    UVModule module(kMemParticles);
    module.enabled = true;
    module.tilesX = module.tilesY = 4;  // frameOverTime: the default rising curve
    ParticleArrays particles(kMemParticles);
    MakeParticles(particles, count);
    std::vector<float> sheet((count + 3) / 4 * 4);
    for (auto _ : state)
    {
        module.Update(particles, sheet.data());
        benchmark::DoNotOptimize(sheet.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
}

BENCHMARK(BM_ColorOverLifetime)->Name("ColorOverLifetime/EightKeys")->Args({ 10000, 0 })->Args({ 100000, 0 })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorOverLifetime)->Name("ColorOverLifetime/TwoGradients")->Args({ 10000, 1 })->Args({ 100000, 1 })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetFrames)->Name("SheetFrames")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

namespace
{
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("eight-key colour, 100,000 against 10,000", "ColorOverLifetime/EightKeys/10000/0", "ColorOverLifetime/EightKeys/100000/0", 11.0);
    times.PrintRatioWithinLimit("two-gradient colour, 100,000 against 10,000", "ColorOverLifetime/TwoGradients/10000/1", "ColorOverLifetime/TwoGradients/100000/1", 11.0);
    times.PrintRatioWithinLimit("sheet frames, 100,000 against 10,000", "SheetFrames/10000", "SheetFrames/100000", 11.0);
}
}

// Five repetitions by default, interleaved across the sizes, so that the summary compares medians
// taken under the same load.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
