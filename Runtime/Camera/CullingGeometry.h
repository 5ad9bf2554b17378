#pragma once

#include <cstdint>

#include "Runtime/Math/AABB.h"

struct Matrix4x4f;
struct Quaternionf;

// Box kernels shared by culling, navigation and the other users of bounds. Pure functions; none
// allocates.

// Rotates the box's centre and adds the position; the extent becomes |R| times the extent.
AABB TransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The same into the frame of the rotation and position.
AABB InverseTransformAABBByQuaternion(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The centre transformed by the matrix; the extent becomes |M| times the extent (3x3 part).
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
// The min-max box of the eight transformed corners.
MinMaxAABB TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix);

// Inclusive on every axis: touching boxes intersect, a point on a face is inside.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IsPointInAABB(const AABB& box, const Vector3f& point);
// Squared distance from the point to the nearest point of the box; zero inside or on a face.
float AABBDistanceSquared(const Vector3f& point, const AABB& box);

// light culling needs these
struct Plane;
// Among the planes the point lies outside of (signed distance e < 0), the e closest to 0 as -e;
// 0 when it is inside every plane or count <= 0. No square roots.
float MinOutsideDistanceToPlanes(const Vector3f& point, const Plane* planes, int count);
// The apex (the matrix's translation), then the four far corners at range along column 2,
// spread by range / cotangent along columns 0 and 1: (-,-), (+,-), (+,+), (-,+).
void GetSpotLightPyramidPoints(const Matrix4x4f& lightMatrix, Vector3f out[5], float range, float cotangent);
// Clip-space bounds of convex polygons (at most 8 of at most 64 vertices): clipped against w >= 0
// and z + w >= 0, divided by w, clamped to -1..1. Entirely outside gives min +inf, max -inf.
MinMaxAABB CalculateClipSpaceBoundsOfPolygons(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount, const Matrix4x4f& worldToClip);
