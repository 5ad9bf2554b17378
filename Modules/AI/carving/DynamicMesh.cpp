/*
 * Cuts convex footprint hulls out of a tile's polygons, leaving convex polygons of at most six
 * corners. Vertices and tile polygons go in first, then ClipPolys runs, then Finalize. ClipPolys
 * intersects a polygon with a hull, triangulates what lies outside the intersection, merges those
 * triangles and appends the pieces under the same source number. m_Polys and m_Sources run in
 * parallel, so a change to one must be matched in the other. The welder works directly on
 * m_Vertices and gives pieces with a common corner one vertex number, which Finalize relies on to
 * link neighbours.
 */
#include "Modules/AI/carving/DynamicMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Modules/AI/navmesh/NavMeshTileFormat.h"

namespace
{
constexpr int kMeshBuckets = 2048;
constexpr int kMaxIndex = 0xFFFF;  // all ones marks none in the edge list

// The shift makes negative values truncate downwards: -0.3 becomes -1.3 and lands in cell -1,
// instead of sharing cell 0 with 0.3.
int32_t CellCoordinate(float q)
{
    // Clamped so that far-away or non-finite positions cannot overflow the conversion.
    q = q >= 0.0f ? q : q - 0.99999994f;
    // Written as a negated comparison because NaN fails every comparison and so leaves here,
    // before the cast.
    if (!(q > -1.0e9f))
        return -1000000000;
    if (!(q < 1.0e9f))
        return 1000000000;
    return int32_t(q);
}

// Only a cross product of exactly zero counts, as with repeated or exactly collinear corners. Thin
// slivers pass and are left to RemoveDegeneratePolys.
bool IsDropped(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f cross = Cross(b - a, c - a);
    return cross.x == 0.0f && cross.y == 0.0f && cross.z == 0.0f;
}

void AppendTriangle(dynamic_array<DynamicMesh::Piece>& pieces, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    DynamicMesh::Piece piece;
    piece.points[0] = a;
    piece.points[1] = b;
    piece.points[2] = c;
    piece.count = 3;
    pieces.push_back(piece);
}

bool Listed(const dynamic_array<int32_t>& list, int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
}

VertexWelder::VertexWelder(dynamic_array<Vector3f>& vertices, float tolerance, int bucketCount)
    : m_Vertices(vertices)
    , m_Tolerance(tolerance)
    , m_CellSize(tolerance * 10.0f)
    , m_Next(kMemTempAlloc)
    , m_Heads(kMemTempAlloc)
{
    m_Heads.resize_initialized(bucketCount, -1);
}

void VertexWelder::CellOf(const Vector3f& p, int32_t cell[3]) const
{
    for (int axis = 0; axis < 3; ++axis)
        cell[axis] = CellCoordinate((&p.x)[axis] / m_CellSize);
}

int32_t VertexWelder::BucketOf(const int32_t cell[3]) const
{
    const uint32_t hash = uint32_t(cell[0]) * 0x8DA6B343u + uint32_t(cell[1]) * 0xD8163841u + uint32_t(cell[2]) * 0xCB1AB31Fu;
    // The mask replaces a modulo, so the bucket count must be a power of two; 2048 buckets give
    // the mask 2047.
    return int32_t(hash & uint32_t(m_Heads.size() - 1));
}

// Appends without looking for a near vertex, so numbers follow the order of the calls. m_Next
// grows in step with m_Vertices: entry i links vertex i to the one previously added to its bucket,
// and -1 ends the chain.
int VertexWelder::Add(const Vector3f& p)
{
    int32_t cell[3];
    CellOf(p, cell);
    const int32_t bucket = BucketOf(cell);
    const int index = int(m_Vertices.size());
    m_Vertices.push_back(p);
    m_Next.push_back(m_Heads[bucket]);
    m_Heads[bucket] = index;
    return index;
}

// Returns the nearest vertex strictly closer than the tolerance, else adds the point. The cells
// around the point must be searched too, since a match may lie just across a cell border.
int VertexWelder::FindOrAdd(const Vector3f& p)
{
    int32_t low[3];
    int32_t high[3];
    const Vector3f margin(m_Tolerance, m_Tolerance, m_Tolerance);
    CellOf(p - margin, low);
    CellOf(p + margin, high);
    int best = -1;
    float bestDistance = m_Tolerance * m_Tolerance;
    int32_t cell[3];
    for (cell[2] = low[2]; cell[2] <= high[2]; ++cell[2])
        for (cell[1] = low[1]; cell[1] <= high[1]; ++cell[1])
            for (cell[0] = low[0]; cell[0] <= high[0]; ++cell[0])
                for (int32_t at = m_Heads[BucketOf(cell)]; at != -1; at = m_Next[at])
                {
                    // A bucket can hold vertices of unrelated cells, and two searched cells can
                    // share a bucket. The distance test rejects the former, and meeting a vertex
                    // twice changes nothing.
                    const float distance = SqrMagnitude(m_Vertices[at] - p);
                    if (distance < bestDistance)
                    {
                        bestDistance = distance;
                        best = at;
                    }
                }
    return best != -1 ? best : Add(p);
}

DynamicMesh::DetailHull::DetailHull()
    : planes(kMemTempAlloc)
    , polygons(kMemTempAlloc)
{
}

DynamicMesh::DynamicMesh(float tolerance)
    : m_Tolerance(tolerance)
    , m_Polys(kMemTempAlloc)
    , m_Vertices(kMemTempAlloc)
    , m_Sources(kMemTempAlloc)
    , m_Welder(m_Vertices, tolerance, kMeshBuckets)
{
}

void DynamicMesh::Init(int vertexCount, int polygonCount)
{
    m_Vertices.reserve(vertexCount);
    m_Welder.Reserve(vertexCount);
    m_Polys.reserve(polygonCount);
    m_Sources.reserve(polygonCount);
}

int DynamicMesh::AddVertex(const Vector3f& p)
{
    return m_Welder.Add(p);
}

int DynamicMesh::FindOrAddVertex(const Vector3f& p)
{
    return m_Welder.FindOrAdd(p);
}

// The vertex numbers are copied as they stand, so the tile's vertices must go in through
// AddVertex, in tile order and ahead of any others. Welding them would shift the numbers.
// Neighbour links are not taken over, as BuildNeighbours derives them from the edges.
void DynamicMesh::AddTilePoly(const NavMeshPoly& poly, int32_t source)
{
    DynamicPoly added {};
    added.vertCount = poly.vertCount;
    std::memcpy(added.verts, poly.verts, sizeof(added.verts));
    m_Polys.push_back(added);
    m_Sources.push_back(source);
}

// Refuses a polygon with more than six corners or one that would exceed the 16-bit numbering. The
// polygon limit also leaves room for the links, which store the number plus one. Vertices added
// before a refusal stay behind unreferenced until CompactVertices drops them.
bool DynamicMesh::AddPoly(const Vector3f* points, int count, int32_t source)
{
    if (count > 6 || int(m_Polys.size()) >= kMaxIndex)
        return false;
    DynamicPoly added {};
    added.vertCount = uint8_t(count);
    added.carved = 1;
    for (int k = 0; k < count; ++k)
    {
        const int index = FindOrAddVertex(points[k]);
        if (index >= kMaxIndex)
            return false;
        added.verts[k] = uint16_t(index);
    }
    m_Polys.push_back(added);
    m_Sources.push_back(source);
    return true;
}

int DynamicMesh::GetPolyPoints(int polygon, Vector3f* points) const
{
    const DynamicPoly& poly = m_Polys[polygon];
    for (int k = 0; k < poly.vertCount; ++k)
        points[k] = m_Vertices[poly.verts[k]];
    return poly.vertCount;
}

void DynamicMesh::MovePoly(int from, int to)
{
    m_Polys[to] = m_Polys[from];
    m_Sources[to] = m_Sources[from];
}

// Applies the hulls one after another, so a later hull also cuts the pieces left by an earlier
// one; they are found through their inherited source number. A polygon wholly inside a hull yields
// no pieces and vanishes. Returns whether any polygon was replaced.
bool DynamicMesh::ClipPolys(const DetailHull* footprints, int footprintCount)
{
    bool cut = false;
    dynamic_array<Vector3f> inside(kMemTempAlloc);
    dynamic_array<int32_t> labels(kMemTempAlloc);
    dynamic_array<Piece> pieces(kMemTempAlloc);
    for (int f = 0; f < footprintCount; ++f)
    {
        const DetailHull& hull = footprints[f];
        if (hull.polygons.empty())
            continue;
        // Taken before pieces are appended, so this hull does not visit its own results.
        const int count = int(m_Polys.size());
        int givenUp = 0;
        for (int k = 0; k < count; ++k)
        {
            const int32_t source = m_Sources[k];
            if (!Listed(hull.polygons, source))
                continue;
            Vector3f outline[6];
            const int outlineCount = GetPolyPoints(k, outline);
            ClipToHull(outline, outlineCount, hull, m_Tolerance, inside, labels);
            if (inside.empty())
                continue;
            pieces.clear();
            TriangulateOutside(outline, outlineCount, inside, labels, hull, m_Tolerance, pieces);
            MergePieces(pieces);
            // Slots below givenUp are dead. The first live polygon, already visited, moves into
            // the cut one's slot, so one erase at the end clears them all. With A B C D and B and
            // D cut, A moves to slot 1 and then to slot 3, leaving C, A and the new pieces.
            if (k != givenUp)
                MovePoly(givenUp, k);
            ++givenUp;
            for (const Piece& piece : pieces)
                AddPoly(piece.points, piece.count, source);
            cut = true;
        }
        if (givenUp > 0)
        {
            m_Polys.erase(m_Polys.begin(), m_Polys.begin() + givenUp);
            m_Sources.erase(m_Sources.begin(), m_Sources.begin() + givenUp);
        }
    }
    return cut;
}

// Clips the outline by one plane after another; positive distances are outside. A point's label
// names the edge that ends at it: k for the outline edge from corner k - 1 to k, kPlaneLabel + j
// for an edge along plane j. TriangulateOutside needs this to tell cut edges from original ones.
// The result may shrink to an edge or a single point if the polygon merely touches the hull.
void DynamicMesh::ClipToHull(const Vector3f* points, int count, const DetailHull& hull, float tolerance,
    dynamic_array<Vector3f>& inside, dynamic_array<int32_t>& labels)
{
    // A convex polygon gains at most one point per plane.
    const size_t room = size_t(count) + hull.planes.size() + 1;
    inside.clear();
    labels.clear();
    inside.reserve(room);
    labels.reserve(room);
    for (int k = 0; k < count; ++k)
    {
        inside.push_back(points[k]);
        labels.push_back(k);
    }
    dynamic_array<float> distances(kMemTempAlloc);
    dynamic_array<Vector3f> nextPoints(kMemTempAlloc);
    dynamic_array<int32_t> nextLabels(kMemTempAlloc);
    distances.reserve(room);
    nextPoints.reserve(room);
    nextLabels.reserve(room);
    for (size_t j = 0; j < hull.planes.size(); ++j)
    {
        const Plane& plane = hull.planes[j];
        const int32_t planeLabel = kPlaneLabel + int32_t(j);
        const int n = int(inside.size());
        distances.resize_uninitialized(n);
        float largest = -FLT_MAX;
        float smallest = FLT_MAX;
        for (int k = 0; k < n; ++k)
        {
            float d = Dot(plane.normal, inside[k]) + plane.distance;
            // Snapping near points onto the plane avoids new points within a hair of existing
            // corners. The crossing tests below then see strict signs on both ends.
            if (std::fabs(d) < tolerance)
                d = 0.0f;
            distances[k] = d;
            largest = std::max(largest, d);
            smallest = std::min(smallest, d);
        }
        if (largest < 0.0f)
            continue;
        if (smallest > 0.0f)
        {
            inside.clear();
            labels.clear();
            return;
        }
        // A lone point has equal largest and smallest distances, so past the two tests above it
        // lies on the plane and stays.
        if (n == 1)
            continue;
        nextPoints.clear();
        nextLabels.clear();
        int previous = n - 1;
        for (int current = 0; current < n; ++current)
        {
            const float dp = distances[previous];
            const float dc = distances[current];
            if (dp > 0.0f && dc < 0.0f)
            {
                // The weight f belongs to the outside end in both branches, so neighbours running
                // the same edge in opposite directions compute the same point. With dp = 3 and dc
                // = -1, f is 0.25 and the distance becomes 3 * 0.25 - 1 * 0.75 = 0.
                const float f = -dc / (dp - dc);
                nextPoints.push_back(inside[previous] * f + inside[current] * (1.0f - f));
                nextLabels.push_back(planeLabel);
            }
            else if (dp < 0.0f && dc > 0.0f)
            {
                const float f = -dp / (dc - dp);
                nextPoints.push_back(inside[previous] * (1.0f - f) + inside[current] * f);
                nextLabels.push_back(labels[current]);
            }
            if (dc <= 0.0f)
            {
                nextPoints.push_back(inside[current]);
                // When the outline comes back from outside exactly at this corner, the edge now
                // ending here runs along the plane, so the old label no longer holds.
                nextLabels.push_back(dp > 0.0f && dc == 0.0f ? planeLabel : labels[current]);
            }
            previous = current;
        }
        inside = nextPoints;
        labels = nextLabels;
    }
}

// Fills the ring between the intersection and the outline with triangles. First, each cut edge
// gets a triangle to an outline corner beyond its plane; then the gaps between those triangles are
// fanned from the intersection's corners.
void DynamicMesh::TriangulateOutside(const Vector3f* outline, int outlineCount, const dynamic_array<Vector3f>& inside,
    const dynamic_array<int32_t>& labels, const DetailHull& hull, float tolerance, dynamic_array<Piece>& pieces)
{
    const int m = outlineCount;
    const int n = int(inside.size());
    // covered[k] means that the outline edge ending at corner k needs no further triangle, either
    // because the intersection borders it or because a fan has used it.
    bool covered[6] = {};
    for (int32_t label : labels)
        if (label < kPlaneLabel && label < m)
            covered[label] = true;
    if (n == 1)
    {
        for (int i = 0; i < m; ++i)
            if (!covered[i] && !IsDropped(inside[0], outline[i], outline[(i + 1) % m]))
                AppendTriangle(pieces, inside[0], outline[i], outline[(i + 1) % m]);
        return;
    }
    dynamic_array<int32_t> apexIn(kMemTempAlloc);
    dynamic_array<int32_t> apexOut(kMemTempAlloc);
    apexIn.resize_initialized(n, -1);
    apexOut.resize_initialized(n, -1);
    for (int i = 0; i < n; ++i)
    {
        if (labels[i] < kPlaneLabel)
            continue;
        const Plane& plane = hull.planes[labels[i] - kPlaneLabel];
        int apex = -1;
        // Starting from the tolerance ignores corners practically on the plane. If none lies
        // farther out, the cut edge gets no triangle.
        float farthest = tolerance;
        for (int k = 0; k < m; ++k)
        {
            const float d = Dot(plane.normal, outline[k]) + plane.distance;
            if (d > farthest)
            {
                farthest = d;
                apex = k;
            }
        }
        if (apex == -1)
            continue;
        const int before = (i + n - 1) % n;
        // The edge from before to i has one apex, noted at both ends: as the incoming edge's at i,
        // as the outgoing edge's at before.
        apexIn[i] = apex;
        apexOut[before] = apex;
        if (!IsDropped(inside[i], inside[before], outline[apex]))
            AppendTriangle(pieces, inside[i], inside[before], outline[apex]);
    }
    for (int j = 0; j < n; ++j)
    {
        int a = apexIn[j];
        // Two different apexes at one corner leave a gap. This walk goes forward along the outline
        // from the incoming apex until it meets the outgoing one or a covered edge.
        if (a != -1 && a != apexOut[j])
        {
            for (;;)
            {
                const int b = (a + 1) % m;
                if (covered[b] || IsDropped(inside[j], outline[a], outline[b]))
                    break;
                AppendTriangle(pieces, inside[j], outline[a], outline[b]);
                covered[b] = true;
                a = b;
                if (a == apexOut[j])
                    break;
            }
        }
        int b = apexOut[j];
        // The backward walk serves corners without an incoming apex and gaps where the forward
        // walk stopped early. If that walk got all the way through, covered[b] is already set and
        // this one ends at once.
        if (b != -1 && b != apexIn[j])
        {
            for (;;)
            {
                if (covered[b])
                    break;
                a = (b + m - 1) % m;
                if (IsDropped(inside[j], outline[a], outline[b]))
                    break;
                AppendTriangle(pieces, inside[j], outline[a], outline[b]);
                covered[b] = true;
                b = a;
                if (b == apexIn[j])
                    break;
            }
        }
    }
}

// Greedy: a piece absorbs later ones while the result stays convex and within six corners. Going
// down from the end lets erase run without shifting pieces still to be tried.
void DynamicMesh::MergePieces(dynamic_array<Piece>& pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        Piece current = pieces[i];
        for (size_t j = pieces.size() - 1; j > i; --j)
        {
            Piece merged;
            if (!TryMerge(current, pieces[j], merged))
                continue;
            current = merged;
            pieces.erase(pieces.begin() + j);
        }
        pieces[i] = current;
    }
}

