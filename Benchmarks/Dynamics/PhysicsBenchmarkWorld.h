#pragma once

// One world of 1,000 static shapes in a 100-unit cube, built twice: as engine colliders in the
// physics scene and as a Bullet collision world with the same shapes at the same poses, the
// baseline that ray queries are measured against. Rays start inside the cube in every direction.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "Runtime/Math/Geometry/Ray.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

struct PhysicsBenchmarkWorld
{
    static constexpr int kShapeCount = 1000;
    static constexpr int kRayCount = 1024;

    struct Placed
    {
        bool box;
        Vector3f position;
        Quaternionf rotation;
        Vector3f size;  // full box edges, or the sphere's diameter in x
    };

    std::vector<Placed> shapes;
    std::vector<Ray> rays;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher { &configuration };
    btDbvtBroadphase broadphase;
    btCollisionWorld world { &dispatcher, &broadphase, &configuration };
    std::vector<std::unique_ptr<btCollisionShape>> bulletShapes;
    std::vector<std::unique_ptr<btCollisionObject>> bulletObjects;
};

// Built once per process; every other shape is a sphere unless boxesOnly.
PhysicsBenchmarkWorld& BuildPhysicsBenchmarkWorld(bool boxesOnly);
PhysicsBenchmarkWorld& GetPhysicsBenchmarkWorld();

// Which of Bullet's ray-versus-convex tests rayTest runs on the boxes.
enum class BulletRayCast
{
    // Bullet's default, an iterative sub-simplex cast that stops at a tolerance or an iteration
    // cap. On the box world it reports boxes the ray passes up to 0.07 outside of, near their
    // edges and corners (5 of 1,024 rays then hit where nothing is, 2 a box in front of the
    // right one), and its distances are off by up to 0.05.
    kDefault,
    // The GJK-based cast, which converges on the surface: with the world's box margin it answers
    // what the engine's exact box test answers, at about twice the default's cost.
    kGjk,
};

// Bullet's closest hit along the ray within reach: its distance (-1 for none) and the instance id
// of the engine collider standing at the same pose (0 for none).
struct BulletRayHit
{
    float distance = -1.0f;
    int32_t colliderInstanceID = 0;
};
BulletRayHit BulletClosestHit(PhysicsBenchmarkWorld& world, const Ray& ray, float reach, BulletRayCast cast);
// One pass of every ray through Bullet's rayTest and through the engine's closest-hit query
// (default mask, the settings' trigger rule); each returns the number of hits.
int BulletClosestHitPass(PhysicsBenchmarkWorld& world, float reach, BulletRayCast cast);
int PhysicsClosestHitPass(PhysicsBenchmarkWorld& world, float reach);
