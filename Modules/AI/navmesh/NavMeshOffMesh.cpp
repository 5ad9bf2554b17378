/*
 * Creates, links, edits and looks up off-mesh connections, which live in the m_OffMesh pool and
 * form a list from m_FirstOffMesh. Adding one fills its record, then ConnectOffMeshConnection
 * looks for polygons at both ends. A link has a record in the connection's own list, and a second
 * one in the polygon's list where the connection may be entered; the unconnect methods take away
 * both. ConnectOffMeshLinksToTile and UnconnectOffMeshLinksToTile do this work for a single tile.
 */
#include "Modules/AI/navmesh/NavMesh.h"

#include <cmath>

#include "Modules/AI/NavMeshGeometry.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"

// Off-mesh connections: free-standing records linked to the polygons under their ends, relinked
// whenever a tile of their agent type appears under them.

namespace
{
constexpr int kMaxSegmentPolys = 32;

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}

// fmin and fmax return the other operand when one is NaN, so a NaN coordinate does not spread into
// the bounds.
void GrowBounds(MinMaxAABB& bounds, const Vector3f& point)
{
    bounds.m_Min = Vector3f(std::fmin(bounds.m_Min.x, point.x), std::fmin(bounds.m_Min.y, point.y), std::fmin(bounds.m_Min.z, point.z));
    bounds.m_Max = Vector3f(std::fmax(bounds.m_Max.x, point.x), std::fmax(bounds.m_Max.y, point.y), std::fmax(bounds.m_Max.z, point.z));
}

}

// Called after adding, removing or editing a connection. Linking to and unlinking from tiles does
// not step the count here.
void NavMesh::StepOffMeshChangeCount()
{
    m_OffMeshChangeCount = NextNavMeshChangeCount(m_OffMeshChangeCount);
}

const OffMeshConnection* NavMesh::GetOffMeshConnection(NavMeshPolyRef ref)
{
    SyncFences();
    return GetOffMeshConnectionNoSync(ref);
}

// Null unless the reference is of the off-mesh kind, its index lies in the pool and its salt
// equals the slot's. The index is tested before the slot is read. Removal advances the salt, so a
// reference kept from before fails here.
const OffMeshConnection* NavMesh::GetOffMeshConnectionNoSync(NavMeshPolyRef ref) const
{
    if (DecodePolyKind(ref) != kPolyKindOffMesh || DecodeTileSlot(ref) != kOffMeshTileSlot)
        return nullptr;
    const uint32_t index = DecodePolyIndex(ref);
    if (index >= m_OffMesh.capacity || m_OffMesh.items[index].salt != DecodeSalt(ref))
        return nullptr;
    return &m_OffMesh.items[index];
}

OffMeshConnection* NavMesh::GetOffMeshConnectionSlot(NavMeshPolyRef ref)
{
    return const_cast<OffMeshConnection*>(GetOffMeshConnectionNoSync(ref));
}

const OffMeshConnection* NavMesh::GetFirstOffMeshConnection() const
{
    return m_FirstOffMesh == kNavMeshNullIndex ? nullptr : &m_OffMesh.items[m_FirstOffMesh];
}

NavMeshPolyRef NavMesh::AddOffMeshConnection(const OffMeshConnectionParams& params, float agentRadius, float agentClimb)
{
    SyncFences();
    const uint32_t index = m_OffMesh.Allocate();
    if (index == kNavMeshNullIndex)
        return 0;
    OffMeshConnection& connection = m_OffMesh.items[index];
    // InitNavMeshPoolSlot is given the whole record, so the salt is saved and put back. Starting
    // it over could let a reference to an earlier connection in this slot match the new one.
    const uint32_t salt = connection.salt;
    InitNavMeshPoolSlot(connection);
    connection.salt = salt;
    connection.next = m_FirstOffMesh;
    m_FirstOffMesh = index;

    connection.agentTypeID = params.agentTypeID;
    connection.ends[0].pos = params.startPos;
    connection.ends[1].pos = params.endPos;
    connection.width = params.width;
    // Negative values are all stored as -1, and so is NaN, which fails the comparison.
    connection.costModifier = params.costModifier >= 0.0f ? params.costModifier : -1.0f;
    connection.linkDirection = params.linkDirection;
    connection.flags = params.flags;
    connection.area = uint8_t(params.area);
    connection.linkType = params.linkType;
    connection.userID = params.userID;

    // Ends that coincide give no direction, so the z axis stands in.
    Vector3f direction = NormalizedOrZero(params.endPos - params.startPos);
    if (Magnitude(direction) < 1e-5f)
        direction = Vector3f::zAxis;
    connection.axisY = params.up;
    // For up (0, 1, 0) and direction (0, 0.6, 0.8), axisX is (0.8, 0, 0) and axisZ is (0, 0, 0.8),
    // the direction without its part along up. On a slope the axes are shorter than one, so axisX
    // is normalised before the width is applied.
    connection.axisX = Cross(params.up, direction);
    connection.axisZ = Cross(connection.axisX, params.up);

    // A wide connection is bounded by the corners of its strip, a point connection by its two
    // ends. ConnectOffMeshLinksToTile tests tiles against these bounds.
    if (params.width > 0.0f)
    {
        const Vector3f half = NormalizedOrZero(connection.axisX) * (params.width * 0.5f);
        GrowBounds(connection.bounds, params.startPos - half);
        GrowBounds(connection.bounds, params.startPos + half);
        GrowBounds(connection.bounds, params.endPos - half);
        GrowBounds(connection.bounds, params.endPos + half);
    }
    else
    {
        GrowBounds(connection.bounds, params.startPos);
        GrowBounds(connection.bounds, params.endPos);
    }

    // Comes after the record is filled, as it reads the salt, ends, width and axes. Finding no
    // polygon is no failure: the reference is returned anyway, and a tile added later can still
    // supply the links.
    ConnectOffMeshConnection(index, agentRadius, agentClimb);
    StepOffMeshChangeCount();
    return EncodeOffMeshRef(salt, index);
}