// Joins two pieces along an edge that they run in opposite directions, as pieces of equal winding
// do. The two shared corners are counted once, so two triangles give 3 + 3 - 2 = 4 points. The
// content of merged is valid only when true is returned.
bool DynamicMesh::TryMerge(const Piece& a, const Piece& b, Piece& merged)
{
    const int na = a.count;
    const int nb = b.count;
    if (na < 3 || nb < 3 || na + nb - 2 > 6)
        return false;
    int shared = -1;
    int other = -1;
    for (int i = 0; i < na && shared == -1; ++i)
        for (int j = 0; j < nb; ++j)
            if (a.points[i] == b.points[(j + 1) % nb] && a.points[(i + 1) % na] == b.points[j])
            {
                shared = i;
                other = j;
                break;
            }
    if (shared == -1)
        return false;
    const int i = shared;
    const int j = other;
    // The other corners were convex already; just the two ends of the shared edge gain a new
    // angle, so they are tested before the outline is built.
    if (!(CarveTurnXZ(a.points[(i + na - 1) % na], a.points[i], b.points[(j + 2) % nb]) > 0.0f))
        return false;
    if (!(CarveTurnXZ(a.points[(i + 1) % na], a.points[(i + 2) % na], b.points[(j + nb - 1) % nb]) > 0.0f))
        return false;
    merged.count = 0;
    for (int k = 0; k < na - 1; ++k)
        merged.points[merged.count++] = a.points[(i + 1 + k) % na];
    for (int k = 0; k < nb - 1; ++k)
        merged.points[merged.count++] = b.points[(j + 1 + k) % nb];
    const int n = merged.count;
    // The stricter limit also turns down nearly straight corners, which the two tests above let
    // through.
    for (int k = 0; k < n; ++k)
        if (!(CarveTurnXZ(merged.points[(k + n - 1) % n], merged.points[k], merged.points[(k + 1) % n]) > 0.01f))
            return false;
    return true;
}

