/*
 * Links are 32-bit indices into one shared pool, chained into a list per polygon or off-mesh
 * connection. ConnectIntLinks must run first on a tile: it allocates the list heads, without which
 * ConnectExtLinks does nothing. ConnectExtLinks takes each border edge's profile from
 * GetEdgeProfile, lets FindConnectingPolys match it against the opposite side of the target tile,
 * and pushes links in that one direction, so the way back needs a second call with the tiles
 * swapped. UnconnectLinks follows a tile's own links to find and remove the ones pointing back.
 * The public connecting and removing calls, except ConnectIntLinks, complete the reader fences
 * before they touch a list.
 */
#include "Modules/AI/navmesh/NavMesh.h"

#include <cmath>

#include "Modules/AI/NavMeshGeometry.h"

// Polygon links: internal links from the tiles' neighbour codes, border links between adjacent
// tiles matched by the height profiles of their touching edges, and their removal.

namespace
{
constexpr int kMaxProfilePoints = 64;
constexpr int kStitchProfileCapacity = 16;
// Targets linked per border edge in one ConnectExtLinks call; further matches are dropped.
constexpr int kMaxConnectingPolys = 4;

// A point of an edge's height profile, with t its x-z position from 0 at the first vertex to 1 at
// the second.
struct ProfilePoint
{
    float t;
    Vector3f point;
};

// A profile point projected on the tile side: u along the side, y the height.
struct SidePoint
{
    float u;
    float y;
};

// The borders facing positive or negative x run along z; the others run along x.
bool IsSideAlongZ(int side)
{
    return side == kTileSidePosX || side == kTileSideNegX;
}

float AlongSide(const Vector3f& point, int side)
{
    return IsSideAlongZ(side) ? point.z : point.x;
}

float AcrossSide(const Vector3f& point, int side)
{
    return IsSideAlongZ(side) ? point.x : point.z;
}

// The profile in (u, y), ordered by increasing u.
void ProjectProfile(const Vector3f* points, int count, int side, SidePoint* out)
{
    // Two neighbouring edges usually run in opposite directions along their shared border, so both
    // are brought to increasing u before their segments are compared.
    const bool reverse = AlongSide(points[count - 1], side) <= AlongSide(points[0], side);
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& point = points[reverse ? count - 1 - k : k];
        out[k] = SidePoint{AlongSide(point, side), point.y};
    }
}

float HeightAt(const SidePoint& a, const SidePoint& b, float u)
{
    // A segment without extent along the side would divide by zero; the height of its first point
    // stands for it.
    if (b.u == a.u)
        return a.y;
    return a.y + (b.y - a.y) * (u - a.u) / (b.u - a.u);
}

// Whether the two profiles run within the tolerance of each other, or cross, anywhere they share
// more than 0.02 along the side.
bool DoProfilesMeet(const SidePoint* source, int sourceCount, const SidePoint* target, int targetCount, float tolerance)
{
    const float margin = 0.01f;
    for (int i = 0; i + 1 < sourceCount; ++i)
    {
        for (int j = 0; j + 1 < targetCount; ++j)
        {
            // The shared stretch is shrunk by 0.01 at both ends, so edges touching only at a
            // corner do not link. Source 0 to 1 against target 0.99 to 2 gives lo 1.0 and hi 0.99
            // and is skipped.
            const float lo = std::fmax(source[i].u, target[j].u) + margin;
            const float hi = std::fmin(source[i + 1].u, target[j + 1].u) - margin;
            if (!(lo <= hi))
                continue;
            const float dLo = HeightAt(target[j], target[j + 1], lo) - HeightAt(source[i], source[i + 1], lo);
            const float dHi = HeightAt(target[j], target[j + 1], hi) - HeightAt(source[i], source[i + 1], hi);
            // The height difference is linear over the stretch, so its two ends suffice: opposite
            // signs mean the profiles cross, and the squares compare the distance whichever
            // profile is higher.
            if (dLo * dHi < 0.0f || dLo * dLo <= tolerance * tolerance || dHi * dHi <= tolerance * tolerance)
                return true;
        }
    }
    return false;
}

uint8_t EdgeFraction(float value)
{
    // Written as a negation so that NaN also becomes 0 and never reaches the integer conversion.
    if (!(value > 0.0f))
        return 0;
    // Truncates: 0.5 gives 127, and only 1.0 or more gives 255.
    return uint8_t(255.0f * std::fmin(value, 1.0f));
}
}

uint32_t NavMesh::AllocLink()
{
    return m_Links.Allocate();
}

void NavMesh::FreeLink(uint32_t index)
{
    m_Links.Release(index);
}