NavMeshStatus NavMesh::RemoveOffMeshConnection(NavMeshPolyRef ref)
{
    if (GetOffMeshConnectionNoSync(ref) == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SyncFences();
    const uint32_t index = DecodePolyIndex(ref);
    // Must run before the salt changes: the polygons' links are found by a reference built from
    // the current salt.
    UnconnectOffMeshConnection(index);
    // Walks the addresses of the next fields, so unlinking the head needs no case of its own.
    for (uint32_t* at = &m_FirstOffMesh; *at != kNavMeshNullIndex; at = &m_OffMesh.items[*at].next)
    {
        if (*at == index)
        {
            *at = m_OffMesh.items[index].next;
            break;
        }
    }
    OffMeshConnection& connection = m_OffMesh.items[index];
    connection.salt = NextNavMeshSalt(connection.salt);
    m_OffMesh.Release(index);
    StepOffMeshChangeCount();
    return kNavMeshSuccess;
}

void NavMesh::PushPolyLink(NavMeshPolyRef poly, NavMeshPolyRef connection, uint8_t end, uint8_t bmin, uint8_t bmax)
{
    NavMeshTile& tile = m_Tiles.items[DecodeTileSlot(poly)];
    if (tile.polyLinks != nullptr)
        PushLink(&tile.polyLinks[DecodePolyIndex(poly)], connection, end, 0xFF, bmin, bmax);
}

// A wide connection lays a segment across each end and links up to 32 polygons under it, each with
// the range it covers. A point connection links each end to its one nearest polygon, with an empty
// range.
void NavMesh::ConnectOffMeshConnection(uint32_t index, float agentRadius, float agentClimb)
{
    if (index >= m_OffMesh.capacity)
        return;
    OffMeshConnection* connection = &m_OffMesh.items[index];
    const NavMeshPolyRef self = EncodeOffMeshRef(connection->salt, index);
    const bool bidirectional = (connection->linkDirection & 1) != 0;

    if (connection->width > 0.0f)
    {
        // Wide ends are searched anew on each call, so the old links go first; otherwise they
        // would be duplicated.
        UnconnectOffMeshConnection(index);
        const Vector3f across = NormalizedOrZero(connection->axisX);
        for (int endIndex = 0; endIndex < 2; ++endIndex)
        {
            OffMeshConnectionEnd& end = connection->ends[endIndex];
            // The two segments run in opposite directions. With width 2 across +x, the start
            // segment goes from -1 to 1 and the end segment from 1 to -1, relative to their
            // positions, so fraction t on one faces 1 - t on the other.
            const Vector3f half = across * (endIndex == 0 ? connection->width * 0.5f : -connection->width * 0.5f);
            end.segmentStart = end.pos - half;
            end.segmentEnd = end.pos + half;

            NavMeshPolyRef polys[kMaxSegmentPolys];
            float ranges[kMaxSegmentPolys * 2];
            int polyCount = 0;
            FindPolygonsOverlappingSegment(connection->agentTypeID, end.segmentStart, end.segmentEnd, agentClimb, polys, ranges, &polyCount, kMaxSegmentPolys);
            for (int k = 0; k < polyCount; ++k)
            {
                const NavMeshPolyRef poly = polys[k];
                if (DecodePolyKind(poly) != kPolyKindGround || !IsValidPolyRef(poly))
                    continue;
                end.connectedRef = poly;
                // Ranges are stored in 255ths, rounded down: 0.25 to 0.5 becomes 63 to 127. A
                // range that falls within one step comes out empty and gets no link.
                const uint8_t bmin = uint8_t(255.0f * ranges[k * 2]);
                const uint8_t bmax = uint8_t(255.0f * ranges[k * 2 + 1]);
                if (bmin >= bmax)
                    continue;
                PushLink(&connection->firstLink, poly, uint8_t(endIndex), 0xFF, bmin, bmax);
                // The connection lists both ends, but a polygon at the end position gets its link
                // only when the connection is bidirectional. This keeps a one-way connection from
                // being entered at its far end.
                if (endIndex == 0 || bidirectional)
                    PushPolyLink(poly, self, uint8_t(endIndex), bmin, bmax);
            }
        }
        return;
    }

    for (int endIndex = 0; endIndex < 2; ++endIndex)
    {
        OffMeshConnectionEnd& end = connection->ends[endIndex];
        // A linked end keeps its polygon, so calling again for a new tile fills in the missing end
        // without duplicates.
        if (end.connectedRef != 0)
            continue;
        Vector3f nearest;
        const NavMeshPolyRef poly = FindNearestPoly(connection->agentTypeID, end.pos, Vector3f(agentRadius, agentClimb, agentRadius), &nearest);
        if (poly == 0 || DecodePolyKind(poly) != kPolyKindGround || !IsValidPolyRef(poly))
            continue;
        const float dx = nearest.x - end.pos.x;
        const float dz = nearest.z - end.pos.z;
        // The horizontal limit is a circle: with radius 0.5, an offset of 0.4 on both x and z is
        // rejected, as 0.16 + 0.16 = 0.32 exceeds 0.25. Height is checked apart, against the
        // climb.
        if (dx * dx + dz * dz > agentRadius * agentRadius || std::fabs(nearest.y - end.pos.y) > agentClimb)
            continue;
        end.segmentStart = nearest;
        end.segmentEnd = nearest;
        end.connectedRef = poly;
        PushLink(&connection->firstLink, poly, uint8_t(endIndex), 0xFF, 0, 0);
        if (endIndex == 0 || bidirectional)
            PushPolyLink(poly, self, uint8_t(endIndex), 0, 0);
    }
}

void NavMesh::UnconnectOffMeshConnection(uint32_t index)
{
    if (index >= m_OffMesh.capacity)
        return;
    OffMeshConnection* connection = &m_OffMesh.items[index];
    const NavMeshPolyRef self = EncodeOffMeshRef(connection->salt, index);
    uint32_t linkIndex = connection->firstLink;
    connection->firstLink = kNavMeshNullIndex;
    while (linkIndex != kNavMeshNullIndex)
    {
        const NavMeshPolyRef target = m_Links.items[linkIndex].ref;
        // Read now, because FreeLink below gives the record back.
        const uint32_t next = m_Links.items[linkIndex].next;
        RemoveLink(target, self);
        FreeLink(linkIndex);
        linkIndex = next;
    }
    // With no links left neither end leads anywhere.
    connection->ends[0].connectedRef = 0;
    connection->ends[1].connectedRef = 0;
}

void NavMesh::ConnectOffMeshLinksToTile(const NavMeshTile* tile)
{
    if (tile == nullptr || tile->header == nullptr)
        return;
    MinMaxAABB tileBounds(Vector3f(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]),
        Vector3f(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]));
    // Connection bounds are in world space, so the bounds of a moved tile are turned into a world
    // box first.
    if (tile->hasTransform)
    {
        Matrix4x4f toWorld;
        toWorld.SetRotationTranslation(tile->position, tile->rotation);
        tileBounds = TransformAABBSlow(tileBounds, toWorld);
    }
    // If the tile's surface is not found, the default settings supply the radius and climb.
    NavMeshBuildSettings settings;
    if (const NavMeshSurface* surface = FindSurface(int32_t(tile->surfaceID)))
        settings = surface->settings;

    for (uint32_t index = m_FirstOffMesh; index != kNavMeshNullIndex; index = m_OffMesh.items[index].next)
    {
        const OffMeshConnection& connection = m_OffMesh.items[index];
        if (connection.agentTypeID != tile->header->agentTypeID || !IntersectMinMaxAABB(connection.bounds, tileBounds))
            continue;
        ConnectOffMeshConnection(index, settings.agentRadius, settings.agentClimb);
    }
}