// The order matters: collapsing slivers can leave repeated vertices in other polygons, removing
// those can drop polygons, and the links need final polygon and vertex numbers.
void DynamicMesh::Finalize()
{
    RemoveDegeneratePolys();
    RemoveDuplicateVertices();
    CompactVertices();
    BuildNeighbours();
}

void DynamicMesh::RemoveDegeneratePolys()
{
    const float limit = m_Tolerance * 0.01f;
    for (size_t k = 0; k < m_Polys.size();)
    {
        const DynamicPoly& poly = m_Polys[k];
        bool degenerate = poly.vertCount <= 2;
        if (!degenerate)
        {
            const Vector3f& q0 = m_Vertices[poly.verts[0]];
            float area = 0.0f;
            float reach = 0.0f;
            for (int v = 1; v < poly.vertCount; ++v)
            {
                reach = std::max(reach, SqrMagnitude(m_Vertices[poly.verts[v]] - q0));
                if (v + 1 < poly.vertCount)
                    area += CarveTurnXZ(q0, m_Vertices[poly.verts[v]], m_Vertices[poly.verts[v + 1]]);
            }
            // Compares area with length without a square root: reach is the squared distance to
            // the farthest corner. With tolerance 0.1 the limit is 0.001, so a sliver 10 long goes
            // once its area sum is 0.01 or less.
            degenerate = area <= 0.0f || area * area <= limit * limit * reach;
        }
        // RemovePoly puts the last polygon into this slot, so k must stay to examine it.
        if (degenerate)
            RemovePoly(int(k));
        else
            ++k;
    }
}

