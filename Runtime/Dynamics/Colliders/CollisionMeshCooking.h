#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

namespace PhysicsKit
{
class BaseMesh;
}
class Mesh;
struct Matrix4x4f;
struct Vector3f;

// Cooking options of a mesh collider (m_CookingOptions).
enum MeshCookingOption : int32_t
{
    kCookingInflateConvex = 1 << 0,
    kCookingForFasterSimulation = 1 << 1,
    kCookingEnableMeshCleaning = 1 << 2,
    kCookingWeldColocatedVertices = 1 << 3,
    kCookingDefaultOptions = kCookingForFasterSimulation | kCookingEnableMeshCleaning | kCookingWeldColocatedVertices,
};

// Transform-type flags of the cooking calls (the Transform's world scale kind).
enum CookingTransformFlag : uint32_t
{
    kCookingNonUniformScale = 1 << 1,
    kCookingOddNegativeScale = 1 << 2,
};

// The mesh's positions and the triangle indices of its triangle submeshes in order; unless weld
// is set, vertices at exactly equal positions are merged first (remap gives each original
// vertex's merged index). False, with an error for a mesh whose vertex data is gone, when there
// is nothing to cook.
bool GatherCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap, bool weld);

// A convex or triangle kit mesh of the mesh (its positions through the matrix's 3x3 part when
// transformFlags is not zero), cooked with the options and skin width on the shared cooking
// object, whose parameters are put back afterwards. Null on failure.
PhysicsKit::BaseMesh* CookCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& matrix, uint32_t transformFlags, float skinWidth);
// The kit's cooked bytes of the mesh, as a hull or as triangles, for storing; empty on failure.
void CookConvexMeshToBuffer(Mesh& mesh, bool convex, bool inflate, bool platformFlag, dynamic_array<uint8_t>& bytes);
// A kit mesh read from cooked bytes; without bytes a zeroed buffer of length bytes is read.
PhysicsKit::BaseMesh* CreateMeshFromCookedBytes(bool convex, const uint8_t* bytes, uint32_t length);
