/*
 * Runs an A* search over navmesh polygons in slices, so that one request can be spread over
 * several calls. InitSlicedFindPath opens the start polygon, UpdateSlicedFindPath pops the
 * cheapest nodes and passes them to ExpandNode, a finalise call turns parent links into a chain
 * from the start, and GetPath copies it out. The order matters because these steps share m_Search,
 * the node pool and the open list. The mesh may change between slices, so references are checked
 * again before use. GetPortalPoints finds the segment shared by two linked polygons and also
 * serves the search.
 */
#include "Modules/AI/navmesh/NavMeshQuery.h"

#include <cfloat>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshPolyGeometry.h"
#include "Modules/AI/navmesh/NavMeshPolyOutline.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
// Keeps the straight-line estimate slightly under the real distance: 10 units count as 9.99.
constexpr float kHeuristicScale = 0.999f;
constexpr int kTinyNodePoolSize = 64;
constexpr int kTinyNodeHashSize = 32;

// The tile of a ground reference, as NavMesh::GetGroundTile finds it. A reference into the tile
// of a known valid one (bits 16-63 alike: kind, slot and salt) only needs its polygon index
// checked, which most neighbours and parents of a search allow.
inline const NavMeshTile* GroundTileBeside(const NavMesh& mesh, NavMeshPolyRef ref, NavMeshPolyRef knownRef, const NavMeshTile* knownTile)
{
    // In the known tile the index alone decides: one at or past polyCount gives null without a
    // second lookup in the mesh.
    if (knownTile != nullptr && (ref >> 16) == (knownRef >> 16))
        return int32_t(DecodePolyIndex(ref)) < knownTile->header->polyCount ? knownTile : nullptr;
    return mesh.GetGroundTile(ref);
}

// Replaces the state bits but keeps the details gathered on the way: in progress with out-of-nodes
// becomes success with out-of-nodes.
NavMeshStatus KeepDetail(NavMeshStatus status, NavMeshStatus top)
{
    return (status & kNavMeshStatusDetailMask) | top;
}

// The part of the owner's edge that a ground link covers, in world space.
inline void GroundPortal(const NavMeshTile& tile, const NavMeshPoly& poly, const NavMeshLink& link, Vector3f* left, Vector3f* right)
{
    // The last edge closes the outline: in a quad, edge 3 runs from vertex 3 back to vertex 0.
    const int next = link.edge + 1 < poly.vertCount ? link.edge + 1 : 0;
    const Vector3f a = tile.verts[poly.verts[link.edge]];
    const Vector3f b = tile.verts[poly.verts[next]];
    Vector3f localLeft = a;
    Vector3f localRight = b;
    // bmin and bmax are in 255ths of the edge. On an edge 2 long, 0 to 127 covers the first 2 *
    // 127 / 255, about 0.996. Links with side 0xFF, or with the full range, keep the exact
    // vertices.
    if (link.side != 0xFF && (link.bmin != 0 || link.bmax < 255))
    {
        const float tmax = link.bmax / 255.0f;
        localLeft = a + (b - a) * (link.bmin / 255.0f);
        localRight = a + (b - a) * (tmax < 1.0f ? tmax : 1.0f);
    }
    *left = NavMeshTileToWorld(tile, localLeft);
    *right = NavMeshTileToWorld(tile, localRight);
}
}

// The mesh pointer is stored but not read here, so null is accepted. The mesh is replaced and the
// search reset before the arguments are checked, so a refused call does both as well. With
// maxNodes 0 the main node pool and the open list are not set up.
NavMeshStatus NavMeshQuery::Init(const NavMesh* mesh, int maxNodes)
{
    m_Mesh = mesh;
    ResetSearch();
    if (maxNodes < 0 || maxNodes > kNavMeshMaxNodes)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (!m_TinyNodePool.Init(kTinyNodePoolSize, kTinyNodeHashSize))
        return kNavMeshFailure | kNavMeshOutOfMemory;
    if (maxNodes > 0)
    {
        // At least one bucket even for tiny pools.
        const int hashSize = int(NextPowerOfTwo(uint32_t(maxNodes / 4 > 1 ? maxNodes / 4 : 1)));
        if (!m_NodePool.Init(maxNodes, hashSize) || !m_OpenList.Init(maxNodes + 1))
            return kNavMeshFailure | kNavMeshOutOfMemory;
    }
    return kNavMeshSuccess;
}

