// The force modules' step kernels over 10,000 particles beside 100,000 (the larger run must stay
// within 11 times the smaller): the velocity limit with drag, the force over lifetime in two
// constants, and the wind of four zones (two directional, two spherical reaching the bounds).
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Modules/Wind/WindZones.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Motion/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/modules/Motion/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/modules/Motion/ForceModule.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// `count` moving particles spread over their lives and a unit cube, each with its own seed.
struct ForcesBench
{
    // Fills whole groups of four, so a count of 10,001 would also give values to the three spare
    // lanes up to 10,004. Reserving in steps of 32 first (10,000 becomes 10,016) keeps those
    // writes inside the arrays.
    explicit ForcesBench(size_t count) : settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        particles.Reserve((count + 31) / 32 * 32);
        particles.Resize(count);
        for (size_t index = 0; index < (count + 3) / 4 * 4; ++index)
        {
            particles.agePercent.data()[index] = float(index % 1000) * 0.1f;
            particles.invStartLifetime.data()[index] = 0.5f;
            // The multiplier is odd, so the product cut to 32 bits is different for each index
            // below 2^32.
            particles.seed.data()[index] = uint32_t(index * 2654435761u);
            particles.startSize[0].data()[index] = 0.5f;
            for (int axis = 0; axis < 3; ++axis)
            {
                // Positions run from 0 to 0.96, inside the bounds set below. Velocities run from
                // -4 to 5 on each axis. The multipliers differ by axis, so the three components do
                // not move in step.
                particles.position[axis].data()[index] = float((index * (axis + 3)) % 97) * 0.01f;
                particles.velocity[axis].data()[index] = float((index * (axis + 5)) % 31) * 0.3f - 4.0f;
                particles.animatedVelocity[axis].data()[index] = 0.0f;
            }
        }
        state.boundsMin = Vector3f(0, 0, 0);
        state.boundsMax = Vector3f(1, 1, 1);
    }

    // Nothing is reset between iterations: each step starts from the velocities the last one left.
    // Any set-up that must stay out of the time has to be done before this call.
    template<class Step>
    void Run(benchmark::State& bench, Step&& step)
    {
        for (auto _ : bench)
        {
            step();
            benchmark::DoNotOptimize(particles.velocity[0].data());
        }
        bench.SetItemsProcessed(int64_t(bench.iterations()) * int64_t(particles.Count()));
    }

    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};

// The starting velocities lie on both sides of the limit of 3: particle 0 starts at (-4, -4, -4),
// a speed of about 6.9, so the limit has work to do from the first step.
void BM_LimitVelocityWithDrag(benchmark::State& bench)
{
    ForcesBench b(size_t(bench.range(0)));
    ClampVelocityModule module(kMemParticles);
    module.enabled = true;
    module.dampen = 0.5f;
    module.magnitude.Reset(kMinMaxCurveScalar, 3.0f);
    module.drag.Reset(kMinMaxCurveScalar, 0.1f);
    b.Run(bench, [&] { module.Update(b.settings, b.state, b.particles, 0, b.particles.Count(), SplatFloat4(0.02f)); });
}

void BM_ForceTwoConstants(benchmark::State& bench)
{
    ForcesBench b(size_t(bench.range(0)));
    ForceModule module(kMemParticles);
    module.enabled = true;
    MinMaxCurve* const axes[3] = { &module.x, &module.y, &module.z };
    for (int axis = 0; axis < 3; ++axis)
    {
        // The upper constants are 2, 3 and 4 for x, y and z, and the lower one is -1 on each axis,
        // so the range is wider from axis to axis.
        axes[axis]->Reset(kMinMaxCurveTwoScalars, 2.0f + float(axis));
        axes[axis]->minScalar = -1.0f;
    }
    b.Run(bench, [&] { module.Update(b.settings, b.state, b.particles, 0, b.particles.Count(), SplatFloat4(0.02f)); });
}

void BM_WindFourZones(benchmark::State& bench)
{
    ForcesBench b(size_t(bench.range(0)));
    ExternalForcesModule module(kMemParticles);
    module.enabled = true;
    std::vector<GameObject*> objects;
    // The nodes point at the zones and at each other, so these are fixed arrays that stay in place
    // until the run is over.
    WindZoneDescription zones[4];
    ActiveWindZoneNode head;
    ActiveWindZoneNode nodes[4];
    const Vector3f places[4] = { { 0, 0, 0 }, { 5, 0, 0 }, { 0.5f, 0.5f, 0.5f }, { 2, 0, 0 } };
    for (int k = 0; k < 4; ++k)
    {
        GameObject* object = CreateGameObject("Zone", "Transform", nullptr);
        objects.push_back(object);
        object->QueryTransform()->SetPosition(places[k]);
        // k / 2 gives 0, 0, 1, 1: the first two zones are directional and the last two spherical.
        // The last value grows from 1 to 4, so no two zones are alike.
        zones[k] = WindZoneDescription { object->QueryTransform(), k / 2, 3.0f, 1.0f + float(k) };
        nodes[k].zone = &zones[k];
        // Appends the node at the tail of a ring closed by `head`. This relies on a new head
        // linking to itself: for the first node head.previous is the head, so head.previous->next
        // sets head.next. The ring ends as head, 0, 1, 2, 3, head.
        nodes[k].previous = head.previous;
        nodes[k].next = &head;
        head.previous->next = &nodes[k];
        head.previous = &nodes[k];
    }
    ParticleWindRecords wind;
    // The records are prepared and then filled from the same ring before the run, so only the
    // module's update is timed.
    ExternalForcesModule::PrepareWindRecords(wind, head);
    ExternalForcesModule::FillWindRecords(wind, head);
    b.Run(bench, [&] { module.Update(b.settings, b.state, wind, b.particles, 0, b.particles.Count(), SplatFloat4(0.02f)); });
    // Destroyed only now, because the zones hold pointers to these objects' transforms.
    for (GameObject* object : objects)
        DestroyObjectImmediate(object);
}

// Ten times the particles should cost about ten times as much, and 11 leaves a tenth for noise.
// Each name is the registered one followed by its argument, so a changed size must be changed here
// too.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("limit velocity with drag, 100,000 against 10,000", "LimitVelocityWithDrag/10000", "LimitVelocityWithDrag/100000", 11.0);
    times.PrintRatioWithinLimit("force in two constants, 100,000 against 10,000", "ForceTwoConstants/10000", "ForceTwoConstants/100000", 11.0);
    times.PrintRatioWithinLimit("wind from four zones, 100,000 against 10,000", "WindFourZones/10000", "WindFourZones/100000", 11.0);
}
}

BENCHMARK(BM_LimitVelocityWithDrag)->Name("LimitVelocityWithDrag")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForceTwoConstants)->Name("ForceTwoConstants")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindFourZones)->Name("WindFourZones")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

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
