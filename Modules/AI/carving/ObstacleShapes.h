#pragma once

#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

// Geometry of navigation obstacles (boxes and capsules with half-extents e along axes X, Y, Z):
// world bounds, corners, and footprints inside the horizontal band lo..hi of the caller's frame.
// 2D points are (x, z) pairs held as Vector2f (x, y = z). A capsule's radius is max(e.x, e.z) and
// its axis Y.

constexpr int kBoxSlicePoints = 12;

Vector3f CapsuleBounds(const Vector3f& e, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
Vector3f BoxBounds(const Vector3f& e, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
// Corner i takes +e along X, Y, Z where bits 0, 1, 2 of i are set.
void BoxCorners(Vector3f* corners, const Vector3f& centre, const Vector3f& e, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
// The corners strictly inside the band and the edges' crossings of its planes; at most 12.
int SliceBoxPoints(Vector2f* points, const Vector3f* corners, float lo, float hi);
// The clockwise hull of the box's band slice and its edges moved outward by r (edge k from
// hull[k] to hull[k + 1], as pairs in offsetEdges); both need room for 13. 0 when the band misses.
int BoxSliceHull(Vector2f* offsetEdges, Vector2f* hull, const Vector3f* corners, float lo, float hi, float r);
// Whether a disc of radius r at p overlaps the footprint, and by how much.
bool PenetrationInHull(float* depth, const Vector3f* corners, const Vector2f& p, float r, float lo, float hi);
bool PenetrationInPolygon(float* depth, const Vector2f* hull, int count, const Vector2f& p, float r);
// 0: the band misses; 1: one disc a of radius rho; 2: the segment a-b widened by rho.
int CapsuleSlice(Vector2f* a, Vector2f* b, float* rho, const Vector3f& centre, const Vector3f& e, const Vector3f& yAxis, float lo, float hi);
bool PenetrationInCapsule(float* depth, const Vector3f& centre, const Vector3f& e, const Vector3f& yAxis, const Vector2f& p, float r, float lo, float hi);
