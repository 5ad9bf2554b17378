// Closest-hit raycasts over one world of 1,000 static boxes and spheres: Physics::Raycast (layer
// and trigger filters, the RaycastHit fill) against the same rays through Bullet's rayTest with
// its closest-hit callback, over a Bullet world holding the same shapes at the same poses.
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/Dynamics/PhysicsBenchmarkWorld.h"
#include "Runtime/Dynamics/Queries/PhysicsQuery.h"

namespace
{
constexpr float kReach = 100.0f;

void BuildWorld() { BuildPhysicsBenchmarkWorld(false); }

void Raycast_Bullet(benchmark::State& state)
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    int hits = 0;
    for (auto _ : state)
        hits += BulletClosestHitPass(world, kReach, BulletRayCast::kDefault);
    state.counters["hits per pass"] = double(hits) / double(state.iterations());
}
BENCHMARK(Raycast_Bullet);

void Raycast_Physics(benchmark::State& state)
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    int hits = 0;
    for (auto _ : state)
        hits += PhysicsClosestHitPass(world, kReach);
    state.counters["hits per pass"] = double(hits) / double(state.iterations());
}
BENCHMARK(Raycast_Physics);

void Limits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("closest-hit raycast, Bullet rayTest", "Raycast_Bullet", "Raycast_Physics", 1.3);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = BuildWorld;
    program.limits = Limits;
    return RunBenchmarks(argc, argv, program);
}
