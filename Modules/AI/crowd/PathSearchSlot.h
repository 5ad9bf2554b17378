#pragma once

#include <cstdint>

#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Runtime/Containers/DynamicArray.h"

// A query over mesh with maxNodes search nodes under the label "AI"; null when it cannot be made.
NavMeshQuery* CreateCrowdQuery(const NavMesh* mesh, int maxNodes);
// Accepts null.
void DestroyCrowdQuery(NavMeshQuery* query);

// The crowd's single sliced path search: started for one request at a time, stepped within a node
// budget, and holding its result until taken or until it expires three polls after finishing.
struct PathSearchSlot
{
    int32_t requestID = 0;  // 0 when idle
    Vector3f startPoint = Vector3f::zero;
    Vector3f endPoint = Vector3f::zero;
    NavMeshPolyRef startPoly = 0;
    NavMeshPolyRef endPoly = 0;
    dynamic_array<NavMeshPolyRef> resultPath {kMemDynamicArray};
    int32_t resultCount = 0;
    NavMeshStatus status = 0;  // 0 before the search starts
    int32_t pollCount = 0;     // polls since the search finished
    int32_t meshVersion = 0;   // the mesh's change counter when the search began
    QueryFilter filter;
    int32_t nextID = 1;
    int32_t pageSize = 32;  // the result path grows in multiples of it
    NavMeshQuery* query = nullptr;

    PathSearchSlot() = default;
    ~PathSearchSlot();
    PathSearchSlot(const PathSearchSlot&) = delete;
    PathSearchSlot& operator=(const PathSearchSlot&) = delete;

    // Replaces the slot's query by one over mesh; false when it cannot be made.
    bool Init(const NavMesh* mesh, int maxNodes, int newPageSize);
    void Release();
    // The request id, 0 while another request holds the slot.
    int32_t Start(NavMeshPolyRef start, NavMeshPolyRef end, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& searchFilter);
    // Advances the search by at most budget nodes; the nodes used.
    int Step(int budget);
    // Copies at most capacity polygons of request id's result and frees the slot. The status
    // (failure for another id); version 0 when the search ran out of nodes.
    NavMeshStatus TakeResult(int32_t id, NavMeshPolyRef* buffer, int capacity, int* count, Vector3f* end, int32_t* version);
    void Cancel()
    {
        requestID = 0;
        status = 0;
    }
};