// Clears the request and its result but leaves the filter and the nodes, which InitSlicedFindPath
// replaces. Status 0 lacks the in-progress bit, so an update after a reset returns at once.
void NavMeshQuery::ResetSearch()
{
    m_Search.status = 0;
    m_Search.lastBestNode = nullptr;
    m_Search.pathHead = nullptr;
    m_Search.lastBestNodeCost = 0.0f;
    m_Search.startRef = 0;
    m_Search.endRef = 0;
    m_Search.startPos = Vector3f::zero;
    m_Search.endPos = Vector3f::zero;
}

NavMeshStatus NavMeshQuery::InitSlicedFindPath(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter)
{
    ResetSearch();
    // Failure is the default, so an early return leaves a search that the later calls refuse.
    m_Search.status = kNavMeshFailure;
    m_Search.startRef = startRef;
    m_Search.endRef = endRef;
    m_Search.startPos = startPos;
    m_Search.endPos = endPos;
    m_Search.filter = filter;

    if (startRef == 0 || endRef == 0 || !m_Mesh->IsValidPolyRef(startRef) || !m_Mesh->IsValidPolyRef(endRef))
    {
        m_Search.status = kNavMeshFailure | kNavMeshInvalidParam;
        return m_Search.status;
    }
    // The start alone is tested here. An end that the filter excludes is skipped as a neighbour
    // during expansion, so the search then finishes with a partial path.
    if (!filter.PassFilter(m_Mesh->GetPolyFlags(startRef)))
        return m_Search.status;
    // No node is made for this case; the finalise calls and GetPath compare the two references
    // again and answer with one polygon.
    if (startRef == endRef)
    {
        m_Search.status = kNavMeshSuccess;
        return m_Search.status;
    }

    // Nodes are found by reference, so those of an earlier search would pass for visited ones if
    // they stayed.
    m_NodePool.Clear();
    m_OpenList.Clear();
    NavMeshNode* start = m_NodePool.GetNode(startRef);
    if (start == nullptr)
    {
        m_Search.status = kNavMeshFailure | kNavMeshOutOfMemory;
        return m_Search.status;
    }
    // The estimate starts from the point of the start polygon nearest to the end, not from
    // startPos. The call's status is ignored, hence the initial value.
    Vector3f closest = startPos;
    ClosestPointOnPoly(startRef, endPos, &closest);
    const float heuristic = Magnitude(endPos - closest) * kHeuristicScale;
    start->pos = startPos;
    start->cost = 0.0f;
    start->total = heuristic;
    start->flags = kNavMeshNodeOpen;
    m_OpenList.Push(start);

    m_Search.status = kNavMeshInProgress;
    // The start counts as the best node until a neighbour has a smaller heuristic, so finalising
    // has a node to end on even before the first update.
    m_Search.lastBestNode = start;
    m_Search.lastBestNodeCost = heuristic;
    return m_Search.status;
}

