// Simulate from a restart of a looping system (lifetime 5 s, duration 2 s, rate 200, fixed step
// 0.02 s) over 10 s beside over 1,000 s: both jump to the last lifetime and simulate at most a
// lifetime and a fixed step, so the longer request must cost about the same.
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
GameObject* s_Object = nullptr;

void DestroySystem()
{
    if (s_Object != nullptr)
        DestroyObjectImmediate(s_Object);
    s_Object = nullptr;
}

ParticleSystem& MakeSystem()
{
    DestroySystem();
    s_Object = CreateGameObject("Particles", "Transform", nullptr);
    ParticleSystem& system = *static_cast<ParticleSystem*>(AddComponentByType(*s_Object, &ParticleSystem::s_TypeRecord, nullptr, nullptr));
    ParticleSystemMainSettings& settings = system.GetMainSettings();
    settings.lengthInSec = 2.0f;
    settings.looping = true;
    settings.autoRandomSeed = false;
    settings.randomSeed = 11;
    ParticleSystemModules& modules = system.GetModules();
    modules.emission.rateOverTime.scalar = 200.0f;
    modules.initial.startLifetime.scalar = 5.0f;
    modules.initial.startSpeed.scalar = 5.0f;
    modules.initial.gravityModifier.scalar = 1.0f;
    return system;
}

void SimulateFromRestart(benchmark::State& state)
{
    ParticleSystem& system = MakeSystem();
    const float seconds = float(state.range(0));
    size_t particles = 0;
    for (auto _ : state)
    {
        system.Simulate(3, seconds);
        particles = system.GetParticleCount();
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(particles);
    DestroySystem();
}

BENCHMARK(SimulateFromRestart)->Arg(10)->Arg(1000)->ArgName("seconds")->UseRealTime();

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("Simulate 1,000 s against 10 s from a restart", "SimulateFromRestart/seconds:10/real_time",
        "SimulateFromRestart/seconds:1000/real_time", 1.25);
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.limits = PrintLimits;
    program.beforeStop = DestroySystem;
    return RunBenchmarks(argc, argv, program);
}
