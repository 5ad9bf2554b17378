#pragma once

#include "Modules/AI/navmesh/NavMeshNodePool.h"
#include "Modules/AI/navmesh/NavMeshTypes.h"
#include "Modules/AI/navmesh/QueryFilter.h"
#include "Runtime/Math/Vector3f.h"

class NavMesh;
struct NavMeshTile;

// Straight-path point flags.
enum : uint8_t
{
    kStraightPathStart = 1,
    kStraightPathEnd = 2,
    kStraightPathOffMeshConnection = 4,
};

struct NavMeshRaycastHit
{
    float t;             // fraction of the segment reached; 1 when the end was reached
    Vector3f normal;     // of the wall hit, zero when none
    float pathCost;
    NavMeshPolyRef lastPoly;
    NavMeshPolyRef hitPoly;  // the polygon the filter rejected beyond the wall, 0 at a true wall, lastPoly at the end
};

// Queries over a NavMesh: nearest polygons, closest points and heights, the sliced path search,
// straight paths and local surface queries. Never waits for the mesh's fences, so jobs may run
// them while no tile is added or removed. One thread at a time: the searches keep state here.
class NavMeshQuery
{
public:
    // The path search and the local queries need Init first.
    explicit NavMeshQuery(const NavMesh* mesh = nullptr) : m_Mesh(mesh) {}

    // Creates the small pool and, for maxNodes > 0, the main pool and the open list.
    // kNavMeshFailure | kNavMeshInvalidParam for more nodes than 16-bit indices can name,
    // kNavMeshFailure | kNavMeshOutOfMemory when memory runs out.
    NavMeshStatus Init(const NavMesh* mesh, int maxNodes);

    // Sliced path search: Init once, Update until no longer in progress, one Finalize, GetPath.
    NavMeshStatus InitSlicedFindPath(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter);
    NavMeshStatus UpdateSlicedFindPath(int maxIterations, int* doneIterations);
    NavMeshStatus FinalizeSlicedFindPath(int* pathCount);
    // Ends the search at the last polygon of existing that the search reached; the state stays
    // when none was reached.
    NavMeshStatus FinalizeSlicedFindPathPartial(int* pathCount, const NavMeshPolyRef* existing, int existingSize);
    // capacity must be at least 1. Sets 0x10 once the copy fills the buffer, also when exactly.
    NavMeshStatus GetPath(NavMeshPolyRef* path, int* pathCount, int capacity);
    // The shared edge (or its linked part) between two neighbours, in world space.
    NavMeshStatus GetPortalPoints(NavMeshPolyRef from, NavMeshPolyRef to, Vector3f* left, Vector3f* right) const;

    // Corner points through the corridor path, with flags and the reference entered at each.
    NavMeshStatus FindStraightPath(const Vector3f& startPos, const Vector3f& endPos, const NavMeshPolyRef* path, int pathSize,
        Vector3f* straightPath, uint8_t* straightPathFlags, NavMeshPolyRef* straightPathRefs, int* straightPathCount, int maxStraightPath) const;

    // Local surface queries.
    NavMeshStatus MoveAlongSurface(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
        Vector3f* resultPos, NavMeshPolyRef* visited, int* visitedCount, int maxVisitedSize);
    NavMeshStatus Raycast(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
        NavMeshRaycastHit* hit, NavMeshPolyRef* path, int* pathCount, int maxPath) const;
    NavMeshStatus FindLocalNeighbourhood(NavMeshPolyRef startRef, const Vector3f& centerPos, const QueryFilter& filter, float radius,
        NavMeshPolyRef* resultRef, NavMeshPolyRef* resultParent, int* resultCount, int maxResult);
    // Segments are (start, end) pairs in the tile's local frame; segmentRefs (optional) gets 0 for a
    // wall, else the polygon behind the portal.
    NavMeshStatus GetPolyWallSegments(NavMeshPolyRef ref, const QueryFilter& filter, Vector3f* segmentVerts, NavMeshPolyRef* segmentRefs,
        int* segmentCount, int maxSegments) const;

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
    const NavMeshNodePool& GetNodePool() const { return m_NodePool; }

private:
    struct SlicedSearch
    {
        NavMeshStatus status;
        NavMeshNode* lastBestNode;
        NavMeshNode* pathHead;
        float lastBestNodeCost;  // smallest heuristic seen
        NavMeshPolyRef startRef;
        NavMeshPolyRef endRef;
        Vector3f startPos;
        Vector3f endPos;
        QueryFilter filter;
    };

    void ResetSearch();
    // currentTile: the tile of a ground node, null for a connection. Defined inline beside the
    // search loop, its only caller.
    inline void ExpandNode(NavMeshNode* current, const NavMeshTile* currentTile, NavMeshPolyRef parentRef);
    // Turns the parent chain ending at node into forward links from the start; the chain length.
    int ReverseChain(NavMeshNode* node);
    int AppendPortals(int startIndex, int endIndex, const NavMeshPolyRef* path, int count, const Vector3f& target,
        Vector3f* points, uint8_t* flags, NavMeshPolyRef* refs, int capacity) const;

    NavMeshStatus ClosestPointOnGround(NavMeshPolyRef ref, const Vector3f& position, bool onDetail, Vector3f* closest) const;
    // The point between a connection's end segment starts (or their middles) split in the ratio of
    // the position's distances to them.
    NavMeshStatus InterpolateAcrossConnection(NavMeshPolyRef ref, const Vector3f& position, bool fromMiddles, Vector3f* result) const;

    const NavMesh* m_Mesh;
    SlicedSearch m_Search {};
    NavMeshNodePool m_TinyNodePool;
    NavMeshNodePool m_NodePool;
    NavMeshNodeQueue m_OpenList;
};