void DynamicMesh::RemovePoly(int index)
{
    DynamicPoly& poly = m_Polys[index];
    float lengths[6];
    int count = poly.vertCount;
    for (int e = 0; e < count; ++e)
        lengths[e] = SqrMagnitude(m_Vertices[poly.verts[(e + 1) % count]] - m_Vertices[poly.verts[e]]);
    // Collapsing the sliver's short edges keeps its neighbours closed.
    while (count > 2)
    {
        int shortest = 0;
        for (int e = 1; e < count; ++e)
            if (lengths[e] < lengths[shortest])
                shortest = e;
        // The lengths are squared, hence the squared tolerance. Longer edges stay, since
        // collapsing them would visibly move the neighbours' outlines.
        if (lengths[shortest] > m_Tolerance * m_Tolerance)
            break;
        const uint16_t from = poly.verts[shortest];
        const uint16_t to = poly.verts[(shortest + 1) % count];
        if (from != to)
            for (DynamicPoly& other : m_Polys)
                for (int v = 0; v < other.vertCount; ++v)
                    if (other.verts[v] == from)
                        other.verts[v] = to;
        for (int e = shortest; e + 1 < count; ++e)
        {
            poly.verts[e] = poly.verts[e + 1];
            lengths[e] = lengths[e + 1];
        }
        --count;
    }
    poly.vertCount = uint8_t(count);
    const int last = int(m_Polys.size()) - 1;
    MovePoly(last, index);
    m_Polys.pop_back();
    m_Sources.pop_back();
}

