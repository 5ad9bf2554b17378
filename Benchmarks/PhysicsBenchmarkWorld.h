#pragma once

// One world of 1,000 static shapes in a 100-unit cube, built twice: as engine colliders in the
// physics scene and as a Bullet collision world with the same shapes at the same poses, the
// baseline that ray queries are measured against. Rays start inside the cube in every direction.
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Ray.h"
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

// Bullet's closest hit along the ray within reach: its distance, or -1 for none.
float BulletClosestHitDistance(PhysicsBenchmarkWorld& world, const Ray& ray, float reach);
// One pass of every ray through Bullet's rayTest and through the engine's closest-hit query
// (default mask, the settings' trigger rule); each returns the number of hits.
int BulletClosestHitPass(PhysicsBenchmarkWorld& world, float reach);
int PhysicsClosestHitPass(PhysicsBenchmarkWorld& world, float reach);
