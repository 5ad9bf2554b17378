/*
 * Runs one path search at a time, spread over many calls. Start only records the request; Step
 * begins the search, advances it within the budget and stores the finished path, and TakeResult
 * hands that over and frees the slot. The request id ties these calls together, and status tells
 * Step which phase is due. The slot owns its query, which the two free functions create and
 * destroy.
 */
#include "Modules/AI/crowd/PathSearchSlot.h"

#include <new>

#include "Modules/AI/navmesh/NavMesh.h"

NavMeshQuery* CreateCrowdQuery(const NavMesh* mesh, int maxNodes)
{
    void* memory = AllocateWithLabel(sizeof(NavMeshQuery), alignof(NavMeshQuery), kMemAI, AllocateOptionMayFail, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    NavMeshQuery* query = new (memory) NavMeshQuery();
    if (NavMeshStatusFailed(query->Init(mesh, maxNodes)))
    {
        DestroyCrowdQuery(query);
        return nullptr;
    }
    return query;
}

void DestroyCrowdQuery(NavMeshQuery* query)
{
    if (query == nullptr)
        return;
    // Mirrors the placement new in CreateCrowdQuery: the destructor is called by hand and the
    // memory goes back under the same label.
    query->~NavMeshQuery();
    FreeWithLabel(query, kMemAI);
}

PathSearchSlot::~PathSearchSlot()
{
    Release();
}

void PathSearchSlot::Release()
{
    DestroyCrowdQuery(query);
    query = nullptr;
    resultPath.clear_dealloc();
    resultCount = 0;
    Cancel();
}

bool PathSearchSlot::Init(const NavMesh* mesh, int maxNodes, int newPageSize)
{
    Release();
    query = CreateCrowdQuery(mesh, maxNodes);
    if (query == nullptr)
        return false;
    // Must be above 0, since Step divides by it when the path grows.
    pageSize = newPageSize;
    resultPath.resize_uninitialized(pageSize);
    Cancel();
    return true;
}

int32_t PathSearchSlot::Start(NavMeshPolyRef start, NavMeshPolyRef end, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& searchFilter)
{
    if (requestID != 0)
        return 0;
    const int32_t id = nextID;
    nextID = id == -1 ? 1 : id + 1;
    requestID = id;
    startPoly = start;
    endPoly = end;
    startPoint = startPos;
    endPoint = endPos;
    status = 0;
    resultCount = 0;
    pollCount = 0;
    filter = searchFilter;
    return id;
}

int PathSearchSlot::Step(int budget)
{
    if (requestID == 0 || query == nullptr)
        return 0;
    if (status & (kNavMeshSuccess | kNavMeshFailure))
    {
        // An unclaimed result is dropped on the third poll after the search finished.
        if (pollCount == 2)
            Cancel();
        ++pollCount;
        return 0;
    }
    int used = 0;
    if (status == 0)
    {
        status = query->InitSlicedFindPath(startPoly, endPoly, startPoint, endPoint, filter);
        meshVersion = query->GetNavMesh() != nullptr ? query->GetNavMesh()->GetOffMeshConnectionChangeCount() : 0;
    }
    if (status & kNavMeshInProgress)
        status = query->UpdateSlicedFindPath(budget, &used);
    if (status & kNavMeshSuccess)
    {
        // Finalizing and copying yield new statuses, so the search's detail bits are saved here
        // and merged back below.
        const NavMeshStatus details = status & kNavMeshStatusDetailMask;
        int count = 0;
        NavMeshStatus last = query->FinalizeSlicedFindPath(&count);
        if (NavMeshStatusSucceed(last))
        {
            // Rounds up to whole pages: 70 polygons with a page size of 32 make (70 + 31) / 32 = 3
            // pages, 96 entries.
            if (count > int(resultPath.size()))
                resultPath.resize_uninitialized(size_t((count + pageSize - 1) / pageSize) * pageSize);
            last = query->GetPath(resultPath.data(), &count, int(resultPath.size()));
            resultCount = count;
        }
        status = last | details;
    }
    return used;
}

NavMeshStatus PathSearchSlot::TakeResult(int32_t id, NavMeshPolyRef* buffer, int capacity, int* count, Vector3f* end, int32_t* version)
{
    *count = 0;
    if (id != requestID || id == 0)
        return kNavMeshFailure;
    // Read before Cancel, which zeroes it. Cancel leaves the path, its count, the end point and
    // the mesh version alone, so they can still be copied afterwards.
    const NavMeshStatus taken = status;
    Cancel();
    const int copied = resultCount < capacity ? resultCount : capacity;
    for (int k = 0; k < copied; ++k)
        buffer[k] = resultPath[k];
    *count = copied;
    *end = endPoint;
    *version = (taken & kNavMeshOutOfNodes) ? 0 : meshVersion;
    return taken;
}
