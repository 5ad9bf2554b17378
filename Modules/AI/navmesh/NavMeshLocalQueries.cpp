/*
 * Answers queries that work outwards from a known polygon: moving a point over the surface,
 * casting a segment, gathering nearby polygons and listing the boundary of one polygon. The move
 * and the gathering flood breadth-first through a LocalQueue and share m_TinyNodePool, which each
 * clears first, so neither can run inside the other. A node's flags hold both its closed mark and
 * the index of its parent. The ray cast and the boundary listing follow links directly and leave
 * the pool alone.
 */
#include "Modules/AI/navmesh/NavMeshQuery.h"

#include <cfloat>
#include <cstring>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/navmesh/NavMesh.h"

namespace
{
constexpr int kLocalQueueSize = 48;
constexpr int kNeighboursPerEdge = 4;
constexpr int kMaxIntervals = 16;

// Breadth-first queue of the local queries: fixed, entries past the capacity are dropped.
struct LocalQueue
{
    // Borrowed from the node pool, not owned.
    NavMeshNode* nodes[kLocalQueueSize];
    int head = 0;
    int tail = 0;

    bool Empty() const { return head == tail; }
    void Push(NavMeshNode* node)
    {
        // The tail never wraps, so the capacity limits all pushes of one query, not just those
        // waiting. Callers close a node before pushing it, so a dropped one is not tried again.
        if (tail < kLocalQueueSize)
            nodes[tail++] = node;
    }
    // Does no check of its own; call Empty() first.
    NavMeshNode* Pop() { return nodes[head++]; }
};

// A stretch of a polygon edge in steps of 1/255 of its length. The ends are 16-bit because the end
// markers use -1 and 256, and ref 0 stands for no neighbour.
struct SegmentInterval
{
    NavMeshPolyRef ref;
    int16_t start;
    int16_t end;
};

// Keeps the array sorted by start, which the gap search in GetPolyWallSegments relies on. With
// starts 0 and 200 present, 127 goes to index 1. An entry with an equal start goes in front of the
// existing one, and a full array ignores the new entry.
void InsertInterval(SegmentInterval* intervals, int& count, int16_t start, int16_t end, NavMeshPolyRef ref)
{
    if (count >= kMaxIntervals)
        return;
    int index = 0;
    while (index < count && intervals[index].start < start)
        ++index;
    // The source and target ranges overlap, so memcpy would not do here.
    memmove(intervals + index + 1, intervals + index, sizeof(SegmentInterval) * size_t(count - index));
    intervals[index] = {ref, start, end};
    ++count;
}

// Needs at least one vertex, since the first one seeds both ends of the range.
void ProjectPolyXZ(const Vector3f& axis, const Vector3f* vertices, int count, float& rangeMin, float& rangeMax)
{
    rangeMin = rangeMax = axis.x * vertices[0].x + axis.z * vertices[0].z;
    for (int k = 1; k < count; ++k)
    {
        const float d = axis.x * vertices[k].x + axis.z * vertices[k].z;
        rangeMin = d < rangeMin ? d : rangeMin;
        rangeMax = d > rangeMax ? d : rangeMax;
    }
}

// Whether any edge of polygon a is a separating axis of a and b in x-z.
bool SeparatedByEdgeOf(const Vector3f* a, int aCount, const Vector3f* b, int bCount)
{
    // Makes polygons that merely touch count as separate: with ranges 1..2 and 0..1, 1 + 0.0001 >
    // 1 holds. The axis is not normalised, so the margin is relative to the edge length.
    constexpr float kAllowance = 1e-4f;
    for (int i = 0, j = aCount - 1; i < aCount; j = i++)
    {
        const Vector3f axis(a[i].z - a[j].z, 0.0f, -(a[i].x - a[j].x));
        float aMin, aMax, bMin, bMax;
        ProjectPolyXZ(axis, a, aCount, aMin, aMax);
        ProjectPolyXZ(axis, b, bCount, bMin, bMax);
        if (aMin + kAllowance > bMax || aMax - kAllowance < bMin)
            return true;
    }
    return false;
}

// For convex polygons in a plane, a separating axis, if there is one, can be found perpendicular
// to an edge of either polygon, so both sets of edges are tested. Heights play no part.
bool OverlapPolyPolyXZ(const Vector3f* a, int aCount, const Vector3f* b, int bCount)
{
    return !SeparatedByEdgeOf(a, aCount, b, bCount) && !SeparatedByEdgeOf(b, bCount, a, aCount);
}

Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return a + (b - a) * t;
}
}

