/*
 * Turns a corridor of polygon refs into the few points where a taut string through it would bend.
 * FindStraightPath narrows a funnel portal by portal and fixes a corner when the sides cross;
 * AppendPortals writes that corner, preceded by points where the corridor changes between polygon
 * kinds. The funnel is computed in the frame of the apex polygon's tile, so tilted surfaces work,
 * while points handed out are in world space. The three output arrays are filled in step and share
 * one count.
 */
#include "Modules/AI/navmesh/NavMeshQuery.h"

#include <utility>

#include "Modules/AI/navmesh/NavMesh.h"

namespace
{
// Funnel sides are compared in x-z only.
float CrossXZ(const Vector3f& u, const Vector3f& v)
{
    // With u along +z, a v along +x gives +1 and a v along -x gives -1. A zero vector gives 0,
    // which the funnel relies on for sides that are not set yet.
    return u.z * v.x - u.x * v.z;
}

// Without a tile the position passes through unchanged, here and in FromFrame.
Vector3f ToFrame(const NavMeshTile* tile, const Vector3f& world)
{
    return tile ? NavMeshTileToLocal(*tile, world) : world;
}

Vector3f FromFrame(const NavMeshTile* tile, const Vector3f& local)
{
    return tile ? NavMeshTileToWorld(*tile, local) : local;
}

uint8_t EntryFlags(NavMeshPolyRef ref)
{
    return DecodePolyKind(ref) == kPolyKindOffMesh ? kStraightPathOffMeshConnection : 0;
}
}

// Writes the points between two corridor indices and then the target itself, and returns the new
// count. It stops at capacity without an error, so the caller has to compare the count with the
// capacity.
int NavMeshQuery::AppendPortals(int startIndex, int endIndex, const NavMeshPolyRef* path, int count, const Vector3f& target,
    Vector3f* points, uint8_t* flags, NavMeshPolyRef* refs, int capacity) const
{
    for (int j = startIndex; j < endIndex - 1 && count < capacity; ++j)
    {
        if (DecodePolyKind(path[j]) == DecodePolyKind(path[j + 1]))
            continue;
        Vector3f left, right;
        if (NavMeshStatusFailed(GetPortalPoints(path[j], path[j + 1], &left, &right)))
            continue;
        // The point of the portal nearest to the line from the last point to the target.
        const Vector3f last = count > 0 ? points[count - 1] : target;
        const Vector3f d1 = right - left;
        const Vector3f d2 = target - last;
        const Vector3f r = left - last;
        const float a = Dot(d1, d1);
        const float b = Dot(d1, d2);
        const float c = Dot(d2, d2);
        const float denominator = a * c - b * b;
        Vector3f crossing = (left + right) * 0.5f;
        if (denominator != 0.0f)
        {
            // Closest point between two lines, clamped to the portal. For a portal from (0,0,1) to
            // (4,0,1) and a line from (1,0,0) to (3,0,2): a = 16, b = 8, c = 8, the denominator is
            // 64 and s = 32 / 64, giving (2,0,1). Parallel lines or a portal of no width make the
            // denominator 0 and keep the midpoint.
            float s = (b * Dot(d2, r) - c * Dot(d1, r)) / denominator;
            s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
            crossing = left + d1 * s;
        }
        points[count] = crossing;
        flags[count] = EntryFlags(path[j + 1]);
        refs[count] = path[j + 1];
        ++count;
    }
    if (count < capacity)
    {
        points[count] = target;
        flags[count] = EntryFlags(path[endIndex]);
        refs[count] = path[endIndex];
        ++count;
    }
    return count;
}

