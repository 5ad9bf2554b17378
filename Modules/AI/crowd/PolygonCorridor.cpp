/*
 * Keeps an agent's polygon path in step with its movement. Reset starts a path of one polygon,
 * SetPath puts in a search result, and SlideTo moves the position and splices the crossed polygons
 * into the front. ComputeCorners turns the path into points to steer at, while StraightenTowards
 * and ShortcutStart replace its beginning with a shorter one. The methods rely on the first
 * polygon being the one under the position, so whatever changes one must keep the other in line.
 */
#include "Modules/AI/crowd/PolygonCorridor.h"

#include <cmath>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"

namespace
{
constexpr int kMaxSlideVisited = 16;
constexpr int kMaxStraightenPolys = 32;
constexpr int kShortcutNodes = 8;
constexpr int kShortcutMaxPolys = 8;
}

PolygonCorridor::PolygonCorridor()
    : position(Vector3f::zero), target(Vector3f::zero), path(kMemAI), flags(0), meshVersion(0), mesh(nullptr)
{
}

int32_t PolygonCorridor::CurrentMeshVersion() const
{
    return mesh != nullptr ? mesh->GetOffMeshConnectionChangeCount() : 0;
}

void PolygonCorridor::Reset(NavMeshPolyRef polygon, const Vector3f& point)
{
    if (polygon == 0)
    {
        Clear();
        return;
    }
    path.resize_uninitialized(1);
    path[0] = polygon;
    position = point;
    target = point;
    flags = kCorridorValid;
    meshVersion = CurrentMeshVersion();
}

void PolygonCorridor::Clear()
{
    // One 0 entry stays in the path, so its size is 1 even without a polygon; position and target
    // keep their old values.
    path.resize_uninitialized(1);
    path[0] = 0;
    flags = 0;
    meshVersion = CurrentMeshVersion();
}

void PolygonCorridor::SetPath(const Vector3f& newTarget, const NavMeshPolyRef* polygons, int count, bool partial, const NavMeshQuery& query)
{
    if (count <= 0)
        return;
    // Leaves at least 16 spare entries: a count of 17 reserves 48, a count of 32 also 48.
    path.reserve(size_t((count + 31) / 16) * 16);
    path.resize_uninitialized(count);
    for (int k = 0; k < count; ++k)
        path[k] = polygons[k];
    flags = kCorridorValid | (partial ? kCorridorPartial : 0);
    Vector3f projected = newTarget;
    query.ProjectToPoly(&projected, path.back(), newTarget);
    target = projected;
}

void PolygonCorridor::SlideTo(const Vector3f& point, NavMeshQuery& query, const QueryFilter& filter)
{
    // Height is ignored: a point straight above or below causes no move.
    if (position.x == point.x && position.z == point.z)
        return;
    NavMeshPolyRef visited[kMaxSlideVisited];
    int visitedCount = 0;
    Vector3f reached;
    const NavMeshStatus status = query.MoveAlongSurface(FirstPoly(), position, point, filter, &reached, visited, &visitedCount, kMaxSlideVisited);
    if (!NavMeshStatusSucceed(status))
        return;
    // The splice must come before the projection, because FirstPoly has to be the polygon that was
    // reached, not the one left behind.
    SplicePathAfterMove(path, visited, visitedCount);
    Vector3f projected = reached;
    query.ProjectToPoly(&projected, FirstPoly(), reached);
    position = projected;
}

NavMeshStatus PolygonCorridor::ComputeCorners(Vector3f* corners, uint8_t* cornerFlags, NavMeshPolyRef* cornerPolys, int* count, int maxCorners,
    const NavMeshQuery& query) const
{
    *count = 0;
    int found = 0;
    const NavMeshStatus status = query.FindStraightPath(position, target, path.data(), int(path.size()), corners, cornerFlags, cornerPolys, &found, maxCorners);
    if (NavMeshStatusFailed(status))
        return status;
    if (found == 0)
        return kNavMeshSuccess;

    // Corners the agent already stands on carry no direction; a link corner is never dropped.
    int first = 0;
    // The limit is a squared distance, 0.01 units on the ground: a corner 0.005 away is skipped,
    // one 0.02 away ends the loop. If all are skipped, the result is success with a count of 0.
    while (first < found && (cornerFlags[first] & kStraightPathOffMeshConnection) == 0)
    {
        const float dx = corners[first].x - position.x;
        const float dz = corners[first].z - position.z;
        if (dx * dx + dz * dz > 0.0001f)
            break;
        ++first;
    }
    // Compacts in place, which is fine going forwards as kept never overtakes k.
    int kept = 0;
    for (int k = first; k < found; ++k)
    {
        corners[kept] = corners[k];
        cornerFlags[kept] = cornerFlags[k];
        cornerPolys[kept] = cornerPolys[k];
        ++kept;
        if (cornerFlags[k] & kStraightPathOffMeshConnection)
            break;
    }
    *count = kept;
    return kNavMeshSuccess | (status & kNavMeshPartialResult);
}