// Puts the link at the front of the list, so a list reads in reverse order of pushing. The head
// must not lie inside the link pool, whose array may move while allocating. When the pool cannot
// grow, the link is dropped and the list stays as it was.
void NavMesh::PushLink(uint32_t* head, NavMeshPolyRef target, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax)
{
    const uint32_t index = AllocLink();
    if (index == kNavMeshNullIndex)
        return;
    NavMeshLink& link = m_Links.items[index];
    link.ref = target;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    link.next = *head;
    *head = index;
}

bool NavMesh::UnlinkFromList(uint32_t* head, NavMeshPolyRef target, uint8_t* edge)
{
    // The cursor addresses the index that leads to the current link, either the head or the
    // previous link's next field, so removing the first link needs no special case.
    for (uint32_t* at = head; *at != kNavMeshNullIndex; at = &m_Links.items[*at].next)
    {
        const uint32_t index = *at;
        NavMeshLink& link = m_Links.items[index];
        if (link.ref != target)
            continue;
        *at = link.next;
        if (edge)
            *edge = link.edge;
        // Releasing reuses the next field for the free list, so it must follow the unchaining
        // above.
        FreeLink(index);
        return true;
    }
    return false;
}

// The returned pointer goes into the pool array and holds only until a link allocation grows it.
// Null covers both an empty list and a stale reference.
const NavMeshLink* NavMesh::GetFirstLink(NavMeshPolyRef ref) const
{
    uint32_t head = kNavMeshNullIndex;
    if (DecodePolyKind(ref) == kPolyKindOffMesh)
    {
        if (const OffMeshConnection* connection = GetOffMeshConnectionNoSync(ref))
            head = connection->firstLink;
    }
    else if (IsValidPolyRef(ref) && m_Tiles.items[DecodeTileSlot(ref)].polyLinks != nullptr)
    {
        head = m_Tiles.items[DecodeTileSlot(ref)].polyLinks[DecodePolyIndex(ref)];
    }
    return head == kNavMeshNullIndex ? nullptr : &m_Links.items[head];
}

void NavMesh::ConnectIntLinks(NavMeshTile* tile)
{
    const int polyCount = tile->header->polyCount;
    // Earlier heads are neither walked nor freed here, so the tile must not hold a list yet.
    tile->polyLinks = nullptr;
    if (polyCount == 0)
        return;
    tile->polyLinks = static_cast<uint32_t*>(AllocateWithLabel(sizeof(uint32_t) * size_t(polyCount), 16, kMemAI, 0, __FILE__, __LINE__));
    if (tile->polyLinks == nullptr)
        return;
    const NavMeshPolyRef base = GetTileRef(tile);
    for (int polyIndex = 0; polyIndex < polyCount; ++polyIndex)
    {
        tile->polyLinks[polyIndex] = kNavMeshNullIndex;
        const NavMeshPoly& poly = tile->polys[polyIndex];
        // Edges go from last to first because PushLink prepends; the finished list then runs in
        // increasing edge order.
        for (int edge = poly.vertCount - 1; edge >= 0; --edge)
        {
            // An internal code is the neighbour's polygon index plus one, with 0 for no neighbour:
            // code 5 links to polygon 4 of the same tile. Border codes are left to
            // ConnectExtLinks.
            const uint16_t code = poly.neis[edge];
            if (code == 0 || (code & kNavMeshExtLink) != 0)
                continue;
            PushLink(&tile->polyLinks[polyIndex], base | (code - 1), uint8_t(edge), 0xFF, 0, 0);
        }
    }
}