// Expands up to maxIterations nodes and returns in progress if the budget runs out first.
// doneIterations may be null; it counts popped nodes, including the one that ends the search.
NavMeshStatus NavMeshQuery::UpdateSlicedFindPath(int maxIterations, int* doneIterations)
{
    if (doneIterations)
        *doneIterations = 0;
    if ((m_Search.status & kNavMeshInProgress) == 0)
        return m_Search.status;
    // Between two calls the mesh may have lost the tile of either polygon, which ends the search.
    if (!m_Mesh->IsValidPolyRef(m_Search.startRef) || !m_Mesh->IsValidPolyRef(m_Search.endRef))
    {
        m_Search.status = kNavMeshFailure;
        return m_Search.status;
    }

    int iterations = 0;
    while (iterations < maxIterations && !m_OpenList.Empty())
    {
        NavMeshNode* best = m_OpenList.Pop();
        best->flags = (best->flags & ~kNavMeshNodeOpen) | kNavMeshNodeClosed;
        ++iterations;
        // The end is accepted when popped, not when first reached, so a cheaper way to it found
        // while it waits on the open list still counts.
        if (best->id == m_Search.endRef)
        {
            m_Search.lastBestNode = best;
            m_Search.status = KeepDetail(m_Search.status, kNavMeshSuccess);
            if (doneIterations)
                *doneIterations = iterations;
            return m_Search.status;
        }
        // Parent index 0 means no parent, which is how the start node is marked.
        const NavMeshNode* parent = m_NodePool.GetNodeAtIndex(best->flags & kNavMeshNodeParentMask);
        const NavMeshPolyRef parentRef = parent ? parent->id : 0;
        // The node's tile is found once here, for the check and for the expansion.
        const NavMeshTile* bestTile = m_Mesh->GetGroundTile(best->id);
        // Off-mesh nodes have no ground tile and take the second check; ground nodes pass on the
        // tile already found.
        const bool bestValid = bestTile != nullptr || m_Mesh->IsValidPolyRef(best->id);
        const bool parentValid = parentRef == 0 || GroundTileBeside(*m_Mesh, parentRef, best->id, bestTile) != nullptr || m_Mesh->IsValidPolyRef(parentRef);
        if (!bestValid || !parentValid)
        {
            m_Search.status = kNavMeshFailure;
            if (doneIterations)
                *doneIterations = iterations;
            return m_Search.status;
        }
        ExpandNode(best, bestTile, parentRef);
    }
    // An empty list is a success even if the end was not reached. Finalising detects that by
    // comparing the best node with endRef.
    if (m_OpenList.Empty())
        m_Search.status = KeepDetail(m_Search.status, kNavMeshSuccess);
    if (doneIterations)
        *doneIterations = iterations;
    return m_Search.status;
}

