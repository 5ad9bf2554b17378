// Start values and gravity of newly emitted particles: the initial module's start-value kernel
// and its gravity step with start curves and gravityModifier in two-constants mode, over 10,000
// new particles beside 100,000 (the larger run must stay within 11 times the smaller). Also the
// emission counting of 1,000 systems' steps (rate, a repeating burst with a two-constants count,
// rate over distance), which must not allocate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/EmissionModule.h"
#include "Runtime/ParticleSystem/modules/Emission/InitialModule.h"

namespace
{
// Times two parts of emission on their own, without a running particle system.
// BM_StartValuesAndGravity draws start values and applies gravity over one fixed range of
// particles, while BM_EmissionCounting only counts what 1,000 emission modules would emit, each
// with an accumulator that carries its progress from step to step. Both set their curves through
// this helper, which resets the curve with the upper constant and then writes the lower one. The
// summary reads the allocator watch by its label, so the two strings must match.
void MakeTwoConstants(MinMaxCurve& curve, float low, float high)
{
    curve.Reset(kMinMaxCurveTwoScalars, high);
    curve.minScalar = low;
}

void SetUpStartValues(InitialModule& module)
{
    module.random.SetSeed(1234);
    MakeTwoConstants(module.startLifetime, 1.0f, 3.0f);
    MakeTwoConstants(module.startSize, 0.5f, 2.0f);
    MakeTwoConstants(module.startRotation, -1.0f, 1.0f);
    MakeTwoConstants(module.gravityModifier, 0.5f, 1.5f);
    module.startColor.Reset(kMinMaxGradientTwoColors);
    module.randomizeRotationDirection = 0.5f;
}

void BM_StartValuesAndGravity(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    InitialModule module(kMemParticles);
    SetUpStartValues(module);
    ParticleArrays particles(kMemParticles);
    // Rounds the capacity up to a multiple of 32: 10,000 becomes 10,016, while 100,000 is one
    // already.
    particles.Reserve((count + 31) / 32 * 32);
    particles.Resize(count);
    const Vector3f gravity(0.0f, -9.81f, 0.0f);
    for (auto _ : state)
    {
        // Both calls cover elements 0 to count, so an iteration initialises the same particles
        // again instead of adding more, and its cost stays tied to count.
        module.InitializeParticles(particles, Matrix4x4f::identity, 0, count, 0.25f);
        module.UpdateGravity(particles, 0, count, SplatFloat4(1.0f / 60.0f), gravity, 0.25f, false);
        benchmark::DoNotOptimize(particles.velocity[1].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

// One 60 Hz step of each of 1,000 emitting systems.
void BM_EmissionCounting(benchmark::State& state)
{
    constexpr int kSystems = 1000;
    std::vector<std::unique_ptr<EmissionModule>> modules;
    std::vector<EmissionAccumulator> accumulators(kSystems);
    for (int index = 0; index < kSystems; ++index)
    {
        modules.push_back(std::make_unique<EmissionModule>(kMemParticles));
        EmissionModule& emission = *modules.back();
        // Rates run from 50 to 56 per second, so at 60 steps per second a system gains less than
        // one particle per step from its rate (50 / 60 = 0.83) and the fraction has to carry over
        // in its accumulator.
        emission.rateOverTime.Reset(kMinMaxCurveScalar, 50.0f + float(index % 7));
        emission.rateOverDistance.Reset(kMinMaxCurveScalar, 2.0f);
        emission.m_BurstCount = 1;
        MakeTwoConstants(emission.bursts[0].countCurve, 5.0f, 15.0f);
        // The burst repeats without a set number of cycles; 0.25 s apart is one burst every 15
        // steps.
        emission.bursts[0].cycleCount = 0;
        emission.bursts[0].repeatInterval = 0.25f;
        accumulators[size_t(index)].Reset(uint32_t(index));
    }
    const float step = 1.0f / 60.0f;
    float time = 0.0f;
    int64_t particles = 0;
    // Starts after the modules and accumulators are built, so that their allocations stay out of
    // the watched span.
    AllocatorCounterWatch watch("EmissionCounting");
    for (auto _ : state)
    {
        // Wraps at the 5 s loop length and keeps the overshoot: 4.99 s moves on to about 0.007 s.
        // On that step next is smaller than time.
        const float next = time + step >= 5.0f ? time + step - 5.0f : time + step;
        for (int index = 0; index < kSystems; ++index)
        {
            uint64_t rate = 0;
            particles += modules[size_t(index)]->AccumulateOverTime(accumulators[size_t(index)], rate, time, next, 5.0f);
            particles += int64_t(modules[size_t(index)]->AccumulateOverDistance(accumulators[size_t(index)], Vector3f(1.0f, 0.0f, 0.0f), next, step, 5.0f));
        }
        // All systems share one clock, so it may advance only after the last of them has counted
        // this step.
        time = next;
    }
    benchmark::DoNotOptimize(particles);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSystems);
}
}

BENCHMARK(BM_StartValuesAndGravity)->Name("StartValuesAndGravity")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmissionCounting)->Name("EmissionCounting")->Unit(benchmark::kMicrosecond);

namespace
{
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("100,000 new particles against 10,000", "StartValuesAndGravity/10000", "StartValuesAndGravity/100000", 11.0);
}

void PrintSummary(const MedianCollector&)
{
    std::printf("      allocator counters during emission counting: %s\n", AllocatorCountersMoved("EmissionCounting") ? "MOVED" : "unchanged");
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
