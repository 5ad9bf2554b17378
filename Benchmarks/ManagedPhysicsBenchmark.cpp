// The tap query on a scene of 1,000 boxes: Physics.Raycast(Ray, out RaycastHit, 100) through the
// managed member, the engine's physics query called natively with the same arguments, and
// Bullet's rayTest on a Bullet world holding the same boxes at the same poses (limit: managed
// within 1.2x of native, no collector allocation per query, all three agreeing on every hit).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Benchmarks/PhysicsBenchmarkWorld.h"
#include "Platform/ManagedRuntime/OrvaneCollector.h"
#include "Runtime/Dynamics/PhysicsBindings.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Export/ObjectBindings.h"
#include "managed/engine-api/physics/Physics.h"

namespace
{
constexpr float kReach = 100.0f;
constexpr double kLimit = 1.2;

double s_ManagedAllocations = -1;

VorelEngine::Ray ManagedRay(const Ray& ray)
{
    VorelEngine::Ray managed {};
    managed.ctor(VorelEngine::Vector3 { ray.origin.x, ray.origin.y, ray.origin.z },
        VorelEngine::Vector3 { ray.direction.x, ray.direction.y, ray.direction.z });
    return managed;
}

void TapQuery_Managed(benchmark::State& state)
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    std::vector<VorelEngine::Ray> rays;
    for (const Ray& ray : world.rays)
        rays.push_back(ManagedRay(ray));
    int hits = 0;
    const uint64_t before = OrvaneThreadAllocationCount();
    for (auto _ : state)
    {
        for (const VorelEngine::Ray& ray : rays)
        {
            VorelEngine::RaycastHit hit;
            hits += VorelEngine::Physics::Raycast(ray, &hit, kReach);
            benchmark::DoNotOptimize(hit);
        }
    }
    s_ManagedAllocations = double(OrvaneThreadAllocationCount() - before) / double(state.iterations() * rays.size());
    state.counters["hits per pass"] = double(hits) / double(state.iterations());
}
BENCHMARK(TapQuery_Managed);

void TapQuery_Native(benchmark::State& state)
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    int hits = 0;
    for (auto _ : state)
        hits += PhysicsClosestHitPass(world, kReach);
    state.counters["hits per pass"] = double(hits) / double(state.iterations());
}
BENCHMARK(TapQuery_Native);

void TapQuery_Bullet(benchmark::State& state)
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    int hits = 0;
    for (auto _ : state)
        hits += BulletClosestHitPass(world, kReach);
    state.counters["hits per pass"] = double(hits) / double(state.iterations());
}
BENCHMARK(TapQuery_Bullet);

// The managed and native answers must name the same collider at the same distance (the managed
// side normalises the direction once more, which moves the last bits). Bullet's rayTest
// intersects boxes by a convex cast, so its distances are compared to within kBulletTolerance.
constexpr float kBulletTolerance = 0.05f;

void PrintAgreement()
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    int hits = 0;
    int managedDiffers = 0;
    int bulletHitDiffers = 0;
    int bulletDistanceDiffers = 0;
    for (const Ray& ray : world.rays)
    {
        VorelEngine::RaycastHit managed;
        const bool managedHit = VorelEngine::Physics::Raycast(ManagedRay(ray), &managed, kReach);
        RaycastHit native;
        const bool nativeHit = Physics::Raycast(ray, native, 0xFFFFFFFBu, 0, kReach);
        const float bullet = BulletClosestHitDistance(world, ray, kReach);
        hits += nativeHit;
        managedDiffers += managedHit != nativeHit || (nativeHit && (managed.m_Collider != native.colliderInstanceID || std::fabs(managed.m_Distance - native.distance) > 1e-4f));
        bulletHitDiffers += nativeHit != (bullet >= 0.0f);
        bulletDistanceDiffers += nativeHit && bullet >= 0.0f && std::fabs(native.distance - bullet) > kBulletTolerance;
    }
    std::printf("  %zu rays, %d hits; managed differs from native on %d; Bullet differs on %d (hit or miss) and %d (distance beyond %.2f)\n",
        world.rays.size(), hits, managedDiffers, bulletHitDiffers, bulletDistanceDiffers, double(kBulletTolerance));
}

void Start()
{
    RegisterPhysicsBindings();
    RegisterObjectBindings();
    BuildPhysicsBenchmarkWorld(true);
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("tap query, managed Physics.Raycast / native physics query", "TapQuery_Native", "TapQuery_Managed", kLimit);
    times.PrintSpeedUp("tap query, Bullet rayTest / native physics query", "TapQuery_Bullet", "TapQuery_Native");
    std::printf("  collector allocations per managed query: %.3f\n", s_ManagedAllocations);
    PrintAgreement();
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = Start;
    program.limits = PrintLimits;
    return RunManagedBenchmarks(argc, argv, program);
}