// Inlined into the search loop, its only caller: no call per expanded node.
[[gnu::always_inline]] void NavMeshQuery::ExpandNode(NavMeshNode* current, const NavMeshTile* currentTile, NavMeshPolyRef parentRef)
{
    const QueryFilter& filter = m_Search.filter;
    // Kept in locals: the node writes below could otherwise alias them.
    const Vector3f endPos = m_Search.endPos;
    const NavMeshPolyRef endRef = m_Search.endRef;
    const Vector3f currentPos = current->pos;
    const uint32_t currentIndex = m_NodePool.GetNodeIndex(current);
    float lastBestNodeCost = m_Search.lastBestNodeCost;
    NavMeshNode* lastBestNode = m_Search.lastBestNode;

    const NavMeshPoly* currentPoly = nullptr;
    const NavMeshLink* link = nullptr;
    if (currentTile != nullptr)
    {
        const uint32_t polyIndex = DecodePolyIndex(current->id);
        currentPoly = &currentTile->polys[polyIndex];
        link = currentTile->polyLinks != nullptr ? m_Mesh->GetLink(currentTile->polyLinks[polyIndex]) : nullptr;
    }
    else
    {
        link = m_Mesh->GetFirstLink(current->id);
    }
    // The cost of a ground polygon is its area's, never below 0.
    const float areaCost = currentPoly ? filter.GetAreaCost(currentPoly->area) : 0.0f;
    const float currentCost = currentPoly ? (areaCost > 0.0f ? areaCost : 0.0f) : GetCost(*m_Mesh, filter, current->id);

    for (; link != nullptr; link = m_Mesh->GetLink(link->next))
    {
        const NavMeshPolyRef neighbourRef = link->ref;
        // Going straight back to the parent cannot shorten a path, so that link is dropped before
        // any lookup.
        if (neighbourRef == 0 || neighbourRef == parentRef)
            continue;
        // Ground neighbours are looked up once for their flags and their outline.
        const NavMeshTile* neighbourTile = nullptr;
        const NavMeshPoly* neighbourPoly = nullptr;
        uint32_t neighbourFlags = 0;
        if (DecodePolyKind(neighbourRef) == kPolyKindGround)
        {
            neighbourTile = GroundTileBeside(*m_Mesh, neighbourRef, current->id, currentTile);
            if (neighbourTile == nullptr)
                continue;
            neighbourPoly = &neighbourTile->polys[DecodePolyIndex(neighbourRef)];
            neighbourFlags = neighbourPoly->flags;
        }
        else
        {
            neighbourFlags = m_Mesh->GetPolyFlags(neighbourRef);
        }
        // Filtering comes before GetNode so that excluded polygons use up no nodes of the pool.
        if (!filter.PassFilter(neighbourFlags))
            continue;
        NavMeshNode* neighbour = m_NodePool.GetNode(neighbourRef);
        // With the pool full, polygons that already have a node can still be improved, so the
        // search goes on and only records the shortage.
        if (neighbour == nullptr)
        {
            m_Search.status |= kNavMeshOutOfNodes;
            continue;
        }
        // A new node has neither flag. One that is dropped below for lack of a portal or a closest
        // point stays that way and is treated as new at the next link to it.
        const bool visited = (neighbour->flags & (kNavMeshNodeOpen | kNavMeshNodeClosed)) != 0;
        Vector3f neighbourPos;
        if (visited)
        {
            // The position is fixed by the link that first reached the polygon; a cheaper parent
            // found later keeps it.
            neighbourPos = neighbour->pos;
        }
        else
        {
            Vector3f left, right;
            if (currentPoly != nullptr && neighbourPoly != nullptr)
            {
                GroundPortal(*currentTile, *currentPoly, *link, &left, &right);
            }
            else
            {
                // Apart, so that the ground case keeps its points in registers.
                Vector3f connectionLeft, connectionRight;
                if (NavMeshStatusFailed(GetPortalPoints(current->id, neighbourRef, &connectionLeft, &connectionRight)))
                    continue;
                left = connectionLeft;
                right = connectionRight;
            }
            const Vector3f edge = right - left;
            const float edgeLengthSqr = SqrMagnitude(edge);
            // Projects the current position onto the portal and stays 5% away from its corners: a
            // projection at 1.3 edge lengths becomes 0.95. Portals of length 0.01 or less use
            // their left point, which avoids dividing by almost zero.
            if (edgeLengthSqr > 1e-4f)
                neighbourPos = left + edge * Clamp(Dot(edge, currentPos - left) / edgeLengthSqr, 0.05f, 0.95f);
            else
                neighbourPos = left;
            neighbour->pos = neighbourPos;
        }

        // The leg runs through the current polygon and is charged at that polygon's cost: 3 units
        // at cost 2 add 6.
        float cost = current->cost + Magnitude(neighbourPos - currentPos) * currentCost;
        float heuristic = 0.0f;
        // The last leg, from the portal to endPos, lies in the end polygon and is charged at its
        // cost. Nothing remains to estimate, so the heuristic stays 0.
        if (neighbourRef == endRef)
        {
            cost += Magnitude(endPos - neighbourPos) * GetCost(*m_Mesh, filter, neighbourRef);
        }
        else if (visited)
        {
            // A polygon's heuristic never changes during a search: reuse the one its total holds.
            heuristic = neighbour->total - neighbour->cost;
        }
        else
        {
            Vector3f closest;
            if (neighbourPoly != nullptr)
            {
                const Vector3f localEnd = NavMeshTileToLocal(*neighbourTile, endPos);
                if (neighbourPoly->vertCount == 4)
                    NavMeshOutline::ClosestPointOnQuadOutline(*neighbourTile, *neighbourPoly, localEnd, closest);
                else
                    ClosestPointOnPolyOutline(*neighbourTile, *neighbourPoly, localEnd, closest);
                closest = NavMeshTileToWorld(*neighbourTile, closest);
            }
            else if (NavMeshStatusFailed(ClosestPointOnPolyBoundary(neighbourRef, endPos, &closest)))
            {
                continue;
            }
            heuristic = Magnitude(endPos - closest) * kHeuristicScale;
        }
        // The strict comparison keeps the node found first when two are equally near the end.
        if (heuristic < lastBestNodeCost)
        {
            lastBestNodeCost = heuristic;
            lastBestNode = neighbour;
        }

        const float total = cost + heuristic;
        // Equal totals are rejected too, so nodes are not queued again without a gain.
        if (visited && total >= neighbour->total)
            continue;

        const bool wasOpen = (neighbour->flags & kNavMeshNodeOpen) != 0;
        neighbour->id = neighbourRef;
        neighbour->cost = cost;
        neighbour->total = total;
        // Swaps the parent index and drops the closed flag, so a finished node reached more
        // cheaply is opened again. The open flag is kept, as it decides between Modify and Push.
        neighbour->flags = (neighbour->flags & ~(kNavMeshNodeParentMask | kNavMeshNodeClosed)) | currentIndex;
        if (wasOpen)
        {
            // The total has changed while the node sits in the list, so its place there must be
            // updated.
            m_OpenList.Modify(neighbour);
        }
        else
        {
            neighbour->flags |= kNavMeshNodeOpen;
            m_OpenList.Push(neighbour);
        }
    }
    m_Search.lastBestNodeCost = lastBestNodeCost;
    m_Search.lastBestNode = lastBestNode;
}