void NavMesh::UnconnectOffMeshLinksToTile(NavMeshPolyRef tileRef)
{
    const uint32_t slot = DecodeTileSlot(tileRef);
    for (uint32_t index = m_FirstOffMesh; index != kNavMeshNullIndex; index = m_OffMesh.items[index].next)
    {
        OffMeshConnection& connection = m_OffMesh.items[index];
        const NavMeshPolyRef self = EncodeOffMeshRef(connection.salt, index);
        for (uint32_t* at = &connection.firstLink; *at != kNavMeshNullIndex;)
        {
            const uint32_t linkIndex = *at;
            // A copy, because ref and edge are still read after FreeLink has given the record
            // back.
            const NavMeshLink link = m_Links.items[linkIndex];
            if (DecodePolyKind(link.ref) != kPolyKindGround || DecodeTileSlot(link.ref) != slot)
            {
                at = &m_Links.items[linkIndex].next;
                continue;
            }
            *at = link.next;
            FreeLink(linkIndex);
            RemoveLink(link.ref, self);
            // Clearing the end lets ConnectOffMeshConnection search again for a point connection
            // when a tile returns.
            if (link.edge < 2)
                connection.ends[link.edge].connectedRef = 0;
        }
    }
}

NavMeshStatus NavMesh::SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float costModifier)
{
    if (GetOffMeshConnectionNoSync(ref) == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SyncFences();
    GetOffMeshConnectionSlot(ref)->costModifier = costModifier >= 0.0f ? costModifier : -1.0f;
    StepOffMeshChangeCount();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshConnectionFlags(NavMeshPolyRef ref, uint32_t flags)
{
    if (GetOffMeshConnectionNoSync(ref) == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SyncFences();
    GetOffMeshConnectionSlot(ref)->flags = flags;
    StepOffMeshChangeCount();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::GetOffMeshConnectionUserID(NavMeshPolyRef ref, int32_t* userID) const
{
    const OffMeshConnection* connection = GetOffMeshConnectionNoSync(ref);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    *userID = connection->userID;
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::GetOffMeshConnectionEndPoints(NavMeshPolyRef previousRef, NavMeshPolyRef connectionRef, Vector3f* startPos, Vector3f* endPos) const
{
    const OffMeshConnection* connection = GetOffMeshConnectionNoSync(connectionRef);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // The first link to previousRef tells which end is entered. For edge 1 the start is ends[1]
    // and the far position ends[0], so crossing backwards swaps them. On failure the outputs are
    // left alone.
    for (uint32_t index = connection->firstLink; index != kNavMeshNullIndex; index = m_Links.items[index].next)
    {
        const NavMeshLink& link = m_Links.items[index];
        if (link.ref != previousRef)
            continue;
        if (link.edge > 1)
            return kNavMeshFailure;
        *startPos = connection->ends[link.edge].pos;
        *endPos = connection->ends[1 - link.edge].pos;
        return kNavMeshSuccess;
    }
    return kNavMeshFailure;
}

NavMeshStatus NavMesh::GetNearestOffMeshConnectionEndPoints(NavMeshPolyRef previousRef, NavMeshPolyRef connectionRef, NavMeshPolyRef nextRef,
    const Vector3f& position, Vector3f* startPos, Vector3f* endPos) const
{
    const OffMeshConnection* connection = GetOffMeshConnectionNoSync(connectionRef);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshLink* entry = nullptr;
    const NavMeshLink* exit = nullptr;
    for (uint32_t index = connection->firstLink; index != kNavMeshNullIndex; index = m_Links.items[index].next)
    {
        const NavMeshLink& link = m_Links.items[index];
        if (entry == nullptr && link.ref == previousRef)
            entry = &link;
        if (exit == nullptr && link.ref == nextRef)
            exit = &link;
    }
    if (entry == nullptr || exit == nullptr || entry->edge > 1 || exit->edge > 1)
        return kNavMeshFailure;
    if (connection->width <= 0.0f)
        return GetOffMeshConnectionEndPoints(previousRef, connectionRef, startPos, endPos);

    const OffMeshConnectionEnd& entryEnd = connection->ends[entry->edge];
    const OffMeshConnectionEnd& exitEnd = connection->ends[exit->edge];
    float t;
    // The nearest fraction t on the entry segment becomes 1 - t on the exit segment, which runs
    // the other way. With width 2, a position 0.5 along the start segment's direction from its
    // centre gives t = 0.75 and exit fraction 0.25, again 0.5 to the same side, so the crossing
    // goes straight over. Each fraction is then clamped to its link's range, so the points stay on
    // the stretch that polygon covers.
    SegmentDistanceSqrXZ(position, entryEnd.segmentStart, entryEnd.segmentEnd, t);
    const float entryFraction = ClampNaNToLow(t, entry->bmin / 255.0f, std::fmin(entry->bmax / 255.0f, 1.0f));
    const float exitFraction = ClampNaNToLow(1.0f - t, exit->bmin / 255.0f, std::fmin(exit->bmax / 255.0f, 1.0f));
    *startPos = entryEnd.segmentStart + (entryEnd.segmentEnd - entryEnd.segmentStart) * entryFraction;
    *endPos = exitEnd.segmentStart + (exitEnd.segmentEnd - exitEnd.segmentStart) * exitFraction;
    return kNavMeshSuccess;
}