void DynamicMesh::RemoveDuplicateVertices()
{
    for (size_t k = 0; k < m_Polys.size();)
    {
        DynamicPoly& poly = m_Polys[k];
        for (int v = 0; v < poly.vertCount && poly.vertCount > 0;)
        {
            const int next = (v + 1) % poly.vertCount;
            if (poly.vertCount > 1 && poly.verts[v] == poly.verts[next])
            {
                for (int e = next; e + 1 < poly.vertCount; ++e)
                    poly.verts[e] = poly.verts[e + 1];
                --poly.vertCount;
                // When v is the last corner, next is 0 and the removal shifts v's own entry down.
                // For 4 7 9 4 the list becomes 7 9 4 and v goes from 3 to 2.
                if (next < v)
                    --v;
                continue;
            }
            ++v;
        }
        if (poly.vertCount <= 2)
        {
            MovePoly(int(m_Polys.size()) - 1, int(k));
            m_Polys.pop_back();
            m_Sources.pop_back();
            continue;
        }
        ++k;
    }
}

// Renumbers vertices in order of first use and drops the unreferenced ones. The welder's chains
// keep the old numbers, so adding vertices must be finished by now.
void DynamicMesh::CompactVertices()
{
    dynamic_array<int32_t> remap(kMemTempAlloc);
    remap.resize_initialized(m_Vertices.size(), -1);
    dynamic_array<Vector3f> compacted(kMemTempAlloc);
    compacted.reserve(m_Vertices.size());
    for (DynamicPoly& poly : m_Polys)
        for (int v = 0; v < poly.vertCount; ++v)
        {
            int32_t& target = remap[poly.verts[v]];
            if (target == -1)
            {
                target = int32_t(compacted.size());
                compacted.push_back(m_Vertices[poly.verts[v]]);
            }
            poly.verts[v] = uint16_t(target);
        }
    m_Vertices = compacted;
}