// Flips the parent links from the given node back to the start, so that the index stored in a node
// names the next polygon. If C has parent B and B has parent A, the chain becomes A, B, C with A
// as pathHead and index 0 ending it at C. The old links are gone afterwards: a second call from C
// would count one node.
int NavMeshQuery::ReverseChain(NavMeshNode* node)
{
    NavMeshNode* previous = nullptr;
    int count = 0;
    while (node != nullptr)
    {
        NavMeshNode* next = m_NodePool.GetNodeAtIndex(node->flags & kNavMeshNodeParentMask);
        node->flags = (node->flags & ~kNavMeshNodeParentMask) | m_NodePool.GetNodeIndex(previous);
        previous = node;
        node = next;
        ++count;
    }
    m_Search.pathHead = previous;
    return count;
}

// Also works on a search still in progress; the path then leads to the polygon with the smallest
// heuristic so far.
NavMeshStatus NavMeshQuery::FinalizeSlicedFindPath(int* pathCount)
{
    *pathCount = 0;
    if (NavMeshStatusFailed(m_Search.status))
    {
        ResetSearch();
        return kNavMeshFailure;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        *pathCount = 1;
        return KeepDetail(m_Search.status, kNavMeshSuccess);
    }
    if (m_Search.lastBestNode == nullptr)
    {
        ResetSearch();
        return kNavMeshFailure;
    }
    // Stored in the search rather than just returned, so that GetPath reports the partial result
    // as well.
    if (m_Search.lastBestNode->id != m_Search.endRef)
        m_Search.status |= kNavMeshPartialResult;
    *pathCount = ReverseChain(m_Search.lastBestNode);
    return KeepDetail(m_Search.status, kNavMeshSuccess);
}

// Ends the path at the last polygon of an existing path that this search has a node for. An empty
// list, or one without such a polygon, fails but leaves the search as it was, so the caller can
// finalise in another way.
NavMeshStatus NavMeshQuery::FinalizeSlicedFindPathPartial(int* pathCount, const NavMeshPolyRef* existing, int existingSize)
{
    *pathCount = 0;
    if (existing == nullptr || existingSize <= 0)
        return kNavMeshFailure;
    if (NavMeshStatusFailed(m_Search.status))
    {
        ResetSearch();
        return kNavMeshFailure;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        *pathCount = 1;
        return KeepDetail(m_Search.status, kNavMeshSuccess);
    }
    NavMeshNode* node = nullptr;
    // Walks from the back to keep as much of the existing path as possible: for polygons 0, 1 and
    // an unvisited one, it stops at 1.
    for (int index = existingSize - 1; index >= 0 && node == nullptr; --index)
        node = m_NodePool.FindNode(existing[index]);
    if (node == nullptr)
        return kNavMeshFailure;
    *pathCount = ReverseChain(node);
    return KeepDetail(m_Search.status, kNavMeshSuccess);
}

