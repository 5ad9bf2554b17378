// Closest-hit raycasts over one world of 1,000 static boxes and spheres: Physics::Raycast (layer
// and trigger filters, the RaycastHit fill) against the same rays through Bullet's rayTest with
// its closest-hit callback, over a Bullet world holding the same shapes at the same poses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kShapeCount = 1000;
constexpr int kRayCount = 1024;
// Both contenders search this length: Bullet gets it as an end point, the engine as a distance. It
// is shorter than the cube's diagonal of about 173 units, so a ray can end inside the cube.
constexpr float kReach = 100.0f;

// The one description from which both the engine collider and the Bullet object are made.
struct Placed
{
    bool box;
    Vector3f position;
    Quaternionf rotation;
    Vector3f size;  // full box edges, or the sphere's diameter in x
};

struct World
{
    std::vector<Placed> shapes;
    std::vector<Ray> rays;
    // The Bullet baseline.
    btDefaultCollisionConfiguration configuration;
    // Members are built in declaration order, and these initialisers take the addresses of the
    // ones above, so configuration, dispatcher and broadphase must stay ahead of world.
    btCollisionDispatcher dispatcher { &configuration };
    btDbvtBroadphase broadphase;
    btCollisionWorld world { &dispatcher, &broadphase, &configuration };
    // The collision world holds raw pointers to the objects, and the objects to their shapes, so
    // these vectors must keep both alive while rays are cast.
    std::vector<std::unique_ptr<btCollisionShape>> bulletShapes;
    std::vector<std::unique_ptr<btCollisionObject>> bulletObjects;
};

World& GetWorld()
{
    // Created on first use and not deleted here, so no destructor runs for it at exit.
    static World* s_World = new World();
    return *s_World;
}

// Shapes fill a 100-unit cube; rays start inside it in every direction.
void BuildWorld()
{
    // Queries sync transforms through the manager first, as in the player.
    if (GetPhysicsManager() == nullptr)
        SetManagerInContext(kPhysicsManagerSlot, Object::Produce(&PhysicsManager::s_TypeRecord, &PhysicsManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // There is no check for an earlier build, and a second call would append another set of shapes
    // and rays, so this must run once, before the benchmarks.
    World& world = GetWorld();
    // A fixed seed repeats the same shapes and rays, which keeps runs of one build comparable.
    std::mt19937 random(47);
    std::uniform_real_distribution<float> position(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.5f, 4.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < kShapeCount; ++i)
    {
        Placed placed;
        // Even indexes become boxes and odd ones spheres, 500 of each.
        placed.box = (i & 1) == 0;
        placed.position = Vector3f(position(random), position(random), position(random));
        Quaternionf rotation(unit(random), unit(random), unit(random), unit(random));
        const float length = std::sqrt(Dot(rotation, rotation));
        // Four random components rarely have unit length, which a rotation quaternion needs, so
        // they are scaled by the inverse of their length.
        placed.rotation = rotation * (1.0f / length);
        placed.size = Vector3f(size(random), size(random), size(random));
        world.shapes.push_back(placed);

        GameObject* gameObject = CreateGameObject("Shape", "Transform", nullptr);
        gameObject->QueryTransform()->SetPositionAndRotation(placed.position, placed.rotation);
        if (placed.box)
            static_cast<BoxCollider*>(AddComponentByType(*gameObject, &BoxCollider::s_TypeRecord, nullptr, nullptr))->SetSize(placed.size);
        else
            static_cast<SphereCollider*>(AddComponentByType(*gameObject, &SphereCollider::s_TypeRecord, nullptr, nullptr))->SetRadius(placed.size.x * 0.5f);

        std::unique_ptr<btCollisionShape> shape;
        // btBoxShape takes half extents while SetSize above takes full edges: an edge of 3 becomes
        // 1.5 here. The sphere halves its diameter on both sides.
        if (placed.box)
            shape = std::make_unique<btBoxShape>(btVector3(placed.size.x, placed.size.y, placed.size.z) * 0.5f);
        else
            shape = std::make_unique<btSphereShape>(placed.size.x * 0.5f);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(btQuaternion(placed.rotation.x, placed.rotation.y, placed.rotation.z, placed.rotation.w),
            btVector3(placed.position.x, placed.position.y, placed.position.z)));
        world.world.addCollisionObject(object.get());
        world.bulletShapes.push_back(std::move(shape));
        world.bulletObjects.push_back(std::move(object));
    }
    // Refreshes the bounds in the broadphase, from which rayTest picks its candidates, before the
    // first ray is cast.
    world.world.updateAabbs();
    for (int i = 0; i < kRayCount; ++i)
    {
        Vector3f direction(unit(random), unit(random), unit(random));
        direction = direction / Magnitude(direction);
        world.rays.push_back(Ray(Vector3f(position(random), position(random), position(random)), direction));
    }
}

void Raycast_Bullet(benchmark::State& state)
{
    World& world = GetWorld();
    int hits = 0;
    // One iteration is a pass over all 1,024 rays, so the reported time is per pass, not per ray.
    for (auto _ : state)
    {
        for (const Ray& ray : world.rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kReach;
            // The callback remembers the closest fraction found so far, so each ray needs a new
            // one; a reused one would carry the last hit over.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            world.world.rayTest(from, to, callback);
            hits += callback.hasHit();
            benchmark::DoNotOptimize(callback.m_hitPointWorld);
        }
    }
    // The total grows with the iteration count, so it is divided back: 15,000 hits in 50
    // iterations give 300. Raycast_Physics reports the same counter, and a gap between the two
    // would mean that they do not see the same scene.
    state.counters["hits per pass"] = double(hits) / double(state.iterations());
}
BENCHMARK(Raycast_Bullet);

void Raycast_Physics(benchmark::State& state)
{
    World& world = GetWorld();
    int hits = 0;
    for (auto _ : state)
    {
        for (const Ray& ray : world.rays)
        {
            RaycastHit hit;
            // The mask has all bits set but bit 2, so a collider on layer 2 would not be hit.
            hits += Physics::Raycast(ray, hit, 0xFFFFFFFBu, 0, kReach);
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["hits per pass"] = double(hits) / double(state.iterations());
}
BENCHMARK(Raycast_Physics);

void Limits(const MedianCollector& times)
{
    // The two names must match the functions registered with BENCHMARK above.
    times.PrintRatioWithinLimit("closest-hit raycast, Bullet rayTest", "Raycast_Bullet", "Raycast_Physics", 1.3);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    // The benchmarks only fetch the world and do not build it, so without this hook they would
    // loop over an empty ray list.
    program.afterStart = BuildWorld;
    program.limits = Limits;
    return RunBenchmarks(argc, argv, program);
}