// Links polygons through shared edges, which neighbours of equal winding run in opposite
// directions. The first pass records edges with rising vertex numbers, chained by their lower
// vertex; the second looks up the falling ones.
void DynamicMesh::BuildNeighbours()
{
    struct EdgeRecord
    {
        uint16_t a, b, poly1, poly2, edge1, edge2;
    };
    constexpr uint16_t kNone = 0xFFFF;
    dynamic_array<EdgeRecord> edges(kMemTempAlloc);
    dynamic_array<int32_t> firstEdge(kMemTempAlloc);
    dynamic_array<int32_t> nextEdge(kMemTempAlloc);
    firstEdge.resize_initialized(m_Vertices.size(), -1);
    for (size_t p = 0; p < m_Polys.size(); ++p)
    {
        DynamicPoly& poly = m_Polys[p];
        std::memset(poly.neis, 0, sizeof(poly.neis));
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t a = poly.verts[e];
            const uint16_t b = poly.verts[(e + 1) % poly.vertCount];
            if (a >= b)
                continue;
            edges.push_back({ a, b, uint16_t(p), kNone, uint16_t(e), kNone });
            nextEdge.push_back(firstEdge[a]);
            firstEdge[a] = int32_t(edges.size() - 1);
        }
    }
    for (size_t p = 0; p < m_Polys.size(); ++p)
    {
        const DynamicPoly& poly = m_Polys[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t a = poly.verts[e];
            const uint16_t b = poly.verts[(e + 1) % poly.vertCount];
            if (a <= b)
                continue;
            for (int32_t at = firstEdge[b]; at != -1; at = nextEdge[at])
                if (edges[at].a == b && edges[at].b == a)
                {
                    edges[at].poly2 = uint16_t(p);
                    edges[at].edge2 = uint16_t(e);
                    break;
                }
        }
    }
    for (const EdgeRecord& edge : edges)
    {
        if (edge.poly2 == kNone)
            continue;
        // Links hold the polygon number plus one, so 0 means no neighbour. If polygon 2 has edge 4
        // to 9 and polygon 5 has 9 to 4, polygon 2 stores 6 and polygon 5 stores 3.
        m_Polys[edge.poly1].neis[edge.edge1] = uint16_t(edge.poly2 + 1);
        m_Polys[edge.poly2].neis[edge.edge2] = uint16_t(edge.poly1 + 1);
    }
}
