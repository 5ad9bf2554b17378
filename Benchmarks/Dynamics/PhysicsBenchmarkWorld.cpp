/*
 * Builds one random scene twice, as engine colliders on game objects and as Bullet collision
 * objects, and casts the same rays through either. The build step fills a shared world that lives
 * for the whole process, and the ray passes read its ray list, so the world must be built before a
 * pass is run. Each pass walks all rays in the same order and returns its number of hits, which
 * lets the two sides be compared in result as well as in time.
 */
#include "Benchmarks/Dynamics/PhysicsBenchmarkWorld.h"

#include <cmath>
#include <random>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Queries/PhysicsQuery.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr btScalar kBulletBoxMargin = 0.001f;
}

PhysicsBenchmarkWorld& GetPhysicsBenchmarkWorld()
{
    // Allocated once on the first call and not deleted, so no destructor of the world runs at
    // process exit.
    static PhysicsBenchmarkWorld* s_World = new PhysicsBenchmarkWorld();
    return *s_World;
}

PhysicsBenchmarkWorld& BuildPhysicsBenchmarkWorld(bool boxesOnly)
{
    PhysicsBenchmarkWorld& world = GetPhysicsBenchmarkWorld();
    // The first call fixes the scene: once shapes exist, later calls return the same world and
    // boxesOnly has no effect.
    if (!world.shapes.empty())
        return world;
    // Queries sync transforms through the manager first, as in the player.
    if (GetPhysicsManager() == nullptr)
        SetManagerInContext(kPhysicsManagerSlot, Object::Produce(&PhysicsManager::s_TypeRecord, &PhysicsManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // The fixed seed repeats the same scene on every run of a build. Each shape takes the same
    // number of draws whether box or sphere, so boxesOnly changes the kinds but not the placements
    // or the rays.
    std::mt19937 random(47);
    std::uniform_real_distribution<float> position(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.5f, 4.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < PhysicsBenchmarkWorld::kShapeCount; ++i)
    {
        PhysicsBenchmarkWorld::Placed placed;
        // In the mixed scene even indices become boxes and odd ones spheres: 0 is a box, 1 a
        // sphere.
        placed.box = boxesOnly || (i & 1) == 0;
        placed.position = Vector3f(position(random), position(random), position(random));
        Quaternionf rotation(unit(random), unit(random), unit(random), unit(random));
        const float length = std::sqrt(Dot(rotation, rotation));
        // Scaled to unit length, since four independent draws seldom form a valid rotation.
        placed.rotation = rotation * (1.0f / length);
        placed.size = Vector3f(size(random), size(random), size(random));
        world.shapes.push_back(placed);

        GameObject* gameObject = CreateGameObject("Shape", "Transform", nullptr);
        gameObject->QueryTransform()->SetPositionAndRotation(placed.position, placed.rotation);
        Collider* collider;
        if (placed.box)
        {
            auto* box = static_cast<BoxCollider*>(AddComponentByType(*gameObject, &BoxCollider::s_TypeRecord, nullptr, nullptr));
            box->SetSize(placed.size);
            collider = box;
        }
        else
        {
            auto* sphere = static_cast<SphereCollider*>(AddComponentByType(*gameObject, &SphereCollider::s_TypeRecord, nullptr, nullptr));
            // A sphere uses only the x size, as its diameter: 3.0 gives a radius of 1.5, on the
            // Bullet side too.
            sphere->SetRadius(placed.size.x * 0.5f);
            collider = sphere;
        }

        std::unique_ptr<btCollisionShape> shape;
        if (placed.box)
        {
            // Bullet's GJK ray cast sees a box as its core (the half extents less the collision
            // margin) grown by the margin: the faces lie where ours do, the edges and corners are
            // rounded by the margin, 0.04 by default, which loses rays grazing an edge. A margin
            // of a thousandth keeps the rounding within 0.0003 of the engine's sharp edges; the
            // cast needs some margin (with none it misses about half the hits). setMargin keeps
            // the outer half extents, and the default cast sees those whatever the margin.
            shape = std::make_unique<btBoxShape>(btVector3(placed.size.x, placed.size.y, placed.size.z) * 0.5f);
            shape->setMargin(kBulletBoxMargin);
        }
        else
            shape = std::make_unique<btSphereShape>(placed.size.x * 0.5f);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        // The user index carries the engine collider's instance ID, so a Bullet hit names the same
        // shape as an engine hit.
        object->setUserIndex(collider->GetInstanceID());
        object->setWorldTransform(btTransform(btQuaternion(placed.rotation.x, placed.rotation.y, placed.rotation.z, placed.rotation.w),
            btVector3(placed.position.x, placed.position.y, placed.position.z)));
        // Bullet keeps raw pointers to the object and its shape. The world's two lists own them,
        // and moving a unique_ptr leaves its target's address unchanged.
        world.world.addCollisionObject(object.get());
        world.bulletShapes.push_back(std::move(shape));
        world.bulletObjects.push_back(std::move(object));
    }
    world.world.updateAabbs();
    for (int i = 0; i < PhysicsBenchmarkWorld::kRayCount; ++i)
    {
        Vector3f direction(unit(random), unit(random), unit(random));
        // With a unit direction, reach and hit distances are in world units.
        direction = direction / Magnitude(direction);
        world.rays.push_back(Ray(Vector3f(position(random), position(random), position(random)), direction));
    }
    return world;
}

BulletRayHit BulletClosestHit(PhysicsBenchmarkWorld& world, const Ray& ray, float reach, BulletRayCast cast)
{
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * reach;
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    if (cast == BulletRayCast::kGjk)
        callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.world.rayTest(from, to, callback);
    BulletRayHit hit;
    if (callback.hasHit())
    {
        // The fraction runs from 0 to 1 along the segment, so 0.25 with a reach of 100 is a
        // distance of 25.
        hit.distance = callback.m_closestHitFraction * reach;
        hit.colliderInstanceID = callback.m_collisionObject->getUserIndex();
    }
    return hit;
}

int BulletClosestHitPass(PhysicsBenchmarkWorld& world, float reach, BulletRayCast cast)
{
    int hits = 0;
    for (const Ray& ray : world.rays)
    {
        const BulletRayHit hit = BulletClosestHit(world, ray, reach, cast);
        // A hit is told by its distance being zero or more, so a ray that starts on a surface
        // still counts.
        hits += hit.distance >= 0.0f;
        benchmark::DoNotOptimize(hit);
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
        // Handing the result to the benchmark library keeps the compiler from dropping the work of
        // filling it in.
        benchmark::DoNotOptimize(hit);
    }
    return hits;
}
