// One collision step of 10,000 particles over 200 static boxes of the physics world: at quality 0
// every particle is swept, at quality 1 a budget of 1,000 sweeps a window and the rest come from
// the query cache (the cache warms over the first iterations, as it does over a game's frames).
// Quality 1 must take at most 0.3 times quality 0's time. The same particles against six planes
// are reported beside them. Every iteration first puts the particles back where they started.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr size_t kParticleCount = 10000;
constexpr float kStep = 0.02f;

struct CollisionWorld
{
    std::vector<Transform*> planes;
    std::vector<float> start[6];  // position x, y, z and velocity x, y, z
};

CollisionWorld& World()
{
    static CollisionWorld world;
    return world;
}

// 200 boxes 5 x 1 x 10 tiling the ground from -50 to 50 in x and z with their tops at y = 0.5,
// six tilted planes around the origin, and the particles' starting places: just over the boxes,
// falling onto them, so that most of them land in the step.
void BuildWorld()
{
    if (GetPhysicsManager() == nullptr)
        SetManagerInContext(kPhysicsManagerSlot, Object::Produce(&PhysicsManager::s_TypeRecord, &PhysicsManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    for (int x = 0; x < 20; ++x)
    {
        for (int z = 0; z < 10; ++z)
        {
            GameObject* box = CreateGameObject("Box", "Transform", nullptr);
            box->QueryTransform()->SetPosition(Vector3f(float(x) * 5.0f - 47.5f, 0.0f, float(z) * 10.0f - 45.0f));
            static_cast<BoxCollider*>(AddComponentByType(*box, &BoxCollider::s_TypeRecord, nullptr, nullptr))->SetSize(Vector3f(5.0f, 1.0f, 10.0f));
        }
    }
    CollisionWorld& world = World();
    for (int plane = 0; plane < 6; ++plane)
    {
        GameObject* object = CreateGameObject("Plane", "Transform", nullptr);
        const float angle = float(plane) * 0.1f;
        object->QueryTransform()->SetPositionAndRotation(Vector3f(0.0f, float(plane) * 0.1f - 0.5f, 0.0f), Quaternionf(std::sin(angle), 0.0f, 0.0f, std::cos(angle)));
        world.planes.push_back(object->QueryTransform());
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-49.0f, 49.0f);
    std::uniform_real_distribution<float> height(0.42f, 0.58f);
    for (std::vector<float>& values : world.start)
        values.resize(kParticleCount);
    for (size_t index = 0; index < kParticleCount; ++index)
    {
        world.start[0][index] = across(random);
        world.start[1][index] = height(random);
        world.start[2][index] = across(random);
        world.start[3][index] = 0.5f;
        world.start[4][index] = -10.0f;
        world.start[5][index] = 0.0f;
    }
}

void ResetParticles(ParticleArrays& particles)
{
    const CollisionWorld& world = World();
    for (int axis = 0; axis < 3; ++axis)
    {
        std::copy(world.start[axis].begin(), world.start[axis].end(), particles.position[axis].data());
        std::copy(world.start[3 + axis].begin(), world.start[3 + axis].end(), particles.velocity[axis].data());
    }
    std::fill(particles.agePercent.begin(), particles.agePercent.end(), 10.0f);
}

// One system on its own object, simulating in world space.
ParticleSystem& MakeSystem(int32_t type, int32_t quality)
{
    GameObject* owner = CreateGameObject("Particles", "Transform", nullptr);
    ParticleSystem& system = *static_cast<ParticleSystem*>(AddComponentUnchecked(*owner, &ParticleSystem::s_TypeRecord));
    system.GetMainSettings().moveWithTransform = kSimulationSpaceWorld;
    CollisionModule& collision = system.GetModules().collision;
    collision.enabled = true;
    collision.type = type;
    collision.quality = quality;
    collision.radiusScale = 0.2f;
    for (size_t plane = 0; plane < World().planes.size(); ++plane)
        collision.planes[plane] = World().planes[plane];
    ParticleArrays& particles = system.GetParticles();
    particles.Reserve((kParticleCount + 31) / 32 * 32);
    particles.Resize(kParticleCount);
    for (size_t index = 0; index < (kParticleCount + 3) / 4 * 4; ++index)
    {
        particles.startSize[0].data()[index] = 1.0f;
        particles.invStartLifetime.data()[index] = 0.2f;
        particles.seed.data()[index] = uint32_t(index);
        for (int axis = 0; axis < 3; ++axis)
            particles.animatedVelocity[axis].data()[index] = 0.0f;
    }
    return system;
}

void RunCollisionSteps(benchmark::State& state, int32_t type, int32_t quality, uint64_t budget)
{
    ParticleSystem& system = MakeSystem(type, quality);
    ParticleArrays& particles = system.GetParticles();
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(system, kStep);
    size_t contacts = 0;
    for (auto _ : state)
    {
        ResetParticles(particles);
        system.GetState().raycastBudget = budget;
        system.GetModules().collision.Update(*job, particles, 0, SplatFloat4(kStep));
        contacts += system.GetState().m_ColliderForces.size();
        benchmark::DoNotOptimize(particles.velocity[1].data());
    }
    DestroyUpdateJobData(job);
    size_t bounced = 0;
    for (size_t index = 0; index < kParticleCount; ++index)
        bounced += particles.velocity[1][index] > 0.0f;
    state.counters["bounced"] = double(bounced);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticleCount));
    DestroyGameObjectHierarchy(system.GetGameObject());
}

void CollisionStep_WorldQuality0(benchmark::State& state) { RunCollisionSteps(state, kCollisionTypeWorld, 0, kParticleCount); }
BENCHMARK(CollisionStep_WorldQuality0)->Unit(benchmark::kMicrosecond);

void CollisionStep_WorldQuality1(benchmark::State& state) { RunCollisionSteps(state, kCollisionTypeWorld, 1, 1000); }
BENCHMARK(CollisionStep_WorldQuality1)->Unit(benchmark::kMicrosecond);

void CollisionStep_SixPlanes(benchmark::State& state) { RunCollisionSteps(state, kCollisionTypePlanes, 0, 0); }
BENCHMARK(CollisionStep_SixPlanes)->Unit(benchmark::kMicrosecond);

void Limits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("world collision step, quality 1 with a budget of 1,000 over quality 0", "CollisionStep_WorldQuality0",
        "CollisionStep_WorldQuality1", 0.3);
    times.PrintRatioWithinLimit("the same step against six planes, over quality 0 (reported)", "CollisionStep_WorldQuality0", "CollisionStep_SixPlanes",
        1.0);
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
