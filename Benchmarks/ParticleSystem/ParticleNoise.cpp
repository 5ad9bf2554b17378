// The noise module's update at quality 2 with 3 octaves and separate axes, over 10,000 particles
// beside 100,000 (the larger run must stay within 11 times the smaller), and 10,000 particles with
// 2 job workers beside the calling thread alone (the results are the same bits either way).
#include <benchmark/benchmark.h>

#include <cmath>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Motion/NoiseModule.h"

namespace
{
// `count` particles spread through a box of 40 units, over their lives, with both noise sets.
void MakeParticles(ParticleArrays& particles, size_t count)
{
    particles.EnableAccumulatedNoise();
    particles.EnableCurrentNoise();
    particles.Reserve((count + 31) / 32 * 32);
    particles.Resize(count);
    for (size_t index = 0; index < (count + 3) / 4 * 4; ++index)
    {
        const float i = float(index);
        particles.position[0].data()[index] = std::fmod(i * 0.731f, 40.0f) - 20.0f;
        particles.position[1].data()[index] = std::fmod(i * 1.377f, 40.0f) - 20.0f;
        particles.position[2].data()[index] = std::fmod(i * 0.419f, 40.0f) - 20.0f;
        particles.agePercent.data()[index] = float(index % 1000) * 0.1f;
        particles.seed.data()[index] = uint32_t(index * 2654435761u);
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.animatedVelocity[axis].data()[index] = 0.0f;
            particles.accumulatedNoise[axis].data()[index] = 0.0f;
        }
        particles.rotation[2].data()[index] = 0.0f;
    }
}

void BM_NoiseUpdate(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    UseJobWorkers(int32_t(state.range(1)));
    ParticleSystemMainSettings settings(kMemParticles);
    NoiseModule module(kMemParticles);
    module.enabled = true;
    module.quality = 2;
    module.octaves = 3;
    module.separateAxes = true;
    module.strength.Reset(kMinMaxCurveSingleCurve, 1.5f);
    module.rotationAmount.Reset(kMinMaxCurveScalar, 30.0f);
    ParticleArrays particles(kMemParticles);
    MakeParticles(particles, count);
    for (auto _ : state)
    {
        module.Update(settings, particles, 0, count, SplatFloat4(0.016f), true, 0.5f);
        benchmark::DoNotOptimize(particles.currentNoise[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
}

BENCHMARK(BM_NoiseUpdate)->Name("NoiseUpdate")->Args({ 10000, 2 })->Args({ 100000, 2 })->Args({ 10000, 0 })->Unit(benchmark::kMicrosecond);

namespace
{
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("noise update, 100,000 against 10,000", "NoiseUpdate/10000/2", "NoiseUpdate/100000/2", 11.0);
}
void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("noise update of 10,000: 2 job workers against the calling thread alone", "NoiseUpdate/10000/0", "NoiseUpdate/10000/2");
}
}

// Five repetitions by default, interleaved across the runs, so that the summary compares medians
// taken under the same load.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
