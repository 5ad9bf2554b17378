#pragma once

#include <cstdint>

#include "Modules/AI/navmesh/NavMeshTypes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

class NavMesh;
class NavMeshQuery;
class QueryFilter;

enum : uint8_t
{
    kCorridorValid = 1 << 0,
    kCorridorPartial = 1 << 1,  // the path stops short of the destination polygon
};

// The polygons an agent walks through, from the one under it to the one holding its target.
struct PolygonCorridor
{
    Vector3f position;  // the agent's point on the first polygon
    Vector3f target;    // end point on the last polygon
    dynamic_array<NavMeshPolyRef> path;  // first polygon first; a 0 entry means no polygon
    uint8_t flags;
    int32_t meshVersion;  // the mesh's change counter when the path was made; 0 means stale
    const NavMesh* mesh;

    PolygonCorridor();

    NavMeshPolyRef FirstPoly() const { return path.empty() ? 0 : path[0]; }
    NavMeshPolyRef LastPoly() const { return path.empty() ? 0 : path.back(); }
    bool IsValid() const { return (flags & kCorridorValid) != 0; }
    bool IsPartial() const { return (flags & kCorridorPartial) != 0; }
    int32_t CurrentMeshVersion() const;

    // A polygon of 0 clears the corridor.
    void Reset(NavMeshPolyRef polygon, const Vector3f& point);
    void Clear();
    // The target is moved onto the last polygon; the mesh version stays.
    void SetPath(const Vector3f& newTarget, const NavMeshPolyRef* polygons, int count, bool partial, const NavMeshQuery& query);
    // Moves the corridor position over the surface towards point; unchanged on failure.
    void SlideTo(const Vector3f& point, NavMeshQuery& query, const QueryFilter& filter);
    // Up to maxCorners straight-path corners, ending at the first off-mesh link corner. The query's
    // status, with the partial bit of the straight path.
    NavMeshStatus ComputeCorners(Vector3f* corners, uint8_t* cornerFlags, NavMeshPolyRef* cornerPolys, int* count, int maxCorners,
        const NavMeshQuery& query) const;
    // Through the corners to the end; infinity when the last corner is not the path end.
    float LengthThroughCorners(const Vector3f& point, int count, const uint8_t* cornerFlags, const Vector3f* corners) const;
    // Cuts the path start short when a straight line from the position to point crosses it.
    void StraightenTowards(const Vector3f& point, const NavMeshQuery& query, const QueryFilter& filter);
    // A small search from the first towards the last polygon that shortens the path's start.
    void ShortcutStart(NavMeshQuery& query, const QueryFilter& filter);
    void SnapToEnd();
    // Drops the link and what precedes it; the position becomes the link's end.
    bool CrossLink(NavMeshPolyRef link, const Vector3f& agentPosition, const NavMesh& navMesh, Vector3f* linkStart, Vector3f* linkEnd);
};
