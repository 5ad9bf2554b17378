#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector3f.h"

// The shape a carving obstacle cuts out of the tiles, in world space; copied by value into carve
// tasks.
struct CarvingVolume
{
    int32_t kind;       // NavMeshObstacle::Shape: 0 capsule, 1 box; any other value carves nothing
    Vector3f extents;   // scaled half-size; a capsule's x and z are its radius
    Vector3f position;  // world centre
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    MinMaxAABB bounds;  // centre -/+ the shape's world half-size
};
