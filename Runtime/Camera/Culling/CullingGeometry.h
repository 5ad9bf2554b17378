#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Geometry/Ray.h"
#include "Runtime/Math/Geometry/Sphere.h"
#include "Runtime/Math/Vector2f.h"

class GameObject;
struct Matrix4x4f;
struct Quaternionf;

// Geometric kernels shared by culling, light culling, shadow fitting and the other users of
// bounds. Pure functions: none keeps state, and only ClipFrustumAndExtrudeToBounds allocates (it
// appends to the caller's array). Planes keep the side where Dot(normal, p) + distance >= 0; a
// box or sphere exactly touching a plane counts as inside it. The strict or inclusive
// comparisons below are part of each contract: culling at the boundary depends on them.

// Box transforms

// Rotates the box's centre and adds the position; the extent becomes |R| times the extent.
AABB TransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The same into the frame of the rotation and position.
AABB InverseTransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The centre transformed by the matrix; the extent becomes |M| times the extent (3x3 part).
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
// The min-max box of the eight transformed corners.
MinMaxAABB TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix);
// The same for a centre-extent box, answered as centre and extent.
AABB TransformAABBCornersToAABB(const AABB& box, const Matrix4x4f& matrix);
// The eight corners, x changing fastest, then y, then z.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);

// Point and box tests

// Squared distance from the point to the nearest point of the box; zero inside or on a face.
float AABBDistanceSquared(const Vector3f& point, const AABB& box);
// Inclusive on every axis: a point on a face is inside.
bool IsPointInAABB(const AABB& box, const Vector3f& point);
// Inclusive: an inner box sharing a face with the outer one is inside it.
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer);
// Strict: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Inclusive: boxes that touch intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Inclusive on every axis.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// The overlap of two intersecting boxes; out is untouched when they do not intersect.
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
// Strict: a sphere that only touches the box misses it.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);

// Plane tests

// False as soon as the box lies wholly on the negative side of one plane, tested in order;
// true for count <= 0.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
// The same against the six planes of a frustum.
bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6]);
// Tests plane k only where bit k of the mask is set; mask 0 gives true.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);

// Four planes side by side: lane i of each vector belongs to plane 4g + i of group g.
struct PackedPlaneGroup
{
    Float4 normalX;
    Float4 normalY;
    Float4 normalZ;
    Float4 distance;
};

enum : int32_t
{
    kMaxPackedPlaneGroups = 4,
    kMaxPackedPlanes = kMaxPackedPlaneGroups * 4,
};

// Planes regrouped four at a time for four-wide tests; lanes past the plane count repeat the
// last plane, so they never change an answer.
struct PackedPlanes
{
    PackedPlaneGroup groups[kMaxPackedPlaneGroups];
};

// Whether a box, its centre and extent splat across the lanes, lies on the kept side of all four
// planes of the group: for each, Dot(n, c) + d + |n.x| e.x + |n.y| e.y + |n.z| e.z >= 0.
inline bool PackedGroupKeepsBox(const PackedPlaneGroup& group, Float4 centerX, Float4 centerY, Float4 centerZ, Float4 extentX, Float4 extentY, Float4 extentZ)
{
    const Float4 distance = group.normalX * centerX + group.normalY * centerY + group.normalZ * centerZ + group.distance;
    const Float4 furthest = distance + AbsFloat4(group.normalX) * extentX + AbsFloat4(group.normalY) * extentY + AbsFloat4(group.normalZ) * extentZ;
    return !AnyLaneSet(furthest < 0.0f);
}

inline bool PackedGroupKeepsBox(const PackedPlaneGroup& group, const AABB& box)
{
    return PackedGroupKeepsBox(group, SplatFloat4(box.m_Center.x), SplatFloat4(box.m_Center.y), SplatFloat4(box.m_Center.z), SplatFloat4(box.m_Extent.x), SplatFloat4(box.m_Extent.y), SplatFloat4(box.m_Extent.z));
}

