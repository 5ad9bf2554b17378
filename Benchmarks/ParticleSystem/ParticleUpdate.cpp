// The per-frame particle update, both player-loop steps, over looping systems of about 1,000
// particles each (constant rate, gravity, start speed, 2 s lifetime): 32 systems beside 320, so
// that a cost growing with the list shows, and 32 systems with 1, 2 and 4 job workers beside the
// calling thread alone; quiet and under a background load on the same cores (BackgroundLoad), the
// repetitions of every row interleaved.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int32_t kWorkers = 2;

std::vector<GameObject*> s_Objects;

void RunFrame()
{
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::ScheduleUpdateJobs(*GetParticleSystemManagerPtr(), kFrame, kFrame);
    ParticleSystem::ApplyColliderForces();
    ParticleSystem::EndUpdateAll();
}

void DestroySystems()
{
    for (GameObject* gameObject : s_Objects)
        DestroyObjectImmediate(gameObject);
    s_Objects.clear();
}

// `count` playing systems, run until their particle counts have settled near 1,000.
void MakeSystems(int count)
{
    DestroySystems();
    for (int index = 0; index < count; ++index)
    {
        GameObject* gameObject = CreateGameObject("Particles", "Transform", nullptr);
        s_Objects.push_back(gameObject);
        ParticleSystem& system = *static_cast<ParticleSystem*>(AddComponentByType(*gameObject, &ParticleSystem::s_TypeRecord, nullptr, nullptr));
        ParticleSystemModules& modules = system.GetModules();
        modules.emission.rateOverTime.scalar = 500.0f;
        modules.initial.startLifetime.scalar = 2.0f;
        modules.initial.startSpeed.scalar = 5.0f;
        modules.initial.gravityModifier.scalar = 1.0f;
        modules.initial.maxNumParticles = 2000;
        system.GetState().m_PlayState = kPlaying;
        system.AddToManager();
    }
    for (int frame = 0; frame < 180; ++frame)
        RunFrame();
}

void UpdateFrame(benchmark::State& state)
{
    const int32_t workers = int32_t(state.range(1));
    UseJobWorkers(workers);
    MakeSystems(int(state.range(0)));
    size_t particles = 0;
    for (GameObject* gameObject : s_Objects)
        particles += static_cast<ParticleSystem*>(gameObject->QueryComponentByType(&ParticleSystem::s_TypeRecord))->GetParticleCount();
    BackgroundLoad load(state.range(2) != 0);
    for (auto _ : state)
    {
        RunFrame();
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(particles);
    DestroySystems();
    UseJobWorkers(kWorkers);
}

// Arguments: systems, workers, and whether the background load runs.
BENCHMARK(UpdateFrame)->ArgsProduct({ { 32 }, { 0, 1, kWorkers, 4 }, { 0, 1 } })->Args({ 320, kWorkers, 0 })->Args({ 320, kWorkers, 1 })
    ->ArgNames({ "systems", "workers", "load" })->UseRealTime();

// The targets: 320 systems at most 11 times the time of 32, and under the load 4 workers never
// slower than 1.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("320 systems against 32, both steps", "UpdateFrame/systems:32/workers:2/load:0/real_time", "UpdateFrame/systems:320/workers:2/load:0/real_time", 11.0);
    times.PrintRatioWithinLimit("loaded: 320 systems against 32", "UpdateFrame/systems:32/workers:2/load:1/real_time", "UpdateFrame/systems:320/workers:2/load:1/real_time", 11.0);
    times.PrintRatioWithinLimit("loaded: 32 systems, 4 workers over 1", "UpdateFrame/systems:32/workers:1/load:1/real_time", "UpdateFrame/systems:32/workers:4/load:1/real_time", 1.0);
}

void PrintSummary(const MedianCollector& times)
{
    BackgroundLoad::PrintDescription();
    for (const char* load : { "0", "1" })
    {
        const std::string suffix = std::string("/load:") + load + "/real_time";
        const std::string form = *load == '1' ? ", loaded" : "";
        times.PrintSpeedUp(("32 systems, 2 workers vs calling thread" + form).c_str(), "UpdateFrame/systems:32/workers:0" + suffix, "UpdateFrame/systems:32/workers:2" + suffix);
        times.PrintSpeedUp(("32 systems, 4 workers vs calling thread" + form).c_str(), "UpdateFrame/systems:32/workers:0" + suffix, "UpdateFrame/systems:32/workers:4" + suffix);
        times.PrintSpeedUp(("32 systems, 4 workers vs 1" + form).c_str(), "UpdateFrame/systems:32/workers:1" + suffix, "UpdateFrame/systems:32/workers:4" + suffix);
    }
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    program.beforeStop = DestroySystems;
    return RunBenchmarks(argc, argv, program);
}