// Floods from the start polygon until one contains the target. Failing that, the result is the
// point nearest the target on the edges that queued no neighbour. The height of the result is the
// target's own or interpolated along the edge, not sampled from the surface. visited receives the
// polygons from the start to the one holding the result. On failure resultPos is not written.
NavMeshStatus NavMeshQuery::MoveAlongSurface(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
    Vector3f* resultPos, NavMeshPolyRef* visited, int* visitedCount, int maxVisitedSize)
{
    *visitedCount = 0;
    const NavMeshTile* startTile = startRef != 0 && DecodePolyKind(startRef) == kPolyKindGround ? m_Mesh->GetTileByRef(startRef) : nullptr;
    if (startTile == nullptr || !m_Mesh->IsValidPolyRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (!filter.PassFilter(m_Mesh->GetPolyFlags(startRef)))
        return kNavMeshFailure;

    // Both points go into the frame of the start tile, and the result is converted back through
    // the same tile.
    const Vector3f start = NavMeshTileToLocal(*startTile, startPos);
    const Vector3f target = NavMeshTileToLocal(*startTile, endPos);

    m_TinyNodePool.Clear();
    NavMeshNode* startNode = m_TinyNodePool.GetNode(startRef);
    if (startNode == nullptr)
        return kNavMeshFailure | kNavMeshOutOfMemory;
    // No parent bits are set, which marks the start as the end of every parent chain.
    startNode->flags = kNavMeshNodeClosed;
    LocalQueue queue;
    queue.Push(startNode);

    // Edges outside a circle around the midpoint of the move are not crossed, which keeps the
    // flood local. A flat move from x = 0 to x = 4 gives centre 2 and radius 2.001; the extra
    // 0.001 absorbs rounding at the two ends.
    const Vector3f searchCenter = (start + target) * 0.5f;
    const float searchRadius = Magnitude(target - start) * 0.5f + 0.001f;
    const float searchRadiusSqr = searchRadius * searchRadius;
    float bestDistanceSqr = FLT_MAX;
    // Stays the result if no polygon yields a candidate; visited is then empty.
    Vector3f bestPos = start;
    NavMeshNode* bestNode = nullptr;

    Vector3f vertices[kNavMeshMaxVertsPerPoly];
    NavMeshPolyRef neighbours[kNavMeshMaxVertsPerPoly * kNeighboursPerEdge];
    while (!queue.Empty())
    {
        NavMeshNode* current = queue.Pop();
        const int vertexCount = m_Mesh->GetPolyGeometry(current->id, vertices, neighbours, kNeighboursPerEdge);
        if (vertexCount == 0)
            continue;

        bool inside = true;
        for (int c = 0, p = vertexCount - 1; c < vertexCount && inside; p = c++)
        {
            // A cross product per edge tells the side. For the edge (0, 0) to (0, 2) in x-z,
            // target (1, 1) gives 2 >= 0 and passes, while (-1, 1) gives -2 and fails. Equality
            // passes, so a point on an edge counts as inside.
            inside = (target.x - vertices[p].x) * (vertices[c].z - vertices[p].z) >= (target.z - vertices[p].z) * (vertices[c].x - vertices[p].x);
        }
        if (inside)
        {
            // Overrides any edge point found earlier, however near, since the target itself can be
            // reached.
            bestPos = target;
            bestNode = current;
            break;
        }

        // p trails c by one, so the edge runs from p to c and its neighbours are in row p.
        for (int c = 0, p = vertexCount - 1; c < vertexCount; p = c++)
        {
            bool counted = false;
            for (int entry = 0; entry < kNeighboursPerEdge; ++entry)
            {
                const NavMeshPolyRef neighbourRef = neighbours[p * kNeighboursPerEdge + entry];
                if (neighbourRef == 0)
                    break;
                NavMeshNode* neighbour = m_TinyNodePool.GetNode(neighbourRef);
                if (neighbour == nullptr || (neighbour->flags & kNavMeshNodeClosed) != 0)
                    continue;
                if (!filter.PassFilter(m_Mesh->GetPolyFlags(neighbourRef)))
                    continue;
                float t;
                // The neighbour is not closed here, so it can still be reached through another
                // edge that lies within the circle.
                if (SegmentDistanceSqrXZ(searchCenter, vertices[p], vertices[c], t) > searchRadiusSqr)
                    continue;
                counted = true;
                neighbour->flags = kNavMeshNodeClosed | m_TinyNodePool.GetNodeIndex(current);
                queue.Push(neighbour);
            }
            if (counted)
                continue;
            float t;
            const float distanceSqr = SegmentDistanceSqrXZ(target, vertices[p], vertices[c], t);
            // The strict comparison keeps the first of equally near points.
            if (distanceSqr < bestDistanceSqr)
            {
                bestPos = Lerp(vertices[p], vertices[c], t);
                bestDistanceSqr = distanceSqr;
                bestNode = current;
            }
        }
    }

    NavMeshStatus status = kNavMeshSuccess;
    if (bestNode != nullptr)
    {
        // Reverse the parent chain so that it runs from the start.
        NavMeshNode* previous = nullptr;
        for (NavMeshNode* node = bestNode; node != nullptr;)
        {
            // Read the parent before the next line overwrites it. For a chain C, B, A, with A the
            // start, C first gets no parent, then B gets C and A gets B, and previous ends at A.
            NavMeshNode* next = m_TinyNodePool.GetNodeAtIndex(node->flags & kNavMeshNodeParentMask);
            // Only the parent bits change; the closed mark stays.
            node->flags = (node->flags & ~kNavMeshNodeParentMask) | m_TinyNodePool.GetNodeIndex(previous);
            previous = node;
            node = next;
        }
        int count = 0;
        for (const NavMeshNode* node = previous; node != nullptr; node = m_TinyNodePool.GetNodeAtIndex(node->flags & kNavMeshNodeParentMask))
        {
            visited[count++] = node->id;
            // A short buffer keeps the polygons nearest the start and loses the far end.
            if (count >= maxVisitedSize)
            {
                status |= kNavMeshBufferTooSmall;
                break;
            }
        }
        *visitedCount = count;
    }
    *resultPos = NavMeshTileToWorld(*startTile, bestPos);
    return status;
}

// Follows the segment from polygon to polygon through the links. hit->t is the fraction travelled.
// At 1 the end was reached and hitPoly equals lastPoly. When an edge stops the ray, hitPoly is the
// neighbour the filter refused, or 0 if none was found, and the normal points back into the last
// polygon. When the segment misses a polygon, the normal stays zero.
NavMeshStatus NavMeshQuery::Raycast(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
    NavMeshRaycastHit* hit, NavMeshPolyRef* path, int* pathCount, int maxPath) const
{
    // Leaves a zeroed hit behind for the early failure return.
    memset(hit, 0, sizeof(*hit));
    if (pathCount)
        *pathCount = 0;
    const NavMeshTile* startTile = startRef != 0 && DecodePolyKind(startRef) == kPolyKindGround ? m_Mesh->GetTileByRef(startRef) : nullptr;
    if (startTile == nullptr || !m_Mesh->IsValidPolyRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;

    const Vector3f start = NavMeshTileToLocal(*startTile, startPos);
    const Vector3f end = NavMeshTileToLocal(*startTile, endPos);
    NavMeshStatus status = kNavMeshSuccess;
    float cost = 0.0f;
    float previousT = 0.0f;
    float t = 0.0f;
    Vector3f normal = Vector3f::zero;
    NavMeshPolyRef current = startRef;
    NavMeshPolyRef last = startRef;
    NavMeshPolyRef beyond = 0;
    int count = 0;

    Vector3f vertices[kNavMeshMaxVertsPerPoly];
    for (;;)
    {
        const int vertexCount = m_Mesh->GetPolyGeometry(current, vertices, nullptr, 0);
        float tmin, tmax;
        int entryEdge, exitEdge;
        // A segment that misses the polygon stops where it was: never a clear line through a wall.
        if (vertexCount == 0 || !ClipSegmentByPolygonXZ(start, end, vertices, vertexCount, tmin, tmax, entryEdge, exitEdge))
        {
            t = previousT;
            break;
        }
        if (tmax > previousT)
        {
            // Charges only the part beyond the furthest exit so far, so no stretch is paid for
            // twice. Exits at 0.4 and 1.0 with costs 1 and 3 sum to 0.4 + 1.8 = 2.2.
            cost += (tmax - previousT) * GetCost(*m_Mesh, filter, current);
            previousT = tmax;
        }
        if (path != nullptr && count < maxPath)
            path[count++] = current;
        else
            status |= kNavMeshBufferTooSmall;
        last = current;
        // No exit edge means the segment ends inside this polygon.
        if (exitEdge == -1)
        {
            t = 1.0f;
            beyond = current;
            break;
        }

        const Vector3f& edgeStart = vertices[exitEdge];
        const Vector3f& edgeEnd = vertices[(exitEdge + 1) % vertexCount];
        NavMeshPolyRef next = 0;
        for (const NavMeshLink* link = m_Mesh->GetFirstLink(current); link != nullptr; link = m_Mesh->GetLink(link->next))
        {
            if (DecodePolyKind(link->ref) == kPolyKindOffMesh || link->edge != exitEdge)
                continue;
            // Internal links and links over the full 0..255 range cover the whole edge, so
            // matching the edge is enough.
            bool taken = link->side == 0xFF || (link->bmin == 0 && link->bmax == 255);
            if (!taken && link->side <= kTileSideNegZ)
            {
                // A border facing x runs along z, and one facing z runs along x, so one coordinate
                // locates the crossing.
                const int axis = (link->side == kTileSidePosX || link->side == kTileSideNegX) ? 2 : 0;
                const float s = 1.0f / 255.0f;
                // For an edge from z = 0 to z = 2 with range 127..255, low is 2 * 127 / 255, about
                // 0.996, and high is 2, so a crossing at z = 1.5 takes this link. An edge that
                // runs towards smaller coordinates gives the ends swapped, hence the exchange
                // below.
                float low = edgeStart[axis] + (edgeEnd[axis] - edgeStart[axis]) * (link->bmin * s);
                float high = edgeStart[axis] + (edgeEnd[axis] - edgeStart[axis]) * (link->bmax * s);
                if (low > high)
                    std::swap(low, high);
                const float crossing = start[axis] + (end[axis] - start[axis]) * tmax;
                taken = crossing >= low && crossing <= high;
            }
            if (taken)
            {
                next = link->ref;
                break;
            }
        }
        // A neighbour that the filter refuses stops the ray like a missing one, but is still
        // reported through beyond.
        if (next != 0 && filter.PassFilter(m_Mesh->GetPolyFlags(next)))
        {
            current = next;
            continue;
        }

        const float edgeX = edgeEnd.x - edgeStart.x;
        const float edgeZ = edgeEnd.z - edgeStart.z;
        const float lengthSqr = edgeX * edgeX + edgeZ * edgeZ;
        // An edge of no length has no direction, so the normal stays zero.
        if (lengthSqr > 0.0f)
        {
            const float inverseLength = 1.0f / __builtin_sqrtf(lengthSqr);
            // The edge from (0, 0) to (0, 2) in x-z gives (1, 0, 0), towards the inside by the
            // same orientation that MoveAlongSurface tests.
            normal = Vector3f(edgeZ * inverseLength, 0.0f, -edgeX * inverseLength);
        }
        t = tmax;
        beyond = next;
        break;
    }

    hit->t = t;
    // Subtracting the converted origin cancels the tile's translation and leaves a direction.
    hit->normal = NavMeshTileToWorld(*startTile, normal) - NavMeshTileToWorld(*startTile, Vector3f::zero);
    // The sum was weighted by fractions of the segment, so the length turns it into a cost: 2.2
    // over 10 units gives 22.
    hit->pathCost = cost * Magnitude(endPos - startPos);
    hit->lastPoly = last;
    hit->hitPoly = beyond;
    if (pathCount)
        *pathCount = count;
    return status;
}

// Collects polygons around the start whose x-z outlines do not overlap, so surfaces stacked above
// each other do not end up in one result. The start comes first with parent 0 and is not put to
// the filter. resultParent may be null.
NavMeshStatus NavMeshQuery::FindLocalNeighbourhood(NavMeshPolyRef startRef, const Vector3f& centerPos, const QueryFilter& filter, float radius,
    NavMeshPolyRef* resultRef, NavMeshPolyRef* resultParent, int* resultCount, int maxResult)
{
    *resultCount = 0;
    if (startRef == 0 || !m_Mesh->IsValidPolyRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;

    m_TinyNodePool.Clear();
    NavMeshNode* startNode = m_TinyNodePool.GetNode(startRef);
    if (startNode == nullptr)
        return kNavMeshFailure | kNavMeshOutOfMemory;
    startNode->flags = kNavMeshNodeClosed;
    // Has to come before the start polygon is written to index 0.
    if (maxResult < 1)
        return kNavMeshSuccess | kNavMeshBufferTooSmall;

    NavMeshStatus status = kNavMeshSuccess;
    int count = 0;
    resultRef[count] = startRef;
    if (resultParent)
        resultParent[count] = 0;
    ++count;
    LocalQueue queue;
    queue.Push(startNode);

    const float radiusSqr = radius * radius;
    Vector3f candidate[kNavMeshMaxVertsPerPoly];
    Vector3f other[kNavMeshMaxVertsPerPoly];
    while (!queue.Empty())
    {
        NavMeshNode* current = queue.Pop();
        for (const NavMeshLink* link = m_Mesh->GetFirstLink(current->id); link != nullptr; link = m_Mesh->GetLink(link->next))
        {
            const NavMeshPolyRef neighbourRef = link->ref;
            if (neighbourRef == 0 || DecodePolyKind(neighbourRef) == kPolyKindOffMesh)
                continue;
            NavMeshNode* neighbour = m_TinyNodePool.GetNode(neighbourRef);
            if (neighbour == nullptr || (neighbour->flags & kNavMeshNodeClosed) != 0)
                continue;
            if (!filter.PassFilter(m_Mesh->GetPolyFlags(neighbourRef)))
                continue;
            Vector3f left, right;
            if (NavMeshStatusFailed(GetPortalPoints(current->id, neighbourRef, &left, &right)))
                continue;
            float t;
            // Measures to the shared portal, not to the polygon. A neighbour that fails stays open
            // and may still come in through a nearer portal.
            if (SegmentDistanceSqrXZ(centerPos, left, right, t) > radiusSqr)
                continue;

            // Closed before the overlap test, so a polygon rejected there is not reconsidered from
            // another side.
            neighbour->flags = kNavMeshNodeClosed | m_TinyNodePool.GetNodeIndex(current);

            const int candidateCount = m_Mesh->GetPolyGeometry(neighbourRef, candidate, nullptr, 0);
            bool overlaps = false;
            for (int k = 0; k < count && !overlaps; ++k)
            {
                bool connected = false;
                // Results linked directly to the current polygon are exempt from the overlap test.
                // The current polygon itself is tested, but it meets the candidate along the
                // shared edge, which the allowance in SeparatedByEdgeOf treats as apart.
                for (const NavMeshLink* own = m_Mesh->GetFirstLink(current->id); own != nullptr && !connected; own = m_Mesh->GetLink(own->next))
                    connected = own->ref == resultRef[k];
                if (connected)
                    continue;
                const int otherCount = m_Mesh->GetPolyGeometry(resultRef[k], other, nullptr, 0);
                overlaps = OverlapPolyPolyXZ(candidate, candidateCount, other, otherCount);
            }
            // Not queued either, so the flood does not spread through an overlapping polygon.
            if (overlaps)
                continue;

            if (count < maxResult)
            {
                resultRef[count] = neighbourRef;
                if (resultParent)
                    resultParent[count] = current->id;
                ++count;
            }
            else
            {
                // The polygon is still queued and its neighbours examined, but later candidates
                // are not compared with it because it is not in the results.
                status |= kNavMeshBufferTooSmall;
            }
            queue.Push(neighbour);
        }
    }
    *resultCount = count;
    return status;
}

// Writes two points per segment, so segmentVerts needs room for 2 * maxSegments. Passing
// segmentRefs changes what is listed: stretches that lead to a neighbour are then included with
// its ref, and walls get 0.
NavMeshStatus NavMeshQuery::GetPolyWallSegments(NavMeshPolyRef ref, const QueryFilter& filter, Vector3f* segmentVerts, NavMeshPolyRef* segmentRefs,
    int* segmentCount, int maxSegments) const
{
    *segmentCount = 0;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (DecodePolyKind(ref) == kPolyKindOffMesh || NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRefNoSync(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;

    NavMeshStatus status = kNavMeshSuccess;
    int count = 0;
    // Segments past the capacity are dropped and flagged in the status; those already written
    // remain valid.
    auto emit = [&](const Vector3f& a, const Vector3f& b, NavMeshPolyRef target) {
        if (count >= maxSegments)
        {
            status |= kNavMeshBufferTooSmall;
            return;
        }
        segmentVerts[count * 2] = a;
        segmentVerts[count * 2 + 1] = b;
        if (segmentRefs)
            segmentRefs[count] = target;
        ++count;
    };

    const bool storeRefs = segmentRefs != nullptr;
    const NavMeshPolyRef tileBase = m_Mesh->GetTileRef(tile);
    const int vertexCount = poly->vertCount;
    // j trails i, so edge j runs from vj to vi, matching the numbering of neis and link->edge.
    for (int i = 0, j = vertexCount - 1; i < vertexCount; j = i++)
    {
        const Vector3f& vj = tile->verts[poly->verts[j]];
        const Vector3f& vi = tile->verts[poly->verts[i]];
        const uint16_t neighbourCode = poly->neis[j];
        // The neighbours of such an edge are in other tiles and may cover only parts of it, so
        // they have to be gathered from the links.
        if (neighbourCode & kNavMeshExtLink)
        {
            SegmentInterval intervals[kMaxIntervals];
            int intervalCount = 0;
            for (const NavMeshLink* link = m_Mesh->GetFirstLink(ref); link != nullptr; link = m_Mesh->GetLink(link->next))
            {
                if (link->edge != j || link->ref == 0 || DecodePolyKind(link->ref) != kPolyKindGround)
                    continue;
                // A refused neighbour is left out, and its stretch then shows up as a gap, that
                // is, as wall.
                if (filter.PassFilter(m_Mesh->GetPolyFlags(link->ref)))
                    InsertInterval(intervals, intervalCount, link->bmin, link->bmax, link->ref);
            }
            // Markers just outside both ends let one loop find the gaps before, between and after
            // the links. With a single link 0..127, the first marker ends at 0 and leaves no gap,
            // while 127 against 255 gives a wall from 0.498 to 1. With no links, the whole edge
            // becomes one wall.
            InsertInterval(intervals, intervalCount, -1, 0, 0);
            InsertInterval(intervals, intervalCount, 255, 256, 0);
            for (int k = 1; k < intervalCount; ++k)
            {
                // The ref check keeps the closing marker from being emitted as a portal.
                if (storeRefs && intervals[k].ref != 0)
                    emit(Lerp(vj, vi, intervals[k].start / 255.0f), Lerp(vj, vi, intervals[k].end / 255.0f), intervals[k].ref);
                if (intervals[k - 1].end != intervals[k].start)
                    emit(Lerp(vj, vi, intervals[k - 1].end / 255.0f), Lerp(vj, vi, intervals[k].start / 255.0f), 0);
            }
        }
        else if (neighbourCode != 0)
        {
            // The code is the polygon index plus one, which frees 0 to mean no neighbour: code 5
            // is polygon 4 of the same tile.
            const uint32_t neighbourIndex = neighbourCode - 1u;
            const NavMeshPolyRef neighbourRef = tileBase | neighbourIndex;
            if (storeRefs)
                emit(vj, vi, neighbourRef);
            else if (!filter.PassFilter(tile->polys[neighbourIndex].flags))
                emit(vj, vi, 0);
        }
        else
        {
            // Nothing lies beyond this edge, so it is a wall whatever the filter says.
            emit(vj, vi, 0);
        }
    }
    *segmentCount = count;
    return status;
}
