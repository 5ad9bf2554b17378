#pragma once

#include "Modules/AI/navmesh/NavMeshTypes.h"
#include "Runtime/Math/Vector3f.h"

class NavMesh;
class QueryFilter;

// Queries over a NavMesh: nearest polygons, closest points and heights. Read-only; never waits for
// the mesh's fences, so jobs may run them while no tile is added or removed.
class NavMeshQuery
{
public:
    explicit NavMeshQuery(const NavMesh* mesh) : m_Mesh(mesh) {}

    // The polygon passing the filter nearest to centre inside the box: one under the centre is
    // preferred when its point under the centre lies in the box. ref 0 when none.
    NavMeshStatus FindNearestPoly(const Vector3f& center, const Vector3f& extents, const QueryFilter& filter, NavMeshPolyRef* nearestRef, Vector3f* nearestPoint) const;
    NavMeshStatus ClosestPointOnPolyBoundary(NavMeshPolyRef ref, const Vector3f& position, Vector3f* closest) const;
    NavMeshStatus ClosestPointOnPoly(NavMeshPolyRef ref, const Vector3f& position, Vector3f* closest) const;
    // For ground polygons position is in the tile's local frame.
    NavMeshStatus GetPolyHeight(NavMeshPolyRef ref, const Vector3f& position, float* height) const;
    NavMeshStatus ProjectToPoly(Vector3f* projected, NavMeshPolyRef ref, const Vector3f& position) const;

    // Cost per unit of crossing a polygon or connection; negative costs count as 0 so that path
    // totals never fall. 0 for invalid references.
    static float GetCost(const NavMesh& mesh, const QueryFilter& filter, NavMeshPolyRef ref);

    const NavMesh* GetNavMesh() const { return m_Mesh; }

private:
    NavMeshStatus ClosestPointOnGround(NavMeshPolyRef ref, const Vector3f& position, bool onDetail, Vector3f* closest) const;
    // The point between a connection's end segment starts (or their middles) split in the ratio of
    // the position's distances to them.
    NavMeshStatus InterpolateAcrossConnection(NavMeshPolyRef ref, const Vector3f& position, bool fromMiddles, Vector3f* result) const;

    const NavMesh* m_Mesh;
};