// Needs a finalise call first, which sets pathHead unless start and end are equal. The capacity
// must be at least 1, because an entry is written before the count is compared. A success resets
// the search, so the path can be read once; on failure pathCount is left untouched.
NavMeshStatus NavMeshQuery::GetPath(NavMeshPolyRef* path, int* pathCount, int capacity)
{
    if (NavMeshStatusFailed(m_Search.status))
    {
        ResetSearch();
        return kNavMeshFailure;
    }
    NavMeshStatus status = m_Search.status;
    int count = 0;
    if (m_Search.startRef == m_Search.endRef)
    {
        path[0] = m_Search.startRef;
        count = 1;
    }
    else
    {
        if (m_Search.pathHead == nullptr)
            return kNavMeshFailure;
        for (const NavMeshNode* node = m_Search.pathHead; node != nullptr; node = m_NodePool.GetNodeAtIndex(node->flags & kNavMeshNodeParentMask))
        {
            path[count++] = node->id;
            // The flag is also set when the path fits exactly. Room for one entry more than the
            // finalised count avoids it.
            if (count >= capacity)
            {
                status |= kNavMeshBufferTooSmall;
                break;
            }
        }
    }
    ResetSearch();
    *pathCount = count;
    return KeepDetail(status, kNavMeshSuccess);
}

// Searches the links of the first polygon, so the pair is directional: without a link from it to
// the second, the call fails.
NavMeshStatus NavMeshQuery::GetPortalPoints(NavMeshPolyRef from, NavMeshPolyRef to, Vector3f* left, Vector3f* right) const
{
    if (DecodePolyKind(from) == kPolyKindOffMesh || DecodePolyKind(to) == kPolyKindOffMesh)
    {
        const NavMeshLink* found = nullptr;
        for (const NavMeshLink* link = m_Mesh->GetFirstLink(from); link != nullptr && found == nullptr; link = m_Mesh->GetLink(link->next))
        {
            if (link->ref == to)
                found = link;
        }
        if (found == nullptr)
            return kNavMeshFailure;
        // The connection is whichever of the two is off-mesh; the link's edge names its end.
        const NavMeshPolyRef connectionRef = DecodePolyKind(from) == kPolyKindOffMesh ? from : to;
        const OffMeshConnection* connection = m_Mesh->GetOffMeshConnectionNoSync(connectionRef);
        // A connection has two ends, 0 and 1, and the edge is used as an index into them.
        if (connection == nullptr || found->edge > 1)
            return kNavMeshFailure;
        const OffMeshConnectionEnd& end = connection->ends[found->edge];
        const Vector3f segment = end.segmentEnd - end.segmentStart;
        // A wide connection may lie over several polygons, each linked to its own part of the end
        // segment in 255ths.
        if (found->bmin != 0 || found->bmax < 255)
        {
            const float tmax = found->bmax / 255.0f;
            *left = end.segmentStart + segment * (found->bmin / 255.0f);
            *right = end.segmentStart + segment * (tmax < 1.0f ? tmax : 1.0f);
        }
        else
        {
            *left = end.segmentStart;
            *right = end.segmentEnd;
        }
        return kNavMeshSuccess;
    }

    // Both ground: the tiles are looked up inline, the straight path asks for every portal.
    const NavMeshTile* fromTile = m_Mesh->GetGroundTile(from);
    // Both tiles must still exist, even though only the first one's vertices are read.
    if (fromTile == nullptr || GroundTileBeside(*m_Mesh, to, from, fromTile) == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const uint32_t fromIndex = DecodePolyIndex(from);
    const NavMeshPoly& fromPoly = fromTile->polys[fromIndex];
    const NavMeshLink* found = nullptr;
    const NavMeshLink* link = fromTile->polyLinks != nullptr ? m_Mesh->GetLink(fromTile->polyLinks[fromIndex]) : nullptr;
    for (; link != nullptr && found == nullptr; link = m_Mesh->GetLink(link->next))
    {
        if (link->ref == to)
            found = link;
    }
    // An edge beyond the polygon's vertex count would read past its outline.
    if (found == nullptr || found->edge >= fromPoly.vertCount)
        return kNavMeshFailure | kNavMeshInvalidParam;
    GroundPortal(*fromTile, fromPoly, *found, left, right);
    return kNavMeshSuccess;
}