// Packs count planes and returns the packed count: the smallest multiple of 4 not below count
// (0 for none). At most kMaxPackedPlanes planes are taken.
int PackPlanesForSIMD(const Plane* planes, int count, PackedPlanes& out);
// The same into groupCapacity groups; planes that do not fit are left out of the packed count.
int PackPlanesForSIMD(const Plane* planes, int count, PackedPlaneGroup* out, int groupCapacity);
// The box against ceil(planeCount / 4) packed groups; true for planeCount <= 0.
bool IntersectAABBPackedPlanes(const AABB& box, const PackedPlanes& planes, int planeCount);
// False when the centre lies further than the radius behind any plane (equality is inside).
bool IntersectSpherePackedPlanes(const Sphere& sphere, const PackedPlanes& planes, int planeCount);
// How far the point lies outside the nearest violated plane: among the planes it is behind, the
// smallest such distance; 0 when it is inside every plane.
float MinOutsideDistanceToPlanes(const Vector3f& point, const Plane* planes, int count);

// Frustums and slices. Eight corners always come in this order: the near face (-1,-1), (1,-1),
// (1,1), (-1,1) of clip space, then the far face in the same order.

// The corners of the frustum of a world-to-clip matrix, given its inverse; a corner whose w
// is within 1e-7 of zero becomes the origin.
void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
// The part of a frustum between two fractions of its depth (0 near, 1 far).
void InterpolateFrustumSlice(const Vector3f corners[8], Vector3f out[8], float nearFraction, float farFraction);
// A sphere around a frustum slice, from the diagonals of its near and far faces.
void CalculateSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// The sphere through four points. Coplanar points have none; they get a sphere around the points
// instead (the centre of their box, the distance to the furthest point).
void CalculateSphereThrough4Points(const Vector3f points[4], Vector3f& center, float& radius);
// The apex (point 0) and far corners (1-4) of a spot light's pyramid.
void GetSpotLightPyramidPoints(const Matrix4x4f& lightMatrix, Vector3f points[5], float range, float cotangent);

enum : int32_t
{
    kMaxClipSpacePolygons = 8,
    kMaxClipSpaceVertices = 64,  // per clipping stage
};

// The normalised-device box of polygons (vertexCounts[i] points each, one after the other) seen
// through a world-to-clip matrix, clipped against w >= 0 and the near plane and clamped to the
// unit cube; the empty box (+infinity, -infinity) when nothing is in view. Polygons past
// kMaxClipSpacePolygons and vertices past kMaxClipSpaceVertices are not considered.
void CalculateClipSpaceBoundsOfPolygons(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount, const Matrix4x4f& worldToClip, MinMaxAABB& out);

// Polygons and rays

// The point where the segment a-b crosses the plane; false when parallel (|Dot(n, b - a)| <= 1e-6)
// or when the crossing is outside the segment.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);
// Keeps the part of the polygon on the positive side of the plane in outVertices (room for
// 2 x vertexCount points) and appends every crossing point to capVertices (room for vertexCount
// more), which the caller uses to close a clipped solid. False when nothing is left.
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int& outCount, Vector3f* outVertices, int& capCount, Vector3f* capVertices);
// Clips the solid of a frustum slice to the bounds and appends each remaining point followed by
// where a ray from it against the light direction leaves the bounds.
void ClipFrustumAndExtrudeToBounds(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& bounds, dynamic_array<Vector3f>& out);
// Only planes facing the ray are hit: the distance t > 0 along the ray.
bool IntersectRayPlaneFront(const Ray& ray, const Plane& plane, float& t);
// The nearest facing plane the ray hits and its distance; -1 and index -1 when none.
float IntersectRayPlanesNearest(const Ray& ray, const Plane* planes, int count, int& index);
// Both faces hit; t >= 0 along the ray.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
Vector2f ClosestPointOnSegment2D(const Vector2f& point, const Vector2f& a, const Vector2f& b);

// Transform flags of a render node: the matrix scales uniformly or not at all.
enum : uint32_t
{
    kTransformUniformScale = 1,
    kTransformNonUniformScale = 2,
};
// A world-space sphere against a local box under a world matrix with the given scale flags.
bool IntersectSphereOrientedBox(const AABB& localBox, const Matrix4x4f& worldMatrix, uint32_t transformFlags, const Sphere& sphere);

// Renderer bounds

// The world bounds of the game object's first renderer; false and a zero box without one.
bool GetGameObjectRendererWorldAABB(GameObject& gameObject, AABB& out);
AABB GetGameObjectRendererWorldAABB(GameObject& gameObject);
// The first renderer's local bounds in the frame of the transform it renders with (a static
// batch's root when batched); false and a zero box without a renderer or with zero-size bounds.
bool GetRendererLocalAABB(GameObject& gameObject, AABB& out);