// With no corners left it measures straight to the target. From the origin through (3, 0, 0) and
// (3, 0, 4) it gives 3 + 4 = 7, provided the last corner is flagged as the path end.
float PolygonCorridor::LengthThroughCorners(const Vector3f& point, int count, const uint8_t* cornerFlags, const Vector3f* corners) const
{
    if (count == 0)
        return Magnitude(target - point);
    if ((cornerFlags[count - 1] & kStraightPathEnd) == 0)
        return INFINITY;
    float length = Magnitude(corners[0] - point);
    for (int k = 1; k < count; ++k)
        length += Magnitude(corners[k] - corners[k - 1]);
    return length;
}

void PolygonCorridor::StraightenTowards(const Vector3f& point, const NavMeshQuery& query, const QueryFilter& filter)
{
    NavMeshPolyRef crossed[kMaxStraightenPolys];
    int crossedCount = 0;
    NavMeshRaycastHit hit;
    const NavMeshStatus status = query.Raycast(FirstPoly(), position, point, filter, &hit, crossed, &crossedCount, kMaxStraightenPolys);
    if (NavMeshStatusFailed(status))
        return;
    // With a single polygon crossed there is nothing to cut, and a smaller hit.t means a wall
    // stopped the ray short of the point.
    if (crossedCount >= 2 && hit.t > 0.99f)
        SplicePathShortcut(path, crossed, crossedCount);
}

// The sliced search state lives in the query, so the one passed in must not have another search
// under way. Any failure before the splice leaves the path as it was.
void PolygonCorridor::ShortcutStart(NavMeshQuery& query, const QueryFilter& filter)
{
    if (path.size() < 3)
        return;
    if (NavMeshStatusFailed(query.InitSlicedFindPath(FirstPoly(), LastPoly(), position, target, filter)))
        return;
    int done = 0;
    if (NavMeshStatusFailed(query.UpdateSlicedFindPath(kShortcutNodes, &done)))
        return;
    int found = 0;
    if (NavMeshStatusFailed(query.FinalizeSlicedFindPathPartial(&found, path.data(), int(path.size()))))
        return;
    NavMeshPolyRef polygons[kShortcutMaxPolys];
    if (NavMeshStatusFailed(query.GetPath(polygons, &found, kShortcutMaxPolys)) || found <= 0)
        return;
    SplicePathShortcut(path, polygons, found);
}

void PolygonCorridor::SnapToEnd()
{
    position = target;
    // Fetched before the resize, which cuts the old last entry off.
    const NavMeshPolyRef last = LastPoly();
    path.resize_uninitialized(1);
    path[0] = last;
}

// An unknown link leaves the path untouched, but later failures return false with the path already
// cut and the position unchanged. For a path A, B, link, C, D, previous is B, next is C, and C, D
// remain.
bool PolygonCorridor::CrossLink(NavMeshPolyRef link, const Vector3f& agentPosition, const NavMesh& navMesh, Vector3f* linkStart, Vector3f* linkEnd)
{
    int index = -1;
    for (size_t k = 0; k < path.size(); ++k)
    {
        if (path[k] == link)
        {
            index = int(k);
            break;
        }
    }
    if (index < 0)
        return false;
    const NavMeshPolyRef previous = index > 0 ? path[index - 1] : 0;
    const NavMeshPolyRef next = size_t(index + 1) < path.size() ? path[index + 1] : 0;
    // Both neighbours of the link were read above because this shifts the entries. If the link was
    // last, the path is now empty and FirstPoly gives 0.
    path.erase(path.begin(), path.begin() + index + 1);

    const OffMeshConnection* connection = navMesh.GetOffMeshConnectionNoSync(link);
    if (connection == nullptr)
        return false;
    // A link with width can be taken anywhere along its edge, so its end points depend on where
    // the agent stands; one without width has fixed points.
    const NavMeshStatus status = connection->width > 0.0f
        ? navMesh.GetNearestOffMeshConnectionEndPoints(previous, link, next, agentPosition, linkStart, linkEnd)
        : navMesh.GetOffMeshConnectionEndPoints(previous, link, linkStart, linkEnd);
    if (NavMeshStatusFailed(status))
        return false;
    position = *linkEnd;
    return true;
}