NavMeshStatus NavMeshQuery::FindStraightPath(const Vector3f& startPos, const Vector3f& endPos, const NavMeshPolyRef* path, int pathSize,
    Vector3f* straightPath, uint8_t* straightPathFlags, NavMeshPolyRef* straightPathRefs, int* straightPathCount, int maxStraightPath) const
{
    *straightPathCount = 0;
    // Only the first ref is checked here; a bad later one shows when its portal cannot be found.
    if (path == nullptr || pathSize <= 0 || maxStraightPath <= 0 || path[0] == 0 || !m_Mesh->IsValidPolyRef(path[0]))
        return kNavMeshFailure | kNavMeshInvalidParam;

    straightPath[0] = startPos;
    straightPathFlags[0] = kStraightPathStart;
    straightPathRefs[0] = path[0];
    int count = 1;
    int apexIndex = 0;

    if (pathSize > 1)
    {
        // The tile of path[apexIndex], looked up again only when the apex moves.
        const NavMeshTile* frame = m_Mesh->GetTileByRef(path[0]);
        Vector3f apex = ToFrame(frame, startPos);
        Vector3f side1 = Vector3f::zero;
        Vector3f side2 = Vector3f::zero;
        int side1Index = -1;
        int side2Index = -1;
        // The extra round at i == pathSize treats the end position as a portal of no width, so a
        // last bend before the end is still found.
        for (int i = 1; i <= pathSize; ++i)
        {
            Vector3f left = endPos;
            Vector3f right = endPos;
            if (i < pathSize && NavMeshStatusFailed(GetPortalPoints(path[i - 1], path[i], &left, &right)))
                return kNavMeshFailure | kNavMeshInvalidParam;
            Vector3f l = ToFrame(frame, left) - apex;
            Vector3f r = ToFrame(frame, right) - apex;
            // From here on r lies on the positive side of l, whichever way round the portal was
            // given.
            if (CrossXZ(l, r) < 0.0f)
                std::swap(l, r);

            int collapseIndex = -1;
            Vector3f collapseSide;
            // The new portal lies wholly beyond side 1, so the string bends at that side's point;
            // the next branch mirrors this for side 2.
            if (CrossXZ(side1, r) < 0.0f)
            {
                collapseIndex = side1Index;
                collapseSide = side1;
            }
            else if (CrossXZ(side2, l) > 0.0f)
            {
                collapseIndex = side2Index;
                collapseSide = side2;
            }

            if (collapseIndex >= 0)
            {
                const Vector3f corner = FromFrame(frame, apex + collapseSide);
                count = AppendPortals(apexIndex, collapseIndex, path, count, corner, straightPath, straightPathFlags, straightPathRefs, maxStraightPath);
                if (count >= maxStraightPath)
                {
                    *straightPathCount = maxStraightPath;
                    return kNavMeshSuccess | kNavMeshBufferTooSmall;
                }
                // The new apex lives in the frame of the polygon it belongs to.
                apexIndex = collapseIndex;
                frame = m_Mesh->GetTileByRef(path[apexIndex]);
                apex = ToFrame(frame, corner);
                side1 = side2 = Vector3f::zero;
                side1Index = side2Index = -1;
                // The loop's increment resumes at the portal after the new apex. A side's index is
                // always greater than the apex index, so each restart moves forward and the loop
                // ends.
                i = apexIndex;
                continue;
            }
            // A side moves only inwards. Right after a restart both sides are zero, so the first
            // portal is always taken.
            if (CrossXZ(side1, l) >= 0.0f)
            {
                side1 = l;
                side1Index = i;
            }
            if (CrossXZ(side2, r) <= 0.0f)
            {
                side2 = r;
                side2Index = i;
            }
        }
    }

    // A corner on the end position itself is replaced by the end.
    if (straightPath[count - 1] == endPos)
        --count;
    count = AppendPortals(apexIndex, pathSize - 1, path, count, endPos, straightPath, straightPathFlags, straightPathRefs, maxStraightPath);
    *straightPathCount = count;
    // A completely filled buffer counts as too small, even if the end just fitted, and its last
    // point does not get the end flag. Callers need one slot more than the points they expect.
    if (count >= maxStraightPath)
        return kNavMeshSuccess | kNavMeshBufferTooSmall;
    straightPathFlags[count - 1] = kStraightPathEnd;
    return kNavMeshSuccess;
}
