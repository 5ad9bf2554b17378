// The tap query on a scene of 1,000 boxes: Physics.Raycast(Ray, out RaycastHit, 100) through the
// managed member, the engine's physics query called natively with the same arguments, and
// Bullet's rayTest on a Bullet world holding the same boxes at the same poses (limit: managed
// within 1.2x of native, no collector allocation per query, all three agreeing on every ray:
// hit or miss, collider and distance).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/Dynamics/PhysicsBenchmarkWorld.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Dynamics/PhysicsBindings.h"
#include "Runtime/Dynamics/Queries/PhysicsQuery.h"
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

// Bullet's GJK cast: its default cast answers differently near box edges (BulletRayCast).
void TapQuery_Bullet(benchmark::State& state)
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    int hits = 0;
    for (auto _ : state)
        hits += BulletClosestHitPass(world, kReach, BulletRayCast::kGjk);
    state.counters["hits per pass"] = double(hits) / double(state.iterations());
}
BENCHMARK(TapQuery_Bullet);

// Disagreements with the native answer, ray by ray: a hit on one side only, another collider, or
// the same collider at distances further apart than the tolerance.
struct Disagreements
{
    int hitOrMiss = 0;
    int collider = 0;
    int distance = 0;

    // Counts the other answer's disagreement, if any; true when it agrees.
    bool Count(bool nativeHit, const RaycastHit& native, bool otherHit, int32_t otherCollider, float otherDistance, float tolerance)
    {
        int* kind = nullptr;
        if (nativeHit != otherHit)
            kind = &hitOrMiss;
        else if (nativeHit && otherCollider != native.colliderInstanceID)
            kind = &collider;
        else if (nativeHit && std::fabs(otherDistance - native.distance) > tolerance)
            kind = &distance;
        if (kind)
            ++*kind;
        return kind == nullptr;
    }
    void Print(const char* name, float tolerance) const
    {
        std::printf("    %-18s hit or miss %d, collider %d, distance beyond %g %d\n", name, hitOrMiss, collider, double(tolerance), distance);
    }
};

// The managed side normalises the direction once more, which moves the last bits of the distance.
// Bullet's GJK cast ends within a small tolerance of the surface (its worst here is 0.0004).
constexpr float kManagedTolerance = 1e-4f;
constexpr float kBulletTolerance = 1e-3f;

void PrintAgreement()
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    int hits = 0;
    int allAgree = 0;
    Disagreements managedCount, bulletCount, bulletDefaultCount;
    for (const Ray& ray : world.rays)
    {
        RaycastHit native;
        const bool nativeHit = Physics::Raycast(ray, native, 0xFFFFFFFBu, 0, kReach);
        VorelEngine::RaycastHit managed;
        const bool managedHit = VorelEngine::Physics::Raycast(ManagedRay(ray), &managed, kReach);
        const BulletRayHit bullet = BulletClosestHit(world, ray, kReach, BulletRayCast::kGjk);
        hits += nativeHit;
        const bool managedAgrees = managedCount.Count(nativeHit, native, managedHit, managed.m_Collider, managed.m_Distance, kManagedTolerance);
        const bool bulletAgrees = bulletCount.Count(nativeHit, native, bullet.distance >= 0.0f, bullet.colliderInstanceID, bullet.distance, kBulletTolerance);
        allAgree += managedAgrees && bulletAgrees;
        const BulletRayHit approximate = BulletClosestHit(world, ray, kReach, BulletRayCast::kDefault);
        bulletDefaultCount.Count(nativeHit, native, approximate.distance >= 0.0f, approximate.colliderInstanceID, approximate.distance, kBulletTolerance);
    }
    std::printf("  %zu rays, %d hits natively; disagreements with the native query:\n", world.rays.size(), hits);
    managedCount.Print("managed:", kManagedTolerance);
    bulletCount.Print("Bullet rayTest:", kBulletTolerance);
    std::printf("  all three agree on %d of %zu rays%s\n", allAgree, world.rays.size(), allAgree == int(world.rays.size()) ? "" : "  ** DISAGREEMENT **");
    std::printf("  for reference, Bullet rayTest with its default cast (not compared):\n");
    bulletDefaultCount.Print("default cast:", kBulletTolerance);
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