NavMeshStatus NavMesh::GetEdgeProfile(const NavMeshTile* tile, int polyIndex, int edge, Vector3f* points, int* count, int capacity) const
{
    *count = 0;
    if (capacity < 2)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshPoly& poly = tile->polys[polyIndex];
    const Vector3f a = tile->verts[poly.verts[edge]];
    const Vector3f b = tile->verts[poly.verts[(edge + 1) % poly.vertCount]];

    ProfilePoint profile[kMaxProfilePoints];
    int profileCount = 0;
    profile[profileCount++] = ProfilePoint{0.0f, a};

    const NavMeshPolyDetail& detail = tile->detailMeshes[polyIndex];
    if (detail.vertCount > 0)
    {
        const float dx = b.x - a.x;
        const float dz = b.z - a.z;
        const float lengthSqr = dx * dx + dz * dz;
        // An edge shorter than 0.01 in x-z has no usable direction to project on; the call fails
        // with a count of 0.
        if (lengthSqr < 1e-4f)
            return kNavMeshFailure;
        // One slot stays reserved for the end vertex added after the loop.
        for (int k = 0; k < detail.vertCount && profileCount < kMaxProfilePoints - 1; ++k)
        {
            const Vector3f& v = tile->detailVerts[detail.vertBase + k];
            float t = (dx * (v.x - a.x) + dz * (v.z - a.z)) / lengthSqr;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float ex = a.x + dx * t - v.x;
            const float ez = a.z + dz * t - v.z;
            // Keeps only detail vertices within 0.01 of the edge in x-z, whatever their height.
            // Those at the very ends are dropped because the polygon vertices already stand there.
            if (t < 1e-4f || t > 0.9999f || ex * ex + ez * ez > 1e-4f)
                continue;
            // Insertion keeps the kept vertices ordered by t.
            int at = profileCount++;
            // Stops at index 1, as slot 0 belongs to the first vertex. With 0.2 and 0.7 kept, a
            // new 0.5 moves 0.7 up and takes its place.
            while (at > 1 && profile[at - 1].t > t)
            {
                profile[at] = profile[at - 1];
                --at;
            }
            profile[at] = ProfilePoint{t, v};
        }
    }
    profile[profileCount++] = ProfilePoint{1.0f, b};

    // Each pass drops the interior point closest to the segment between its neighbours, the one
    // whose loss changes the shape least. Distances are measured anew because a removal changes
    // the neighbours. The ends are never candidates, and a capacity of at least 2 guarantees an
    // interior point to remove.
    while (profileCount > capacity)
    {
        int removed = 1;
        float smallest = 0.0f;
        for (int k = 1; k + 1 < profileCount; ++k)
        {
            float t;
            const float distance = SegmentDistanceSqr(profile[k].point, profile[k - 1].point, profile[k + 1].point, t);
            if (k == 1 || distance < smallest)
            {
                smallest = distance;
                removed = k;
            }
        }
        for (int k = removed; k + 1 < profileCount; ++k)
            profile[k] = profile[k + 1];
        --profileCount;
    }

    for (int k = 0; k < profileCount; ++k)
        points[k] = profile[k].point;
    *count = profileCount;
    return kNavMeshSuccess;
}

int NavMesh::FindConnectingPolys(const Vector3f* profile, int pointCount, const NavMeshTile* target, int targetSide,
    NavMeshPolyRef* refs, float* ranges, int capacity, float verticalTolerance) const
{
    if (pointCount < 2 || target == nullptr || target->header == nullptr || pointCount > kMaxProfilePoints)
        return 0;
    SidePoint source[kMaxProfilePoints];
    ProjectProfile(profile, pointCount, targetSide, source);
    // The first point stands for the whole profile, which is taken to lie on the border line.
    const float fixed = AcrossSide(profile[0], targetSide);
    const uint16_t wantedCode = uint16_t(kNavMeshExtLink | targetSide);
    const NavMeshPolyRef base = GetTileRef(target);

    int found = 0;
    for (int polyIndex = 0; polyIndex < target->header->polyCount && found < capacity; ++polyIndex)
    {
        const NavMeshPoly& poly = target->polys[polyIndex];
        for (int edge = 0; edge < poly.vertCount; ++edge)
        {
            if (poly.neis[edge] != wantedCode)
                continue;
            // The side code alone does not prove contact: the edge must also lie on the same
            // border line, within 0.01.
            if (std::fabs(AcrossSide(target->verts[poly.verts[edge]], targetSide) - fixed) > 0.01f)
                continue;
            Vector3f edgePoints[kStitchProfileCapacity];
            int edgeCount = 0;
            if (NavMeshStatusFailed(GetEdgeProfile(target, polyIndex, edge, edgePoints, &edgeCount, kStitchProfileCapacity)) || edgeCount < 2)
                continue;
            SidePoint other[kStitchProfileCapacity];
            ProjectProfile(edgePoints, edgeCount, targetSide, other);
            if (!DoProfilesMeet(source, pointCount, other, edgeCount, verticalTolerance))
                continue;
            refs[found] = base | NavMeshPolyRef(polyIndex);
            // The shared stretch in side coordinates, not edge fractions. Both profiles are in
            // increasing u, so the later start and the earlier end bound it.
            ranges[found * 2] = std::fmax(source[0].u, other[0].u);
            ranges[found * 2 + 1] = std::fmin(source[pointCount - 1].u, other[edgeCount - 1].u);
            ++found;
            // A polygon is reported once, by its first matching edge.
            break;
        }
    }
    return found;
}

