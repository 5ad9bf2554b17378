#pragma once

#include "Modules/AI/carving/DynamicMesh.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

struct CarvingVolume;
struct DetailMesh;
struct NavMeshDataHeader;

// Carve hulls: a carving volume as a convex hull of planes in tile space (points relative to the
// tile centre), and its footprints: the x/z hulls of the detail triangles it cuts, one per island of
// touched polygons. A point q is inside a plane when normal . q + distance <= 0.

constexpr int kCarveMaxVolumePoints = 34;

// The vertical plane of the x/z edge a -> b, inside on the right of a clockwise outline; a zero
// plane (everything inside) for an edge of length 1e-5 or less.
Plane VerticalEdgePlane(const Vector3f& a, const Vector3f& b);

// The volume's points relative to center: 8 for a box, 34 for a capsule, 0 for any other kind.
int GetCarveVolumePoints(const CarvingVolume& volume, const Vector3f& center, Vector3f* points);

// The volume's hull grown by the agent radius, reaching an agent height below it. False, and no
// planes, when the grown outline has fewer than three points.
bool BuildCarveHull(dynamic_array<Plane>& planes, const CarvingVolume& volume, const Vector3f& center, const Vector3f* points,
    int count, float height, float radius);

// The box, relative to center, in which a volume's hull can touch the tile.
MinMaxAABB GetCarveSearchBox(const CarvingVolume& volume, const Vector3f& center, float height, float radius);

// Appends one footprint per island of polygons (of the tile whose header is given) that the search
// box touches; islands whose detail triangles the hull misses keep no polygons.
void BuildDetailHulls(dynamic_array<DynamicMesh::DetailHull>& footprints, const dynamic_array<Plane>& planes,
    const MinMaxAABB& searchBox, const DetailMesh& mesh, const NavMeshDataHeader& header, const Vector3f& center, float tolerance);

// Removes vertices closer than tolerance to the segment joining their neighbours; stops at two.
void SimplifyPolygon2D(dynamic_array<Vector2f>& polygon, float tolerance);

// Keeps the part of a convex polygon inside all planes; empty once a plane has every point outside.
// scratch is reused storage.
void ClipPolygonByPlanes(dynamic_array<Vector3f>& points, const Plane* planes, int planeCount, dynamic_array<Vector3f>& scratch);
