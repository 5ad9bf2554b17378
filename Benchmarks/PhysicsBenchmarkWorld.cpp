/*
 * Fills one shared world twice from the same random numbers, once with engine game objects and
 * colliders and once with Bullet collision objects, then casts the same rays through either side.
 * BuildPhysicsBenchmarkWorld must run before the pass functions, since GetPhysicsBenchmarkWorld
 * hands out an empty world until then and a pass over no rays returns 0. Both passes return a hit
 * count, so a caller can check that the two sides agree as well as time them.
 */
#include "Benchmarks/PhysicsBenchmarkWorld.h"

#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Transform/Transform.h"

PhysicsBenchmarkWorld& GetPhysicsBenchmarkWorld()
{
    // Allocated on first use and not deleted here, so the Bullet members are not torn down at
    // process exit.
    static PhysicsBenchmarkWorld* s_World = new PhysicsBenchmarkWorld();
    return *s_World;
}

PhysicsBenchmarkWorld& BuildPhysicsBenchmarkWorld(bool boxesOnly)
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    // Only the first call's boxesOnly counts: a later call with another value gets the world that
    // already exists.
    if (!world.shapes.empty())
        return world;
    // Queries sync transforms through the manager first, as in the player.
    if (GetPhysicsManager() == nullptr)
        SetManagerInContext(kPhysicsManagerSlot, Object::Produce(&PhysicsManager::s_TypeRecord, &PhysicsManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // The fixed seed gives the same scene and rays on each run of one build.
    std::mt19937 random(47);
    std::uniform_real_distribution<float> position(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.5f, 4.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < PhysicsBenchmarkWorld::kShapeCount; ++i)
    {
        PhysicsBenchmarkWorld::Placed placed;
        placed.box = boxesOnly || (i & 1) == 0;
        placed.position = Vector3f(position(random), position(random), position(random));
        Quaternionf rotation(unit(random), unit(random), unit(random), unit(random));
        const float length = std::sqrt(Dot(rotation, rotation));
        placed.rotation = rotation * (1.0f / length);
        // Three sizes are drawn even for a sphere, which uses only x, so boxesOnly changes the
        // shape kinds but not the poses or rays that follow.
        placed.size = Vector3f(size(random), size(random), size(random));
        world.shapes.push_back(placed);

        GameObject* gameObject = CreateGameObject("Shape", "Transform", nullptr);
        gameObject->QueryTransform()->SetPositionAndRotation(placed.position, placed.rotation);
        if (placed.box)
            static_cast<BoxCollider*>(AddComponentByType(*gameObject, &BoxCollider::s_TypeRecord, nullptr, nullptr))->SetSize(placed.size);
        else
            static_cast<SphereCollider*>(AddComponentByType(*gameObject, &SphereCollider::s_TypeRecord, nullptr, nullptr))->SetRadius(placed.size.x * 0.5f);

        std::unique_ptr<btCollisionShape> shape;
        if (placed.box)
            shape = std::make_unique<btBoxShape>(btVector3(placed.size.x, placed.size.y, placed.size.z) * 0.5f);
        else
            shape = std::make_unique<btSphereShape>(placed.size.x * 0.5f);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(btQuaternion(placed.rotation.x, placed.rotation.y, placed.rotation.z, placed.rotation.w),
            btVector3(placed.position.x, placed.position.y, placed.position.z)));
        // Bullet keeps raw pointers. Moving the unique_ptrs into the vectors below leaves the
        // objects at the same address, so these pointers stay valid.
        world.world.addCollisionObject(object.get());
        world.bulletShapes.push_back(std::move(shape));
        world.bulletObjects.push_back(std::move(object));
    }
    world.world.updateAabbs();
    for (int i = 0; i < PhysicsBenchmarkWorld::kRayCount; ++i)
    {
        Vector3f direction(unit(random), unit(random), unit(random));
        // Unit length makes reach a distance in world units on both sides.
        direction = direction / Magnitude(direction);
        world.rays.push_back(Ray(Vector3f(position(random), position(random), position(random)), direction));
    }
    return world;
}

float BulletClosestHitDistance(PhysicsBenchmarkWorld& world, const Ray& ray, float reach)
{
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * reach;
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    world.world.rayTest(from, to, callback);
    // The fraction runs from 0 to 1 along the segment: 0.25 with a reach of 100 gives 25. This
    // holds only for a unit direction.
    return callback.hasHit() ? callback.m_closestHitFraction * reach : -1.0f;
}

int BulletClosestHitPass(PhysicsBenchmarkWorld& world, float reach)
{
    int hits = 0;
    for (const Ray& ray : world.rays)
    {
        const float distance = BulletClosestHitDistance(world, ray, reach);
        // A hit at distance 0 still counts; only the -1 for a miss does not.
        hits += distance >= 0.0f;
        benchmark::DoNotOptimize(distance);
    }
    return hits;
}

int PhysicsClosestHitPass(PhysicsBenchmarkWorld& world, float reach)
{
    int hits = 0;
    for (const Ray& ray : world.rays)
    {
        RaycastHit hit;
        hits += Physics::Raycast(ray, hit, 0xFFFFFFFBu, 0, reach);
        benchmark::DoNotOptimize(hit);
    }
    return hits;
}
