/*
 * Answers point queries on the mesh: the nearest polygon in a box, the closest point on a polygon,
 * its height, and the cost of crossing it. Each reference is first sorted by kind. Off-mesh
 * connections are handled from their two end segments, while ground polygons are resolved to a
 * tile and measured in its local frame by the outline and detail height functions. The nearest
 * search instead has the mesh feed polygons to a callback that holds the best candidates until the
 * box test picks one.
 */
#include "Modules/AI/navmesh/NavMeshQuery.h"

#include <cfloat>
#include <cmath>

#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshPolyGeometry.h"
#include "Modules/AI/navmesh/QueryFilter.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"

namespace
{
// Two candidates: index 0 the nearest polygon beside the centre, index 1 the nearest under it.
class NearestFilteredQuery : public NavMeshProcessCallback
{
public:
    NearestFilteredQuery(const QueryFilter& filter, const Vector3f& center) : m_Filter(filter), m_Center(center) {}

    // refs and polys run in parallel. Every polygon that passes the filter competes only within
    // its own class, beside or under, so a close neighbour cannot displace the polygon under the
    // centre.
    void ProcessPolygons(const NavMeshTile* tile, const NavMeshPolyRef* refs, const NavMeshPoly** polys, int count) override
    {
        const Vector3f localCenter = NavMeshTileToLocal(*tile, m_Center);
        for (int k = 0; k < count; ++k)
        {
            if (!m_Filter.PassFilter(polys[k]->flags))
                continue;
            Vector3f point;
            const int inside = ClosestPointOnPolyOutline(*tile, *polys[k], localCenter, point) ? 1 : 0;
            // The outline point has the centre's own y or one interpolated along the border, so it
            // is replaced by the detail height before measuring.
            point.y = GetDetailHeight(*tile, int(DecodePolyIndex(refs[k])), point);
            // Under the centre only the vertical gap counts; beside it, the full 3-D distance. A
            // polygon without detail triangles has the largest float as height, whose square
            // overflows to infinity and fails the test below.
            const float measure = inside ? (localCenter.y - point.y) * (localCenter.y - point.y) : SqrMagnitude(localCenter - point);
            if (measure < m_Distance[inside])
            {
                m_Distance[inside] = measure;
                m_Ref[inside] = refs[k];
                m_Point[inside] = NavMeshTileToWorld(*tile, point);
            }
        }
    }

    const QueryFilter& m_Filter;
    Vector3f m_Center;
    NavMeshPolyRef m_Ref[2] = {0, 0};
    Vector3f m_Point[2];
    float m_Distance[2] = {FLT_MAX, FLT_MAX};
};
}

