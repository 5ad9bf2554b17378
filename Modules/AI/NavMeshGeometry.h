#pragma once

#include "Modules/AI/navmesh/NavMeshTypes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

// Small geometric helpers of the navigation mesh, its queries, the crowd and carving. y is up; the
// "XZ" forms ignore y.

// Squared x-z distance from p to segment a-b; t receives the closest point's parameter (0 for a
// degenerate segment). Inline: the path search's heuristic calls it for every outline edge.
inline float SegmentDistanceSqrXZ(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSqr = dx * dx + dz * dz;
    t = lengthSqr != 0.0f ? (dx * (p.x - a.x) + dz * (p.z - a.z)) / lengthSqr : 0.0f;
    // Two one-sided clamps, which compile without branches.
    t = t < 0.0f ? 0.0f : t;
    t = t > 1.0f ? 1.0f : t;
    const float ex = a.x + t * dx - p.x;
    const float ez = a.z + t * dz - p.z;
    return ex * ex + ez * ez;
}
// The same in three dimensions.
float SegmentDistanceSqr(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t);

// Whether p lies over triangle a-b-c in x-z (with a 1e-4 margin in barycentric terms); height gets
// the triangle's height there only when it does.
bool TriangleHeightAt(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& height);

// Clips segment p0-p1 by a convex polygon in x-z. tmin and tmax bound the part inside; the edges
// (index of their first vertex) where it enters and leaves, -1 when it starts or ends inside.
bool ClipSegmentByPolygonXZ(const Vector3f& p0, const Vector3f& p1, const Vector3f* vertices, int vertexCount,
    float& tmin, float& tmax, int& entryEdge, int& exitEdge);

// Keeps the part of a convex polygon of at most 6 vertices on the side where dot(p, normal) +
// offset >= 0 (a NaN distance counts as outside); output needs room for count + 1 vertices. The
// number written; 0 for a count of 0 or less.
int ClipPolygonByPlane(const Vector3f* input, int count, Vector3f* output, const Vector3f& normal, float offset);

// Replaces the start of path up to the last polygon it shares with visited (searched from the end
// of both) by visited's entries before that polygon. Whether the path changed.
bool SplicePathShortcut(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int visitedCount);
// After a move along visited: the path starts with visited reversed from its end back to the
// shared polygon, then goes on after that polygon. Whether the path changed.
bool SplicePathAfterMove(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int visitedCount);
