// The per-frame particle update, both player-loop steps, over looping systems of about 1,000
// particles each (constant rate, gravity, start speed, 2 s lifetime): 32 systems beside 320, so
// that a cost growing with the list shows, and 32 systems with two job workers beside the calling
// thread alone.
#include <benchmark/benchmark.h>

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
// Times whole particle frames over a set of live systems. UpdateFrame sets the worker count, lets
// MakeSystems build the systems and warm them up, and then times RunFrame, the same function the
// warm-up uses. The objects live in s_Objects, which DestroySystems empties before a new set is
// built, after a run and when the program stops.
constexpr float kFrame = 1.0f / 60.0f;
// Also the count restored after a run. The names in PrintLimits and PrintSummary spell it out as
// workers:2, so they must follow a change here.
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
    // Clearing the list lets a second call find nothing to destroy.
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
        // 500 particles per second living 2 s settle at 500 x 2 = 1,000, well under the cap of
        // 2,000 set below, so the cap does not hold emission back.
        modules.emission.rateOverTime.scalar = 500.0f;
        modules.initial.startLifetime.scalar = 2.0f;
        modules.initial.startSpeed.scalar = 5.0f;
        modules.initial.gravityModifier.scalar = 1.0f;
        modules.initial.maxNumParticles = 2000;
        system.GetState().m_PlayState = kPlaying;
        system.AddToManager();
    }
    // 180 frames are 3 s, longer than the 2 s lifetime, so deaths already balance births when
    // timing starts.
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
    for (auto _ : state)
    {
        RunFrame();
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(particles);
    DestroySystems();
    // Undoes this row's worker count, so that a row with 0 workers does not affect what runs next.
    UseJobWorkers(kWorkers);
}

// Wall time counts the work done on job workers, which the calling thread's CPU time would miss.
// It also adds the /real_time ending that the lookups below rely on.
BENCHMARK(UpdateFrame)->Args({ 32, kWorkers })->Args({ 320, kWorkers })->Args({ 32, 0 })->ArgNames({ "systems", "workers" })->UseRealTime();

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("320 systems against 32, both steps", "UpdateFrame/systems:32/workers:2/real_time", "UpdateFrame/systems:320/workers:2/real_time", 11.0);
}

void PrintSummary(const MedianCollector& times)
{
    // The row without workers is the baseline and comes first.
    times.PrintSpeedUp("32 systems, 2 workers vs calling thread", "UpdateFrame/systems:32/workers:0/real_time", "UpdateFrame/systems:32/workers:2/real_time");
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    program.beforeStop = DestroySystems;
    return RunBenchmarks(argc, argv, program);
}