NavMeshStatus NavMeshQuery::FindNearestPoly(const Vector3f& center, const Vector3f& extents, const QueryFilter& filter, NavMeshPolyRef* nearestRef, Vector3f* nearestPoint) const
{
    NearestFilteredQuery query(filter, center);
    m_Mesh->QueryPolygons(filter.GetTypeID(), center, extents, &query);

    // The box is in world space, as are the stored points.
    const AABB box(center, extents);
    int accepted = -1;
    // The later candidate overwrites the earlier, so index 1 wins whenever its point is in the
    // box, even if the one beside is nearer. If it fails the test, index 0 can still stand.
    for (int candidate = 0; candidate < 2; ++candidate)
    {
        if (query.m_Ref[candidate] != 0 && IsPointInAABB(box, query.m_Point[candidate]))
            accepted = candidate;
    }
    if (nearestRef)
        *nearestRef = accepted >= 0 ? query.m_Ref[accepted] : 0;
    // Finding nothing still returns success; callers must check for reference 0, since
    // nearestPoint is then left unwritten.
    if (nearestPoint && accepted >= 0)
        *nearestPoint = query.m_Point[accepted];
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::ClosestPointOnPolyBoundary(NavMeshPolyRef ref, const Vector3f& position, Vector3f* closest) const
{
    if (DecodePolyKind(ref) == kPolyKindOffMesh)
    {
        const OffMeshConnection* connection = m_Mesh->GetOffMeshConnectionNoSync(ref);
        if (connection == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        // Both ends must be linked to a polygon; an unlinked connection fails without the
        // invalid-parameter bit.
        if (connection->ends[0].connectedRef == 0 || connection->ends[1].connectedRef == 0)
            return kNavMeshFailure;
        const Vector3f& start0 = connection->ends[0].segmentStart;
        const Vector3f& start1 = connection->ends[1].segmentStart;
        *closest = SqrMagnitude(position - start0) < SqrMagnitude(position - start1) ? start0 : start1;
        return kNavMeshSuccess;
    }
    return ClosestPointOnGround(ref, position, false, closest);
}

NavMeshStatus NavMeshQuery::ClosestPointOnPoly(NavMeshPolyRef ref, const Vector3f& position, Vector3f* closest) const
{
    if (DecodePolyKind(ref) == kPolyKindOffMesh)
        return ClosestPointOnPolyBoundary(ref, position, closest);
    return ClosestPointOnGround(ref, position, true, closest);
}

NavMeshStatus NavMeshQuery::ClosestPointOnGround(NavMeshPolyRef ref, const Vector3f& position, bool onDetail, Vector3f* closest) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRefNoSync(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    Vector3f local;
    // The inside result is not needed: local is filled either way, with the position itself when
    // it is inside.
    ClosestPointOnPolyOutline(*tile, *poly, NavMeshTileToLocal(*tile, position), local);
    if (onDetail)
        local.y = GetDetailHeight(*tile, int(DecodePolyIndex(ref)), local);
    *closest = NavMeshTileToWorld(*tile, local);
    return kNavMeshSuccess;
}

// For a ground polygon the height is in the same tile-local frame as the position. A position
// outside the polygon gets the height of the nearest detail edge.
NavMeshStatus NavMeshQuery::GetPolyHeight(NavMeshPolyRef ref, const Vector3f& position, float* height) const
{
    if (DecodePolyKind(ref) == kPolyKindOffMesh)
    {
        Vector3f along;
        const NavMeshStatus status = InterpolateAcrossConnection(ref, position, false, &along);
        // On failure height is left untouched.
        if (!NavMeshStatusFailed(status))
            *height = along.y;
        return status;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRefNoSync(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    *height = GetDetailHeight(*tile, int(DecodePolyIndex(ref)), position);
    return kNavMeshSuccess;
}

// The position is copied out first, so a failed call hands it back unchanged. On the ground only
// the local y is replaced: x and z are not clamped to the polygon.
NavMeshStatus NavMeshQuery::ProjectToPoly(Vector3f* projected, NavMeshPolyRef ref, const Vector3f& position) const
{
    *projected = position;
    if (DecodePolyKind(ref) == kPolyKindOffMesh)
        return InterpolateAcrossConnection(ref, position, true, projected);
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRefNoSync(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    Vector3f local = NavMeshTileToLocal(*tile, position);
    local.y = GetDetailHeight(*tile, int(DecodePolyIndex(ref)), local);
    *projected = NavMeshTileToWorld(*tile, local);
    return kNavMeshSuccess;
}

// Unlike ClosestPointOnPolyBoundary, this does not require the ends to be linked.
NavMeshStatus NavMeshQuery::InterpolateAcrossConnection(NavMeshPolyRef ref, const Vector3f& position, bool fromMiddles, Vector3f* result) const
{
    const OffMeshConnection* connection = m_Mesh->GetOffMeshConnectionNoSync(ref);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const OffMeshConnectionEnd& end0 = connection->ends[0];
    const OffMeshConnectionEnd& end1 = connection->ends[1];
    const Vector3f from = fromMiddles ? (end0.segmentStart + end0.segmentEnd) * 0.5f : end0.segmentStart;
    const Vector3f to = fromMiddles ? (end1.segmentStart + end1.segmentEnd) * 0.5f : end1.segmentStart;
    const float d0 = Magnitude(position - from);
    const float d1 = Magnitude(position - to);
    // Distances 1 and 3 give t = 0.25, a quarter of the way from the first end. When both are zero
    // the ends coincide with the position, and t = 0 avoids dividing zero by zero.
    const float t = d0 + d1 > 0.0f ? d0 / (d0 + d1) : 0.0f;
    *result = from + (to - from) * t;
    return kNavMeshSuccess;
}

float NavMeshQuery::GetCost(const NavMesh& mesh, const QueryFilter& filter, NavMeshPolyRef ref)
{
    float cost = 0.0f;
    if (DecodePolyKind(ref) == kPolyKindOffMesh)
    {
        const OffMeshConnection* connection = mesh.GetOffMeshConnectionNoSync(ref);
        if (connection == nullptr)
            return 0.0f;
        // A modifier of exactly -1 means the area cost applies; any other value replaces it, and
        // -2 ends up as 0 through the clamp below.
        cost = connection->costModifier != -1.0f ? connection->costModifier : filter.GetAreaCost(connection->area);
    }
    else
    {
        uint8_t area;
        if (NavMeshStatusFailed(mesh.GetPolyFlagsAndArea(ref, nullptr, &area)))
            return 0.0f;
        cost = filter.GetAreaCost(area);
    }
    return cost > 0.0f ? cost : 0.0f;
}