void NavMesh::ConnectExtLinks(NavMeshTile* tile, const NavMeshTile* target, int side, float verticalTolerance)
{
    // Profiles are compared in tile-local coordinates with no transform applied, which only makes
    // sense within one surface.
    if (tile == nullptr || target == nullptr || tile->header == nullptr || tile->polyLinks == nullptr || tile->surfaceID != target->surfaceID)
        return;
    SyncFences();
    for (int polyIndex = 0; polyIndex < tile->header->polyCount; ++polyIndex)
    {
        const NavMeshPoly& poly = tile->polys[polyIndex];
        for (int edge = 0; edge < poly.vertCount; ++edge)
        {
            const uint16_t code = poly.neis[edge];
            if ((code & kNavMeshExtLink) == 0)
                continue;
            const int edgeSide = code & 0xFF;
            if (side != -1 && edgeSide != side)
                continue;
            Vector3f profile[kStitchProfileCapacity];
            int profileCount = 0;
            if (NavMeshStatusFailed(GetEdgeProfile(tile, polyIndex, edge, profile, &profileCount, kStitchProfileCapacity)))
                continue;
            NavMeshPolyRef found[kMaxConnectingPolys];
            float ranges[kMaxConnectingPolys * 2];
            // Sides are numbered so that adding 4 modulo 8 gives the opposite one: 0 faces 4, and
            // 6 faces 2.
            const int foundCount = FindConnectingPolys(profile, profileCount, target, (edgeSide + 4) & 7, found, ranges, kMaxConnectingPolys, verticalTolerance);

            const Vector3f& a = tile->verts[poly.verts[edge]];
            const Vector3f& b = tile->verts[poly.verts[(edge + 1) % poly.vertCount]];
            const float startU = AlongSide(a, edgeSide);
            const float length = AlongSide(b, edgeSide) - startU;
            for (int k = 0; k < foundCount; ++k)
            {
                float low = 0.0f;
                float high = 1.0f;
                if (length != 0.0f)
                {
                    // Turns side coordinates into fractions of this edge from its first vertex.
                    // For an edge from 10 to 6 and a shared range of 7 to 9, the length is -4 and
                    // the fractions are 0.75 and 0.25; the min and max below restore the order and
                    // store 63 and 191.
                    low = (ranges[k * 2] - startU) / length;
                    high = (ranges[k * 2 + 1] - startU) / length;
                }
                PushLink(&tile->polyLinks[polyIndex], found[k], uint8_t(edge), uint8_t(edgeSide), EdgeFraction(std::fmin(low, high)), EdgeFraction(std::fmax(low, high)));
            }
        }
    }
}

void NavMesh::RemoveLink(NavMeshPolyRef from, NavMeshPolyRef to)
{
    SyncFences();
    if (DecodePolyKind(from) == kPolyKindOffMesh)
    {
        OffMeshConnection* connection = GetOffMeshConnectionSlot(from);
        uint8_t end = 0;
        // A connection's link keeps its end number in the edge field, so removing the link also
        // marks that end as not connected.
        if (connection != nullptr && UnlinkFromList(&connection->firstLink, to, &end) && end < 2)
            connection->ends[end].connectedRef = 0;
        return;
    }
    if (!IsValidPolyRef(from))
        return;
    NavMeshTile& tile = m_Tiles.items[DecodeTileSlot(from)];
    if (tile.polyLinks != nullptr)
        UnlinkFromList(&tile.polyLinks[DecodePolyIndex(from)], to, nullptr);
}

// The tile must still be in its slot with its salt unchanged, since back links are found by
// comparing full references. The head array itself stays allocated, with every list empty.
void NavMesh::UnconnectLinks(NavMeshTile* tile)
{
    SyncFences();
    if (tile == nullptr || tile->header == nullptr || tile->polyLinks == nullptr)
        return;
    const NavMeshPolyRef base = GetTileRef(tile);
    for (int polyIndex = 0; polyIndex < tile->header->polyCount; ++polyIndex)
    {
        // The list is detached first: a polygon linked to itself must not free its own link twice.
        uint32_t linkIndex = tile->polyLinks[polyIndex];
        tile->polyLinks[polyIndex] = kNavMeshNullIndex;
        while (linkIndex != kNavMeshNullIndex)
        {
            const NavMeshPolyRef target = m_Links.items[linkIndex].ref;
            // Read before the link is freed, because FreeLink overwrites the field.
            const uint32_t next = m_Links.items[linkIndex].next;
            // For a neighbour in the same tile this also shortens that polygon's list, so the pair
            // is already gone when the loop reaches it.
            RemoveLink(target, base | NavMeshPolyRef(polyIndex));
            FreeLink(linkIndex);
            linkIndex = next;
        }
    }
}
